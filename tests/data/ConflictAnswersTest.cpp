// A save or a delete of this copy that meets a row another copy changed or deleted since it was
// read: the conflict box's three answers, each checked in the database afterwards through a
// connection of its own, on a file of our schema, on a file of the bare tables and on a server.

#include "ConflictBox.h"
#include "CurrentDir.h"
#include "Exception.h"
#include "RawDatabase.h"
#include "RecordingDialogs.h"
#include "SaveUndo.h"
#include "StartedModule.h"
#include "Unit2.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

struct DatabaseCase {
    const char* what;
    std::unique_ptr<RawDatabase> (*make)();
};

void PrintTo(const DatabaseCase& database, std::ostream* out)
{
    *out << database.what;
}

const DatabaseCase kDatabases[] = {
    {"File", [] { return RawDatabase::make(EngineKind::Sqlite); }},
    {"BareFile", [] { return RawDatabase::makeBareFile(); }},
    {"Server", [] { return RawDatabase::make(EngineKind::Postgresql); }},
};

const QString kGoBack = QStringLiteral("Вернуться");
const QString kTakeStored = QStringLiteral("Взять сохранённое");
const QString kWriteMine = QStringLiteral("Записать моё");

// The program's conflict box, its answers taken from the recorded dialogs. Another user may act
// while it is up (`whileUp`, once), and a test may answer in its place what the box does not
// offer (`forced`).
class WatchedConflictBox : public ConflictResolver {
public:
    ConflictAnswer resolve(const SaveConflict& conflict) override
    {
        seen.push_back(conflict);
        if (const std::function<void()> act = std::exchange(whileUp, nullptr))
            act();
        return forced ? *forced : m_box.resolve(conflict);
    }

    std::function<void()> whileUp;
    std::optional<ConflictAnswer> forced;
    std::vector<SaveConflict> seen;

private:
    ConflictBox m_box;
};

class ConflictFixture {
protected:
    explicit ConflictFixture(const DatabaseCase& database) : m_db(database.make()), db(*m_db) {}

    void arrange()
    {
        algebra = db.insert(
            QStringLiteral("INSERT INTO Дисциплина (Дисциплина, Часы) VALUES ('Алгебра', 72)"));
        const qint64 ivanov =
            db.insert(QStringLiteral("INSERT INTO Преподаватель (ФИО) VALUES ('Иванов Иван')"));
        load = db.insert(QStringLiteral("INSERT INTO Тарвело (Год, Семестр, Дисциплина, "
                                        "Преподаватель, Проведено) VALUES (2026, 1, ?, ?, 30)"),
                         {algebra, ivanov});
        m_folder = std::make_unique<CurrentDir>(db.folder());
        other = startDataModule();
        mine = startDataModule();
        ASSERT_EQ(mine->Tarvelo->recordCount(), 1);
        ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.texts().front().toStdString();
        ConflictResolver::install(&box);
    }

    void finish()
    {
        ConflictResolver::install(nullptr);
        mine.reset();
        other.reset();
        DataModule2 = nullptr;
    }

    // The other copy saves its conducted hours of the row.
    void otherSavesConducted(int value)
    {
        other->Tarvelo->edit();
        other->TarveloProvedeno->setValue(value);
        other->Tarvelo->post();
    }
    void typeConducted(int value)
    {
        mine->Tarvelo->edit();
        mine->TarveloProvedeno->setValue(value);
    }
    QVariant storedConducted() const
    {
        return db.scalar(QStringLiteral("SELECT Проведено FROM Тарвело WHERE Код = ?"), {load});
    }
    qint64 storedLoadRows() const
    {
        return db.scalar(QStringLiteral("SELECT count(*) FROM Тарвело")).toLongLong();
    }
    void deleteStoredRow() const
    {
        db.exec(QStringLiteral("DELETE FROM Тарвело WHERE Код = ?"), {load});
    }
    const RecordingDialogs::Box& onlyBox() const
    {
        static const RecordingDialogs::Box none{};
        EXPECT_EQ(dialogs.boxes.size(), 1u) << dialogs.texts().back().toStdString();
        return dialogs.boxes.empty() ? none : dialogs.boxes.front();
    }

private:
    std::unique_ptr<RawDatabase> m_db;
    std::unique_ptr<CurrentDir> m_folder;

protected:
    const RawDatabase& db; // another program's connection: what is really stored
    RecordingDialogs dialogs;
    WatchedConflictBox box;
    std::unique_ptr<TDataModule2> other;
    std::unique_ptr<TDataModule2> mine;
    qint64 algebra = 0;
    qint64 load = 0;
};

class SaveConflictTest : public ConflictFixture, public ::testing::TestWithParam<DatabaseCase> {
protected:
    SaveConflictTest() : ConflictFixture(GetParam()) {}
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(arrange()); }
    void TearDown() override { finish(); }
};

INSTANTIATE_TEST_SUITE_P(Databases, SaveConflictTest, ::testing::ValuesIn(kDatabases),
                         [](const auto& info) { return std::string(info.param.what); });

// What each answer leaves: the other copy stored 31, this one typed 40.
struct AnswerCase {
    const char* what;
    const QString& button;
    bool stopsTheSave; // the save raises EAbort, so whatever it was made for does not go on
    bool stillInEdit;
    int shown;
    int stored;
};

void PrintTo(const AnswerCase& answer, std::ostream* out)
{
    *out << answer.what;
}

const AnswerCase kAnswers[] = {
    {"GoBack", kGoBack, true, true, 40, 31},
    {"TakeStored", kTakeStored, false, false, 31, 31},
    {"WriteMine", kWriteMine, false, false, 40, 40},
};

class SaveAnswerTest : public ConflictFixture,
                       public ::testing::TestWithParam<std::tuple<DatabaseCase, AnswerCase>> {
protected:
    SaveAnswerTest() : ConflictFixture(std::get<0>(GetParam())) {}
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(arrange()); }
    void TearDown() override { finish(); }
    const AnswerCase& answer() const { return std::get<1>(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(DatabasesAndAnswers, SaveAnswerTest,
                         ::testing::Combine(::testing::ValuesIn(kDatabases),
                                            ::testing::ValuesIn(kAnswers)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).what)
                                    + std::get<1>(info.param).what;
                         });

TEST_P(SaveAnswerTest, LeavesTheRowAndTheDatabaseAsAnswered)
{
    otherSavesConducted(31);
    typeConducted(40);
    dialogs.chooseNext(answer().button);
    if (answer().stopsTheSave)
        EXPECT_THROW(mine->Tarvelo->post(), EAbort);
    else
        EXPECT_NO_THROW(mine->Tarvelo->post());

    const RecordingDialogs::Box& shown = onlyBox();
    EXPECT_EQ(shown.kind, RecordingDialogs::Kind::Choice);
    EXPECT_EQ(shown.buttons, (QStringList{kGoBack, kTakeStored, kWriteMine}));
    EXPECT_TRUE(shown.text.contains(QStringLiteral("Проведено: введено «40», сохранено «31»")))
        << shown.text.toStdString();
    // Only what differs is listed: the remainder and the unchanged fields are left out.
    ASSERT_EQ(box.seen.size(), 1u);
    EXPECT_EQ(box.seen.front().fields.size(), 1u);

    EXPECT_EQ(mine->Tarvelo->editing(), answer().stillInEdit);
    EXPECT_EQ(mine->TarveloProvedeno->value().toInt(), answer().shown);
    EXPECT_EQ(mine->TarveloOstaloc->value().toInt(), 72 - answer().shown);
    EXPECT_EQ(storedConducted().toInt(), answer().stored);
}

// Whatever the answer, the next save of the row is checked against what this copy last saw:
// after the stored row was taken, written over, or shown by the box and the edit cancelled, a
// save of this copy's own goes through.
TEST_P(SaveAnswerTest, TheNextSaveOfTheRowGoesThroughWithoutABox)
{
    otherSavesConducted(31);
    typeConducted(40);
    dialogs.chooseNext(answer().button);
    try {
        mine->Tarvelo->post();
    } catch (const EAbort&) {
        mine->Tarvelo->cancel();
        // Cancelled after the box, the row shows what is stored, not what was read before it.
        EXPECT_EQ(mine->TarveloProvedeno->value().toInt(), 31);
        EXPECT_EQ(mine->TarveloOstaloc->value().toInt(), 41);
    }
    dialogs.clear();
    typeConducted(45);
    mine->Tarvelo->post();
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.texts().front().toStdString();
    EXPECT_EQ(storedConducted().toInt(), 45);
}

// A third change between the box and the answer "write mine" is met again, with its value.
TEST_P(SaveConflictTest, AThirdChangeWhileTheBoxIsUpBringsTheBoxAgain)
{
    otherSavesConducted(31);
    typeConducted(40);
    box.whileUp = [this] {
        db.exec(QStringLiteral("UPDATE Тарвело SET Проведено = 33 WHERE Код = ?"), {load});
    };
    dialogs.chooseNext(kWriteMine);
    dialogs.chooseNext(kWriteMine);
    mine->Tarvelo->post();
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_TRUE(dialogs.boxes[1].text.contains(QStringLiteral("введено «40», сохранено «33»")))
        << dialogs.boxes[1].text.toStdString();
    EXPECT_EQ(storedConducted().toInt(), 40);
    EXPECT_FALSE(mine->Tarvelo->editing());
}

// The same third change answered by going back: nothing of this copy's is written.
TEST_P(SaveConflictTest, AThirdChangeAnsweredByGoingBackWritesNothing)
{
    otherSavesConducted(31);
    typeConducted(40);
    box.whileUp = [this] {
        db.exec(QStringLiteral("UPDATE Тарвело SET Проведено = 33 WHERE Код = ?"), {load});
    };
    dialogs.chooseNext(kWriteMine);
    dialogs.chooseNext(kGoBack);
    EXPECT_THROW(mine->Tarvelo->post(), EAbort);
    EXPECT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(storedConducted().toInt(), 33);
    EXPECT_TRUE(mine->Tarvelo->editing());
    EXPECT_EQ(mine->TarveloProvedeno->value().toInt(), 40);
}

// The discipline's hours are a joined table's column: its conflict is settled the same way, and
// writing mine goes to the discipline row.
TEST_P(SaveConflictTest, AJoinedColumnWrittenOverAnotherCopysChange)
{
    db.exec(QStringLiteral("UPDATE Дисциплина SET Часы = 80 WHERE Код = ?"), {algebra});
    mine->Tarvelo->edit();
    mine->TarveloTime->setValue(90);
    dialogs.chooseNext(kWriteMine);
    mine->Tarvelo->post();
    const QString expected =
        QStringLiteral("%1: введено «90», сохранено «80»").arg(mine->TarveloTime->displayName());
    EXPECT_TRUE(onlyBox().text.contains(expected)) << onlyBox().text.toStdString();
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT Часы FROM Дисциплина WHERE Код = ?"), {algebra}).toInt(),
        90);
    EXPECT_EQ(mine->TarveloOstaloc->value().toInt(), 60);
}

// A row deleted by the other copy: the box says so and offers no writing of it (its key was the
// engine's to give, once); taking the stored state drops the row from the list.
TEST_P(SaveConflictTest, ARowDeletedMeanwhileIsDroppedWhenTheStoredStateIsTaken)
{
    deleteStoredRow();
    typeConducted(40);
    dialogs.chooseNext(kTakeStored);
    EXPECT_THROW(mine->Tarvelo->post(), EAbort);
    const RecordingDialogs::Box& shown = onlyBox();
    EXPECT_EQ(shown.buttons, (QStringList{kGoBack, kTakeStored}));
    EXPECT_TRUE(shown.text.startsWith(QStringLiteral("Строку удалил другой пользователь")))
        << shown.text.toStdString();
    EXPECT_TRUE(shown.text.contains(QStringLiteral("Проведено: введено «40»")))
        << shown.text.toStdString();
    EXPECT_FALSE(mine->Tarvelo->editing());
    EXPECT_EQ(mine->Tarvelo->recordCount(), 0);
    EXPECT_EQ(storedLoadRows(), 0);
}

TEST_P(SaveConflictTest, ARowDeletedMeanwhileIsNeverWrittenAgain)
{
    deleteStoredRow();
    typeConducted(40);
    box.forced = ConflictAnswer::writeMine;
    try {
        mine->Tarvelo->post();
        FAIL() << "a deleted row was written again";
    } catch (const EDatabaseError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("добавьте новую строку")))
            << error.message().toStdString();
    }
    EXPECT_TRUE(mine->Tarvelo->editing());
    EXPECT_EQ(mine->TarveloProvedeno->value().toInt(), 40);
    EXPECT_EQ(storedLoadRows(), 0);
}

// A delete that meets the other copy's change: going back keeps the row as shown, taking the
// stored row shows it and a delete of what is now seen then goes through.
TEST_P(SaveConflictTest, ADeleteOfAChangedRowIsSettledByTheUser)
{
    otherSavesConducted(31);
    EXPECT_THROW(mine->Tarvelo->Delete(), EAbort); // the default answer: back
    EXPECT_EQ(onlyBox().buttons, (QStringList{kGoBack, kTakeStored}));
    EXPECT_TRUE(onlyBox().text.contains(QStringLiteral("Проведено: показано «30», сохранено «31»")))
        << onlyBox().text.toStdString();
    EXPECT_EQ(mine->Tarvelo->recordCount(), 1);
    EXPECT_EQ(mine->TarveloProvedeno->value().toInt(), 30);
    EXPECT_EQ(storedLoadRows(), 1);

    dialogs.chooseNext(kTakeStored);
    EXPECT_NO_THROW(mine->Tarvelo->Delete());
    EXPECT_EQ(mine->Tarvelo->recordCount(), 1);
    EXPECT_EQ(mine->TarveloProvedeno->value().toInt(), 31);
    EXPECT_EQ(storedLoadRows(), 1);

    mine->Tarvelo->Delete();
    EXPECT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(mine->Tarvelo->recordCount(), 0);
    EXPECT_EQ(storedLoadRows(), 0);
}

TEST_P(SaveConflictTest, ADeleteOfARowDeletedMeanwhileLeavesTheListWhenTaken)
{
    deleteStoredRow();
    EXPECT_THROW(mine->Tarvelo->Delete(), EAbort);
    EXPECT_EQ(mine->Tarvelo->recordCount(), 1);
    dialogs.chooseNext(kTakeStored);
    mine->Tarvelo->Delete();
    EXPECT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_TRUE(dialogs.boxes[1].text.contains(QStringLiteral("уже удалил")))
        << dialogs.boxes[1].text.toStdString();
    EXPECT_EQ(mine->Tarvelo->recordCount(), 0);
    EXPECT_EQ(storedLoadRows(), 0);
}

// An undo puts back what a save stored; it is no typing of the user's, so another copy's change
// refuses it with the engine's message and no offer to write over that change.
TEST_P(SaveConflictTest, AnUndoOverAnotherCopysChangeGetsNoBox)
{
    typeConducted(35);
    mine->Tarvelo->post();
    db.exec(QStringLiteral("UPDATE Тарвело SET Проведено = 31 WHERE Код = ?"), {load});
    EXPECT_THROW(SaveUndo::undoLast(*mine->Tarvelo), EEngineError);
    EXPECT_TRUE(box.seen.empty());
    EXPECT_EQ(storedConducted().toInt(), 31);
}

} // namespace
