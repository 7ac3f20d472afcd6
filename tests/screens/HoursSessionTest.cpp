// A person's session with the real program that writes a discipline's hours from the load grid:
// a new row made with the Insert key, its discipline chosen from the drop-down list, hours typed
// into it and saved by moving down, then the same row's hours typed over and saved again. Both
// saves reach the discipline, with no box on the way, and the program ends with code 0.

#include "DatabaseReader.h"
#include "ProgramFixture.h"

namespace {

class HoursSessionTest : public ProgramFixture {};

TEST_F(HoursSessionTest, HoursTypedIntoANewRowAndThenChangedReachItsDiscipline)
{
    const DatabaseReader db(m_program->databasePath());
    // The drop-down list offers the disciplines by name; Enter takes the first, Tab leaves its
    // cell.
    const std::vector<RowValues> disciplines = db.rows(
        QStringLiteral("SELECT Код FROM Дисциплина ORDER BY Дисциплина COLLATE RUSSIAN, Код"));
    ASSERT_FALSE(disciplines.empty());
    const QVariant first = disciplines.front()[0];
    const qint64 loadRows =
        db.rows(QStringLiteral("SELECT count(*) FROM Тарвело")).at(0).at(0).toLongLong();

    const QStringList keys = {"Insert", "Right", "Right", "alt+Down", "Return", "Tab", "Tab",
                              "9",      "9",     "Down",  "Up",       "8",      "7",   "Down"};
    const QString keyError = m_display->pressKeys(m_mainWindow, keys);
    ASSERT_TRUE(keyError.isEmpty()) << keyError.toStdString();
    ASSERT_NO_FATAL_FAILURE(closeMainWindow()) << screenState();

    EXPECT_EQ(db.rows(QStringLiteral("SELECT Часы FROM Дисциплина WHERE Код = ?"), {first})
                  .at(0)
                  .at(0)
                  .toLongLong(),
              87);
    EXPECT_EQ(db.rows(QStringLiteral("SELECT count(*) FROM Тарвело")).at(0).at(0).toLongLong(),
              loadRows + 1);
    EXPECT_EQ(db.rows(QStringLiteral(
                          "SELECT count(*) FROM Тарвело WHERE Код = (SELECT max(Код) FROM Тарвело) "
                          "AND Дисциплина = ?"),
                      {first})
                  .at(0)
                  .at(0)
                  .toLongLong(),
              1);
}

} // namespace
