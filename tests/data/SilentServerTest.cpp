// A server that stops answering without closing the connection (a cable cut, a frozen machine),
// through a relay that falls silent around a save's commit: the commit reaches the server and
// its answer never comes back, or the commit itself never arrives. The save gives up within the
// silence bound with "Сервер не отвечает…", the typed values stay in the row, and once the
// network answers again the user's repeated save asks the server what became of the first one
// and stores the row exactly once. The same on a database of the bare tables (no references,
// no indexes, no triggers).

#include "EngineError.h"
#include "ModuleThroughProxy.h"
#include "RecordingDialogs.h"
#include "Unit2.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

enum class Save { newTeacher, changedLoadRow };
enum class Silence { afterCommit, beforeCommit };

struct SilentCase {
    const char* name;
    Save save;
    Silence silence;
    bool bare = false; // the three tables alone
};

void PrintTo(const SilentCase& test, std::ostream* out)
{
    *out << test.name;
}

constexpr qint64 kGivesUpWithinMs = 20000;

class SilentServerTest : public ::testing::TestWithParam<SilentCase> {
protected:
    void SetUp() override
    {
        if (GetParam().bare)
            m_db.exec(QStringLiteral(
                "CREATE TABLE Преподаватель (Код INTEGER GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
                "ФИО VARCHAR(255));"
                "CREATE TABLE Дисциплина (Код INTEGER GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
                "Дисциплина VARCHAR(255), Часы INTEGER);"
                "CREATE TABLE Тарвело (Код INTEGER GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
                "Год INTEGER, Семестр INTEGER, Дисциплина INTEGER, Преподаватель INTEGER, "
                "Проведено INTEGER)"));
        m_load = ModuleThroughProxy::seed(m_db).load;
        m_module = m_copy.start(m_proxy, m_db);
        ASSERT_TRUE(m_dialogs.boxes.empty()) << m_dialogs.texts().front().toStdString();
        ASSERT_EQ(m_module->Tarvelo->recordCount(), 1);
    }

    void TearDown() override
    {
        m_proxy.setSilent(false);
        m_module.reset();
        DataModule2 = nullptr;
    }

    bool newRow() const { return GetParam().save == Save::newTeacher; }

    TADOQuery& dataset() const { return newRow() ? *m_module->Prepod : *m_module->Tarvelo; }

    void type()
    {
        if (newRow()) {
            m_module->Prepod->append();
            m_module->PrepodФИО->setValue(QStringLiteral("Петров Пётр"));
        } else {
            m_module->Tarvelo->edit();
            m_module->TarveloProvedeno->setValue(31);
        }
    }

    // The typed column as the dataset shows it.
    QVariant shown() const
    {
        return newRow() ? QVariant(m_module->PrepodФИО->value().toString())
                        : QVariant(m_module->TarveloProvedeno->value().toLongLong());
    }

    QVariant typed() const
    {
        return newRow() ? QVariant(QStringLiteral("Петров Пётр")) : QVariant(qint64(31));
    }

    // The rows of the save's table that hold what was typed, as another program reads them.
    std::vector<QVariantList> storedAsTyped() const
    {
        if (newRow())
            return m_db.rows(
                QStringLiteral("SELECT Код, ФИО FROM Преподаватель WHERE ФИО = 'Петров Пётр'"));
        return m_db.rows(QStringLiteral("SELECT Код, Проведено FROM Тарвело WHERE Проведено = 31"));
    }

    TempServerDatabase m_db{!GetParam().bare};
    SocketProxy m_proxy;
    ModuleThroughProxy m_copy;
    RecordingDialogs m_dialogs;
    std::unique_ptr<TDataModule2> m_module;
    qint64 m_load = 0;
};

TEST_P(SilentServerTest, SaveGivesUpKeepingTheValuesAndItsRepeatStoresTheRowOnce)
{
    type();
    if (GetParam().silence == Silence::afterCommit)
        m_proxy.silenceAfterNextCommit();
    else
        m_proxy.silenceBeforeNextCommit();

    QElapsedTimer waited;
    waited.start();
    try {
        dataset().post();
        FAIL() << "told as saved while the server said nothing";
    } catch (const EEngineError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Сервер не отвечает")))
            << error.message().toStdString();
    }
    EXPECT_LT(waited.elapsed(), kGivesUpWithinMs);
    EXPECT_EQ(dataset().state(), newRow() ? TDataSetState::dsInsert : TDataSetState::dsEdit);
    EXPECT_EQ(shown(), typed());
    EXPECT_TRUE(m_module->ADOConnection1->cutOff());

    m_proxy.setSilent(false);
    dataset().post(); // the user's repeat, once the network answers
    EXPECT_EQ(dataset().state(), TDataSetState::dsBrowse);
    const std::vector<QVariantList> rows = storedAsTyped();
    ASSERT_EQ(rows.size(), 1u);
    if (!newRow()) {
        EXPECT_EQ(rows.front().at(0), m_load);
    }
    EXPECT_EQ(dataset().fieldByName(QStringLiteral("Код"))->value().toLongLong(),
              rows.front().at(0).toLongLong());
    EXPECT_FALSE(m_module->ADOConnection1->cutOff());
    EXPECT_TRUE(m_dialogs.boxes.empty());
}

const SilentCase silentCases[] = {
    {"NewRowAnswerNeverComes", Save::newTeacher, Silence::afterCommit},
    {"NewRowCommitNeverArrives", Save::newTeacher, Silence::beforeCommit},
    {"ChangedRowAnswerNeverComes", Save::changedLoadRow, Silence::afterCommit},
    {"ChangedRowCommitNeverArrives", Save::changedLoadRow, Silence::beforeCommit},
    {"BareTablesNewRowAnswerNeverComes", Save::newTeacher, Silence::afterCommit, true},
    {"BareTablesChangedRowAnswerNeverComes", Save::changedLoadRow, Silence::afterCommit, true},
};

INSTANTIATE_TEST_SUITE_P(Server, SilentServerTest, ::testing::ValuesIn(silentCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
