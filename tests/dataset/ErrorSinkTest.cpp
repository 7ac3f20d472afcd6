// The sink that data code hands its errors to: a guarded action's error reaches the installed
// sink, once, as the error raised; with no sink installed the error goes on to the caller, so
// that none is lost unseen.

#include "ErrorSink.h"
#include "Exception.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class RecordingSink : public ErrorSink {
public:
    RecordingSink() { install(this); }
    ~RecordingSink() override { install(nullptr); }

    void reportCurrent() override
    {
        try {
            throw;
        } catch (const Exception& error) {
            reported << error.message();
        } catch (const std::exception& error) {
            reported << QString::fromUtf8(error.what());
        }
    }

    QStringList reported;
};

TEST(ErrorSinkTest, GuardReportsWhatTheActionRaisesAndTellsWhetherItSucceeded)
{
    const struct {
        const char* name;
        std::function<void()> action;
        bool succeeds;
        QStringList reported;
    } cases[] = {
        {"no error", [] {}, true, {}},
        {"database error",
         [] { throw EDatabaseError(QStringLiteral("Запись изменена")); },
         false,
         {QStringLiteral("Запись изменена")}},
        {"standard error",
         [] { throw std::runtime_error("out of memory"); },
         false,
         {QStringLiteral("out of memory")}},
    };
    for (const auto& test : cases) {
        RecordingSink sink;
        EXPECT_EQ(ErrorSink::guard(test.action), test.succeeds) << test.name;
        EXPECT_EQ(sink.reported, test.reported) << test.name;
    }
}

TEST(ErrorSinkTest, ReportHandsTheErrorInHandToTheSink)
{
    RecordingSink sink;
    try {
        throw EDatabaseError(QStringLiteral("Нет связи с сервером"));
    } catch (...) {
        ErrorSink::report();
    }
    EXPECT_EQ(sink.reported, QStringList{QStringLiteral("Нет связи с сервером")});
}

TEST(ErrorSinkTest, WithoutASinkTheErrorGoesOnToTheCaller)
{
    ErrorSink::install(nullptr);
    EXPECT_THROW(ErrorSink::guard([] { throw EDatabaseError(QStringLiteral("Сбой")); }),
                 EDatabaseError);
}

} // namespace
