// Closing the main window while a row typed into was changed or deleted by another program since
// it was read, in each of the three lists, on either engine. The first close meets the conflict
// box and its default, "Вернуться", keeps the window open with the typed value in hand; the second
// close, answered otherwise, settles the row and the closing goes on: the program's event loop
// ends with code 0, the file as the other program left it (or with the typed value, when the
// user writes it over).

#include "WindowsFixture.h"

#include <QApplication>
#include <QTimer>

namespace {

const QString kGoBack = QStringLiteral("Вернуться");
const QString kTakeStored = QStringLiteral("Взять сохранённое");
const QString kWriteMine = QStringLiteral("Записать моё");

enum class List { load, teacher, discipline };
enum class OtherProgram { changes, deletes };

struct ClosingCase {
    const char* name;
    List list;
    OtherProgram other;
    QString secondAnswer;
};

void PrintTo(const ClosingCase& closing, std::ostream* out)
{
    *out << closing.name;
}

// Where a list's rows are typed into, and what the other program writes there.
struct ListPlace {
    const char* table;
    const char* column;
    const char* othersValue;
};

ListPlace placeOf(List list)
{
    switch (list) {
    case List::load:
        return {"Тарвело", "Проведено", "31"};
    case List::teacher:
        return {"Преподаватель", "ФИО", "Борисов Пётр"};
    case List::discipline:
        return {"Дисциплина", "Дисциплина", "Астрономия и космос"};
    }
    return {};
}

const char* const kTables[] = {"Тарвело", "Преподаватель", "Дисциплина"};

constexpr int kStillRunning = -1;

// Closes the main window from within the application's event loop, as the program is closed,
// and returns the code the loop ended with: the program's exit code, or kStillRunning when the
// window stayed open.
int closeInTheEventLoop()
{
    QTimer::singleShot(0, qApp, [] {
        if (!Form1->close())
            QCoreApplication::exit(kStillRunning);
    });
    return QCoreApplication::exec();
}

std::string boxTexts(const RecordingDialogs& dialogs)
{
    const std::vector<QString> texts = dialogs.texts();
    return QStringList(texts.begin(), texts.end()).join(QStringLiteral("\n---\n")).toStdString();
}

// Two teachers (the first, current at start, with a load row) and two disciplines (the first in
// name order used by no load row, so another program may delete it), the program started on them.
class ClosingConflictFixture : public WindowsFixture {
protected:
    explicit ClosingConflictFixture(EngineKind engine) : WindowsFixture(engine) {}

    void SetUp() override
    {
        astronomy = addDiscipline(QStringLiteral("Астрономия"), 36);
        const qint64 physics = addDiscipline(QStringLiteral("Физика"), 72);
        const qint64 abramov = addTeacher(QStringLiteral("Абрамов Андрей"));
        borisov = addTeacher(QStringLiteral("Борисов Иван"));
        load = addLoad(abramov, physics, 10);
        start();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
        ASSERT_EQ(DataModule2->Tarvelo->recordCount(), 1);
    }

    // Types a digit or a letter at the end of the list's cell (the load row's conducted hours, a
    // teacher's or a discipline's name) with the list's grid; the row is then in hand.
    void typeInto(List list)
    {
        TDBGrid* grid = nullptr;
        switch (list) {
        case List::load:
            QApplication::setActiveWindow(Form1);
            grid = Form1->DBGrid1;
            grid->setFocus();
            key = load;
            QTest::keyClick(grid, Qt::Key_End);
            QTest::keyClick(grid, Qt::Key_Left);
            break;
        case List::teacher:
            QApplication::setActiveWindow(Form1);
            grid = Form1->DBGrid2;
            ASSERT_TRUE(DataModule2->Prepod->locate(QStringLiteral("Код"), borisov));
            grid->setFocus();
            key = borisov;
            break;
        case List::discipline:
            Form1->N1->trigger();
            QApplication::setActiveWindow(Form3);
            ASSERT_TRUE(QTest::qWaitForWindowActive(Form3));
            grid = Form3->DBGrid2;
            ASSERT_TRUE(DataModule2->Disciplina->locate(QStringLiteral("Код"), astronomy));
            grid->setFocus();
            key = astronomy;
            break;
        }
        dataSet = datasetOf(list);
        const QString added = list == List::load ? QStringLiteral("4") : QStringLiteral("z");
        typed = stored(list).toString() + added;
        QTest::keyClick(grid, Qt::Key_F2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QTest::keyClicks(QApplication::focusWidget(), added);
        ASSERT_TRUE(dataSet->editing());
    }

    static TDataSet* datasetOf(List list)
    {
        switch (list) {
        case List::load:
            return DataModule2->Tarvelo;
        case List::teacher:
            return DataModule2->Prepod;
        case List::discipline:
            return DataModule2->Disciplina;
        }
        return nullptr;
    }

    void otherProgram(List list, OtherProgram other) const
    {
        const ListPlace place = placeOf(list);
        const QString table = QString::fromUtf8(place.table);
        if (other == OtherProgram::deletes)
            db.exec(QStringLiteral("DELETE FROM %1 WHERE Код = ?").arg(table), {key});
        else
            db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE Код = ?")
                        .arg(table, QString::fromUtf8(place.column)),
                    {QString::fromUtf8(place.othersValue), key});
    }

    // The typed column of the row as stored; invalid once the row is gone.
    QVariant stored(List list) const
    {
        const ListPlace place = placeOf(list);
        const std::vector<QVariantList> found =
            db.rows(QStringLiteral("SELECT %1 FROM %2 WHERE Код = ?")
                        .arg(QString::fromUtf8(place.column), QString::fromUtf8(place.table)),
                    {key});
        return found.empty() ? QVariant() : found.front().front();
    }

    // Every row of the three tables, in key order.
    std::vector<std::vector<QVariantList>> tables() const
    {
        std::vector<std::vector<QVariantList>> all;
        for (const char* table : kTables)
            all.push_back(db.rows(
                QStringLiteral("SELECT * FROM %1 ORDER BY Код").arg(QString::fromUtf8(table))));
        return all;
    }

    qint64 astronomy = 0, borisov = 0, load = 0;
    qint64 key = 0; // the row typed into
    TDataSet* dataSet = nullptr; // its list
    QString typed; // its cell's text as typed
};

class ClosingConflictTest
    : public ClosingConflictFixture,
      public ::testing::WithParamInterface<std::tuple<EngineKind, ClosingCase>> {
protected:
    ClosingConflictTest() : ClosingConflictFixture(std::get<EngineKind>(GetParam())) {}
    const ClosingCase& closing() const { return std::get<ClosingCase>(GetParam()); }
};

const ClosingCase kClosingCases[] = {
    {"LoadRowDeletedTakeStored", List::load, OtherProgram::deletes, kTakeStored},
    {"LoadRowChangedTakeStored", List::load, OtherProgram::changes, kTakeStored},
    {"LoadRowChangedWriteMine", List::load, OtherProgram::changes, kWriteMine},
    {"TeacherDeletedTakeStored", List::teacher, OtherProgram::deletes, kTakeStored},
    {"TeacherChangedTakeStored", List::teacher, OtherProgram::changes, kTakeStored},
    {"DisciplineDeletedTakeStored", List::discipline, OtherProgram::deletes, kTakeStored},
    {"DisciplineChangedTakeStored", List::discipline, OtherProgram::changes, kTakeStored},
};

INSTANTIATE_TEST_SUITE_P(BothEngines, ClosingConflictTest,
                         ::testing::Combine(::testing::ValuesIn(kBothEngines),
                                            ::testing::ValuesIn(kClosingCases)),
                         [](const auto& info) {
                             return engineName(std::get<EngineKind>(info.param))
                                    + std::get<ClosingCase>(info.param).name;
                         });

TEST_P(ClosingConflictTest, GoingBackKeepsTheWindowAndTheOtherAnswerCloses)
{
    const ClosingCase& c = closing();
    ASSERT_NO_FATAL_FAILURE(typeInto(c.list));
    otherProgram(c.list, c.other);
    const auto othersFile = tables();
    const QWidget* rowWindow = c.list == List::discipline ? static_cast<QWidget*>(Form3) : Form1;
    const TField* typedField = dataSet->fieldByName(QString::fromUtf8(placeOf(c.list).column));

    EXPECT_EQ(closeInTheEventLoop(), kStillRunning);
    ASSERT_EQ(dialogs.boxes.size(), 1u) << boxTexts(dialogs);
    EXPECT_EQ(dialogs.boxes[0].kind, RecordingDialogs::Kind::Choice);
    EXPECT_EQ(dialogs.boxes[0].buttons.value(0), kGoBack);
    EXPECT_EQ(dialogs.boxes[0].buttons.contains(kWriteMine), c.other == OtherProgram::changes);
    EXPECT_TRUE(Form1->isVisible());
    EXPECT_TRUE(rowWindow->isVisible());
    EXPECT_TRUE(dataSet->editing());
    EXPECT_EQ(typedField->value().toString(), typed);
    EXPECT_EQ(tables(), othersFile);

    dialogs.chooseNext(c.secondAnswer);
    EXPECT_EQ(closeInTheEventLoop(), 0);
    EXPECT_EQ(dialogs.boxes.size(), 2u) << boxTexts(dialogs);
    EXPECT_FALSE(Form1->isVisible());
    if (c.secondAnswer == kWriteMine)
        EXPECT_EQ(stored(c.list).toString(), typed);
    else
        EXPECT_EQ(tables(), othersFile);
}

class ClosingGoesOnTest : public ClosingConflictFixture,
                          public ::testing::WithParamInterface<EngineKind> {
protected:
    ClosingGoesOnTest() : ClosingConflictFixture(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(BothEngines, ClosingGoesOnTest, ::testing::ValuesIn(kBothEngines),
                         [](const auto& info) { return engineName(info.param); });

// The deleted load row is settled first; the closing then still saves what the disciplines
// window holds in hand.
TEST_P(ClosingGoesOnTest, TheListsAfterTheDeletedRowAreStillSaved)
{
    ASSERT_NO_FATAL_FAILURE(typeInto(List::discipline));
    const qint64 discipline = key;
    const QString typedName = typed;
    ASSERT_NO_FATAL_FAILURE(typeInto(List::load));
    otherProgram(List::load, OtherProgram::deletes);

    dialogs.chooseNext(kTakeStored);
    EXPECT_EQ(closeInTheEventLoop(), 0);
    EXPECT_EQ(dialogs.boxes.size(), 1u) << boxTexts(dialogs);
    EXPECT_EQ(count(QStringLiteral("Тарвело")), 0);
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT Дисциплина FROM Дисциплина WHERE Код = ?"), {discipline})
            .toString(),
        typedName);
}

} // namespace
