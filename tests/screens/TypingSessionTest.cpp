// A person's session with the real program: it opens on the first teacher in name order with
// that teacher's load rows, the load grid has the keyboard focus on the first row's first cell,
// the person types into that row with real key presses, moves down to the next row (which saves
// the row), and closes the main window. A second connection then reads the file: exactly the
// typed cell has changed. The typed value landing in that row is what shows that the grid
// showed that teacher's rows, first row first.

#include "DatabaseReader.h"
#include "ProgramFixture.h"

#include <QStringList>
#include <algorithm>
#include <optional>

namespace {

struct TypedChange {
    const char* name;
    QStringList keys; // X keysym names, pressed in order
    const char* column; // the load row's column that the keys change
    std::optional<qint64> saved; // the value then stored; none when the row must stay unchanged
};

const TypedChange kChanges[] = {
    {"ConductedHoursEditedAfterF2",
     {"Right", "Right", "Right", "Right", "Right", "F2", "ctrl+a", "9", "9", "9", "Down"},
     "Проведено",
     999},
    // Typing into a cell that is not being edited replaces its text.
    {"YearTypedOverTheCell", {"2", "0", "3", "1", "Down"}, "Год", 2031},
    // Tab moves to the next column; the semester takes integers other than its pick list's.
    {"SemesterReachedWithTab", {"Tab", "7", "Down"}, "Семестр", 7},
    // End goes to the last column, the calculated one; the conducted hours are left of it.
    {"LetterRefusedInConductedHours", {"End", "Left", "7", "x", "8", "Down"}, "Проведено", 78},
    // Esc with changed text in the cell only reverts the text; the row then has nothing to save.
    {"EscapeRevertsTypedText", {"End", "Left", "5", "Escape", "Down"}, "Проведено", std::nullopt},
};

void PrintTo(const TypedChange& change, std::ostream* out)
{
    *out << change.name;
}

// The program's load query for one teacher, the key bound instead of written in; the same
// statement on the same file gives the rows in the order the grid shows them.
const QString kLoadOfTeacher =
    QStringLiteral("SELECT Тарвело.*, Дисциплина.Часы FROM Тарвело LEFT JOIN Дисциплина "
                   "ON Дисциплина.Код = Тарвело.Дисциплина WHERE Преподаватель=?");
const QStringList kLoadColumns = {QStringLiteral("Код"),           QStringLiteral("Год"),
                                  QStringLiteral("Семестр"),       QStringLiteral("Дисциплина"),
                                  QStringLiteral("Преподаватель"), QStringLiteral("Проведено")};

std::vector<RowValues> loadTable(const DatabaseReader& db)
{
    return db.rows(QStringLiteral("SELECT ") + kLoadColumns.join(QStringLiteral(", "))
                   + QStringLiteral(" FROM Тарвело ORDER BY Код"));
}

QString shown(const QVariant& value)
{
    return value.isValid() ? value.toString() : QStringLiteral("NULL");
}

// The cells in which `found` differs from `expected`, one line each, or nothing.
std::string differences(const std::vector<RowValues>& found, const std::vector<RowValues>& expected)
{
    QString text;
    if (found.size() != expected.size())
        text +=
            QStringLiteral("%1 load rows, expected %2\n").arg(found.size()).arg(expected.size());
    for (size_t row = 0; row < std::min(found.size(), expected.size()); ++row)
        for (qsizetype column = 0; column < kLoadColumns.size(); ++column)
            if (found[row][size_t(column)] != expected[row][size_t(column)])
                text += QStringLiteral("row Код=%1: %2 is %3, expected %4\n")
                            .arg(shown(expected[row][0]), kLoadColumns[column],
                                 shown(found[row][size_t(column)]),
                                 shown(expected[row][size_t(column)]));
    return text.toStdString();
}

} // namespace

class TypingSessionTest : public ProgramFixture,
                          public ::testing::WithParamInterface<TypedChange> {};

TEST_P(TypingSessionTest, TypedValueIsInTheFileAfterClosing)
{
    const TypedChange& change = GetParam();
    const DatabaseReader db(m_program->databasePath());
    const std::vector<RowValues> before = loadTable(db);
    const std::vector<RowValues> teachers =
        db.rows(QStringLiteral("SELECT Код FROM Преподаватель ORDER BY ФИО COLLATE RUSSIAN, Код"));
    ASSERT_FALSE(teachers.empty()) << "the demo database has no teachers";
    const std::vector<RowValues> load = db.rows(kLoadOfTeacher, {teachers.front()[0]});
    // Moving down saves the row only when there is a next row to move to.
    ASSERT_GE(load.size(), 2u)
        << "the first teacher of the demo database has fewer than two load rows";
    const qint64 editedRow = load.front()[0].toLongLong();
    const qsizetype column = kLoadColumns.indexOf(QString::fromUtf8(change.column));

    std::vector<RowValues> expected = before;
    if (change.saved) {
        const auto row = std::find_if(expected.begin(), expected.end(), [&](const RowValues& r) {
            return r[0].toLongLong() == editedRow;
        });
        ASSERT_NE(row, expected.end());
        ASSERT_NE((*row)[size_t(column)].toString().toStdString(), std::to_string(*change.saved))
            << "the value to be typed is there already";
        (*row)[size_t(column)] = QVariant(*change.saved);
    }

    const QString keyError = m_display->pressKeys(m_mainWindow, change.keys);
    ASSERT_TRUE(keyError.isEmpty()) << keyError.toStdString();
    ASSERT_NO_FATAL_FAILURE(closeMainWindow());

    const std::string changed = differences(loadTable(db), expected);
    EXPECT_TRUE(changed.empty()) << changed << "after the keys "
                                 << change.keys.join(QLatin1Char(' ')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(LoadGrid, TypingSessionTest, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<TypedChange>& info) {
                             return std::string(info.param.name);
                         });
