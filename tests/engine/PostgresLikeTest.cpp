// The teacher search's LIKE on the server (its cases run on both engines in LikeTest): the
// test database's locale ("C") folds no Cyrillic letter by itself, and the pattern keeps its
// place wherever LIKE stands in a statement.

#include "PostgresFixture.h"

namespace {

TEST_F(PostgresFixture, DatabaseLocaleFoldsNoCyrillicLetter)
{
    // Without this the search cases above would prove nothing about the server's locale.
    EXPECT_EQ(m_db.scalar("SELECT (lower('ЁЛКИН') = 'ёлкин')::integer").toLongLong(), 0);
}

// The pattern's end is found wherever LIKE stands: before AND, inside parentheses, after a
// concatenation, with NOT and with the statement's own ESCAPE.
TEST_F(PostgresFixture, LikeKeepsItsPlaceInLargerConditions)
{
    m_db.exec("INSERT INTO Преподаватель (ФИО) VALUES ('ИВАНОВА Мария'), ('Петров Иван'), "
              "('Сидоров 100%'), (NULL)");
    const struct {
        const char* where;
        QStringList names;
    } cases[] = {
        {"ФИО LIKE :p AND ФИО <> 'Петров Иван'", {"ИВАНОВА Мария", "Иванов Пётр Сергеевич"}},
        {"(ФИО LIKE :p) OR ФИО = 'Сидоров 100%'",
         {"ИВАНОВА Мария", "Иванов Пётр Сергеевич", "Петров Иван", "Сидоров 100%"}},
        {"ФИО NOT LIKE :p", {"Сидоров 100%"}},
        {"ФИО LIKE '%' || 'ИВАН' || '%' AND Код > 0",
         {"ИВАНОВА Мария", "Иванов Пётр Сергеевич", "Петров Иван"}},
        {"ФИО LIKE '%100!%' ESCAPE '!'", {"Сидоров 100%"}},
        {"ФИО LIKE :p\r\n", {"ИВАНОВА Мария", "Иванов Пётр Сергеевич", "Петров Иван"}},
    };
    for (const auto& test : cases) {
        QString sql = QStringLiteral("SELECT ФИО FROM Преподаватель WHERE %1 ORDER BY ФИО")
                          .arg(QString::fromUtf8(test.where));
        PostgresStatement statement(m_connection, sql);
        if (statement.parameterCount() > 0)
            statement.bind(QStringLiteral(":p"), QStringLiteral("%иван%"));
        QStringList found;
        for (const RowValues& row : statement.query().rows)
            found << row[0].toString();
        EXPECT_EQ(found, test.names) << test.where;
    }
}

} // namespace
