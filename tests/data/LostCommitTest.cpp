// A save (or a delete) on the server whose connection breaks around its commit, through a relay
// that cuts the connection at that moment: right after the server answered the commit (it is
// stored, the program never hears), the same with every answer of the request that carried the
// commit lost (a change sent with its commit in one request hears nothing, not even its
// transaction's number), or right before the commit reaches the server (nothing is stored, though
// the statements sent before it in the same request reached the server). The program asks the
// server what became of the save instead of guessing: a stored
// row counts as saved, with no message; a row not stored keeps the typed values and says so;
// while the server cannot be asked, the message says the save may or may not have happened and
// the retry asks first. In every case the row ends up stored exactly once, as typed, and is
// never taken for another user's change.

#include "EngineError.h"
#include "ModuleThroughProxy.h"
#include "PostgresServer.h"
#include "RecordingDialogs.h"
#include "Unit2.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

enum class Cut {
    afterCommit, // the commit happened; its answer is lost
    afterCommitOutOfReach, // the same, and the server cannot be reached to ask
    everyAnswerLost, // the commit happened; no answer of its request came back
    everyAnswerLostOutOfReach, // the same, and the server cannot be reached to ask
    beforeCommit, // the commit never reaches the server
};

bool stores(Cut cut)
{
    return cut != Cut::beforeCommit;
}

bool reachable(Cut cut)
{
    return cut != Cut::afterCommitOutOfReach && cut != Cut::everyAnswerLostOutOfReach;
}

// Breaks the relay's connection at the moment that `cut` names.
void arm(SocketProxy& proxy, Cut cut)
{
    if (cut == Cut::beforeCommit)
        proxy.cutBeforeNextCommit();
    else if (cut == Cut::everyAnswerLost || cut == Cut::everyAnswerLostOutOfReach)
        proxy.loseEveryAnswerOfNextCommit();
    else
        proxy.cutAfterNextCommit();
    proxy.setReachable(reachable(cut));
}

enum class Save { newTeacher, changedLoadRow };

struct LostCommitCase {
    const char* name;
    Save save;
    Cut cut;
    bool restartFirst = false; // the server restarts before the save: it reconnects first
};

void PrintTo(const LostCommitCase& test, std::ostream* out)
{
    *out << test.name;
}

class LostCommitTest : public ::testing::TestWithParam<LostCommitCase> {
protected:
    void SetUp() override
    {
        m_load = ModuleThroughProxy::seed(m_db).load;
        m_module = m_copy.start(m_proxy, m_db);
        ASSERT_TRUE(m_dialogs.boxes.empty()) << m_dialogs.texts().front().toStdString();
        ASSERT_EQ(m_module->Tarvelo->recordCount(), 1);
    }

    void TearDown() override
    {
        m_module.reset();
        DataModule2 = nullptr;
    }

    TADOQuery& dataset() const
    {
        return GetParam().save == Save::newTeacher ? *m_module->Prepod : *m_module->Tarvelo;
    }

    // Types into the save's row: a new teacher's name (the row made on the first call, edited
    // after its save), or the load row's hours conducted.
    void type(const QString& name, int conducted)
    {
        if (GetParam().save == Save::newTeacher) {
            if (!m_module->Prepod->editing())
                m_teacherMade ? m_module->Prepod->edit() : m_module->Prepod->append();
            m_teacherMade = true;
            m_module->PrepodФИО->setValue(name);
        } else {
            m_module->Tarvelo->edit();
            m_module->TarveloProvedeno->setValue(conducted);
        }
    }

    // What the database holds of the save's row, as another program reads it: the new
    // teachers' names, or the load row's hours conducted.
    std::vector<QVariantList> stored() const
    {
        if (GetParam().save == Save::newTeacher)
            return m_db.rows(QStringLiteral(
                "SELECT Код, ФИО FROM Преподаватель WHERE ФИО <> 'Иванов Иван' ORDER BY Код"));
        return m_db.rows(QStringLiteral("SELECT Код, Проведено FROM Тарвело ORDER BY Код"));
    }

    // The value typed first, as the database gives it back.
    QVariant typed() const
    {
        return GetParam().save == Save::newTeacher ? QVariant(QStringLiteral("Петров Пётр"))
                                                   : QVariant(qint64(31));
    }

    // The row as the dataset shows it: its key and the typed column.
    QVariantList shown() const
    {
        TADOQuery& rows = dataset();
        const TField* value = GetParam().save == Save::newTeacher
                                  ? static_cast<TField*>(m_module->PrepodФИО)
                                  : static_cast<TField*>(m_module->TarveloProvedeno);
        return {rows.fieldByName(QStringLiteral("Код"))->value().toLongLong(),
                GetParam().save == Save::newTeacher ? QVariant(value->value().toString())
                                                    : QVariant(value->value().toLongLong())};
    }

    TempServerDatabase m_db;
    SocketProxy m_proxy;
    ModuleThroughProxy m_copy;
    RecordingDialogs m_dialogs;
    std::unique_ptr<TDataModule2> m_module;
    qint64 m_load = 0;
    bool m_teacherMade = false;
};

TEST_P(LostCommitTest, RowIsStoredOnceAsTypedAndShownAsStored)
{
    const bool newRow = GetParam().save == Save::newTeacher;
    const TDataSetState editing = newRow ? TDataSetState::dsInsert : TDataSetState::dsEdit;
    type(QStringLiteral("Петров Пётр"), 31);
    if (GetParam().restartFirst)
        PostgresServer::shared().restart();
    const Cut cut = GetParam().cut;
    arm(m_proxy, cut);

    try {
        dataset().post();
        EXPECT_TRUE(stores(cut) && reachable(cut)) << "told as saved";
    } catch (const EEngineError& error) {
        const QString text = error.message();
        if (!reachable(cut)) {
            EXPECT_EQ(error.kind(), EEngineError::Kind::commitInDoubt) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("возможно, сохранена, а возможно, и нет")))
                << text.toStdString();
        } else {
            EXPECT_FALSE(stores(cut)) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("строка не сохранена"))) << text.toStdString();
        }
        EXPECT_EQ(dataset().state(), editing);
        EXPECT_EQ(shown().at(1), typed());
        const std::vector<QVariantList> rows = stored();
        if (!stores(cut)) {
            const std::vector<QVariantList> unchanged =
                newRow ? std::vector<QVariantList>() : std::vector<QVariantList>{{m_load, 30}};
            EXPECT_EQ(rows, unchanged);
        } else {
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows.front().at(1), typed());
        }
        m_proxy.setReachable(true);
        dataset().post(); // the user's retry
    }
    EXPECT_EQ(m_proxy.cuts(), 1);
    EXPECT_EQ(dataset().state(), TDataSetState::dsBrowse);
    const std::vector<QVariantList> rows = stored();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().at(1), typed());
    if (!newRow) {
        EXPECT_EQ(rows.front().at(0), m_load);
    }
    EXPECT_EQ(shown(), rows.front());

    // The copy's later change of the same row is its own, not another user's.
    type(QStringLiteral("Петров Пётр Петрович"), 32);
    dataset().post();
    EXPECT_EQ(stored().size(), 1u);
    EXPECT_EQ(shown(), stored().front());
    EXPECT_TRUE(m_dialogs.boxes.empty());
}

// While the server is out of reach the user may go on typing; the retry, once the save is known
// to have been stored, writes only the change typed since onto that same row.
class InDoubtTypingTest : public LostCommitTest {};

TEST_P(InDoubtTypingTest, ChangeTypedMeanwhileGoesToTheStoredRow)
{
    type(QStringLiteral("Петров Пётр"), 31);
    arm(m_proxy, GetParam().cut);
    EXPECT_THROW(dataset().post(), EEngineError);
    type(QStringLiteral("Петров Павел"), 33);
    EXPECT_THROW(dataset().post(), EEngineError); // still out of reach: still in doubt
    m_proxy.setReachable(true);
    dataset().post();

    const std::vector<QVariantList> rows = stored();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().at(1), GetParam().save == Save::newTeacher
                                      ? QVariant(QStringLiteral("Петров Павел"))
                                      : QVariant(qint64(33)));
    EXPECT_EQ(shown(), rows.front());
    EXPECT_EQ(m_proxy.cuts(), 1);
}

const LostCommitCase lostCommitCases[] = {
    {"NewRowAnswerLost", Save::newTeacher, Cut::afterCommit},
    {"ChangedRowAnswerLost", Save::changedLoadRow, Cut::afterCommit},
    {"NewRowAnswerLostServerAway", Save::newTeacher, Cut::afterCommitOutOfReach},
    {"ChangedRowAnswerLostServerAway", Save::changedLoadRow, Cut::afterCommitOutOfReach},
    {"NewRowCommitLost", Save::newTeacher, Cut::beforeCommit},
    {"ChangedRowCommitLost", Save::changedLoadRow, Cut::beforeCommit},
    {"NewRowAnswerLostAfterRestart", Save::newTeacher, Cut::afterCommit, true},
    {"ChangedRowAnswerLostAfterRestart", Save::changedLoadRow, Cut::afterCommit, true},
    {"NewRowEveryAnswerLost", Save::newTeacher, Cut::everyAnswerLost},
    {"ChangedRowEveryAnswerLost", Save::changedLoadRow, Cut::everyAnswerLost},
    {"NewRowEveryAnswerLostServerAway", Save::newTeacher, Cut::everyAnswerLostOutOfReach},
    {"ChangedRowEveryAnswerLostServerAway", Save::changedLoadRow, Cut::everyAnswerLostOutOfReach},
};

INSTANTIATE_TEST_SUITE_P(Server, LostCommitTest, ::testing::ValuesIn(lostCommitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A delete whose answer was lost is settled the same way: a row deleted is gone without a
// message, and a retry while it was in doubt is not refused as another user's change.
class LostDeleteTest : public LostCommitTest {};

TEST_P(LostDeleteTest, RowIsGoneOnceAndNotTakenForAnotherUsersChange)
{
    arm(m_proxy, GetParam().cut);
    try {
        m_module->Tarvelo->Delete();
        EXPECT_TRUE(reachable(GetParam().cut)) << "told as deleted";
    } catch (const EEngineError& error) {
        EXPECT_EQ(error.kind(), EEngineError::Kind::commitInDoubt) << error.message().toStdString();
        EXPECT_EQ(m_module->Tarvelo->recordCount(), 1);
        m_proxy.setReachable(true);
        m_module->Tarvelo->Delete(); // the user's retry
    }
    EXPECT_EQ(m_proxy.cuts(), 1);
    EXPECT_EQ(m_module->Tarvelo->recordCount(), 0);
    EXPECT_TRUE(stored().empty());
}

// A change whose every answer was lost while the server was away, and another user's change of
// the same row meanwhile: the row tells neither that the save was stored nor that it was not, so
// the retry meets the other user's change as a conflict, and nothing is written over it.
class ChangedMeanwhileTest : public LostCommitTest {};

TEST_P(ChangedMeanwhileTest, RetryMeetsAConflictNotASecondWrite)
{
    type(QString(), 31);
    arm(m_proxy, GetParam().cut);
    EXPECT_THROW(dataset().post(), EEngineError);
    m_db.exec(QStringLiteral("UPDATE Тарвело SET Проведено = 50 WHERE Код = $1"), {m_load});
    m_proxy.setReachable(true);
    try {
        dataset().post();
        ADD_FAILURE() << "saved over another user's change";
    } catch (const EEngineError& error) {
        EXPECT_EQ(error.kind(), EEngineError::Kind::conflict) << error.message().toStdString();
    }
    EXPECT_EQ(dataset().state(), TDataSetState::dsEdit);
    EXPECT_EQ(shown().at(1), QVariant(qint64(31)));
    EXPECT_EQ(stored(), (std::vector<QVariantList>{{m_load, 50}}));
}

INSTANTIATE_TEST_SUITE_P(Server, ChangedMeanwhileTest,
                         ::testing::Values(LostCommitCase{"ChangedRow", Save::changedLoadRow,
                                                          Cut::everyAnswerLostOutOfReach}),
                         [](const auto& info) { return std::string(info.param.name); });

const LostCommitCase lostDeleteCases[] = {
    {"AnswerLost", Save::changedLoadRow, Cut::afterCommit},
    {"AnswerLostServerAway", Save::changedLoadRow, Cut::afterCommitOutOfReach},
    {"EveryAnswerLost", Save::changedLoadRow, Cut::everyAnswerLost},
    {"EveryAnswerLostServerAway", Save::changedLoadRow, Cut::everyAnswerLostOutOfReach},
};

INSTANTIATE_TEST_SUITE_P(Server, LostDeleteTest, ::testing::ValuesIn(lostDeleteCases),
                         [](const auto& info) { return std::string(info.param.name); });

const LostCommitCase inDoubtCases[] = {
    {"NewRow", Save::newTeacher, Cut::afterCommitOutOfReach},
    {"ChangedRow", Save::changedLoadRow, Cut::afterCommitOutOfReach},
    {"ChangedRowEveryAnswerLost", Save::changedLoadRow, Cut::everyAnswerLostOutOfReach},
};

INSTANTIATE_TEST_SUITE_P(Server, InDoubtTypingTest, ::testing::ValuesIn(inDoubtCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
