// A save that the file itself refuses (no room left, nothing may be written) is explained in the
// user's words and names the file, never with the engine's bare English text.

#include "BothEnginesFixture.h"
#include "EngineError.h"

namespace {

struct WriteFailure {
    const char* name;
    const char* pragma; // makes the file refuse writes as a full disk or a read-only file does
    const char* expected;
};

void PrintTo(const WriteFailure& failure, std::ostream* out)
{
    *out << failure.name;
}

class WriteFailureTest : public SqliteFixture,
                         public ::testing::WithParamInterface<WriteFailure> {};

TEST_P(WriteFailureTest, IsExplainedInRussianWithTheFile)
{
    const qint64 pages = m_connection.prepare(QStringLiteral("PRAGMA page_count"))
                             ->fetchAll()
                             .at(0)
                             .at(0)
                             .toLongLong();
    m_connection.prepare(QString::fromUtf8(GetParam().pragma).arg(pages))->fetchAll();
    const ResultSet teachers = read(QStringLiteral("SELECT * FROM Преподаватель"));
    try {
        m_connection.insertRow(teachers.columns, {QVariant(), QString(200000, QLatin1Char('x'))});
        FAIL() << "saved";
    } catch (const EEngineError& error) {
        EXPECT_TRUE(error.message().contains(QString::fromUtf8(GetParam().expected)))
            << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(file().path())) << error.message().toStdString();
    }
    EXPECT_EQ(m_db.scalar("SELECT count(*) FROM Преподаватель").toLongLong(), 1);
}

const WriteFailure writeFailures[] = {
    {"DiskFull", "PRAGMA max_page_count = %1", "не осталось места"},
    {"ReadOnly", "PRAGMA query_only = 1", "доступен только для чтения"},
};

INSTANTIATE_TEST_SUITE_P(Engine, WriteFailureTest, ::testing::ValuesIn(writeFailures),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
