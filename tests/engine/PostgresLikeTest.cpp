// The teacher search's LIKE on the server (its cases run on both engines in LikeTest): the
// test database's locale ("C") folds no Cyrillic letter by itself, the server folds every
// character as the embedded engine does, and both sides of LIKE keep their place wherever LIKE
// stands in a statement.

#include "PostgresCaseFold.h"
#include "PostgresFixture.h"

namespace {

TEST_F(PostgresFixture, DatabaseLocaleFoldsNoCyrillicLetter)
{
    // Without this the search cases above would prove nothing about the server's locale.
    EXPECT_EQ(m_db.scalar("SELECT (lower('ЁЛКИН') = 'ёлкин')::integer").toLongLong(), 0);
}

// Each code point but 0 and the surrogates, in one text folded on the server and by Qt (the
// embedded engine's folding): the two agree on every character, the dotted capital I and the
// final sigma included; an empty text stays empty and NULL stays NULL.
TEST_F(PostgresFixture, ServerFoldsEveryCharacterAsTheEmbeddedEngine)
{
    QList<uint> all;
    for (char32_t c = 1; c <= QChar::LastValidCodePoint; ++c)
        if (!QChar::isSurrogate(c))
            all << c;
    const QString text =
        QString::fromUcs4(reinterpret_cast<const char32_t*>(all.constData()), all.size());
    const ResultSet result = read(QStringLiteral("SELECT %1, %2, %3")
                                      .arg(PostgresCaseFold::expression(QStringLiteral(":text")),
                                           PostgresCaseFold::expression(QStringLiteral(":empty")),
                                           PostgresCaseFold::expression(QStringLiteral("NULL"))),
                                  {{":text", text}, {":empty", QString(QLatin1String(""))}});
    const QList<uint> server = result.rows.at(0).at(0).toString().toUcs4();
    const QList<uint> expected = text.toCaseFolded().toUcs4();
    ASSERT_EQ(server.size(), expected.size());
    int differences = 0;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        if (server[i] != expected[i] && ++differences <= 10)
            ADD_FAILURE() << std::hex << "U+" << all[i] << " folds to U+" << server[i]
                          << " on the server, to U+" << expected[i] << " in Qt";
    }
    EXPECT_EQ(differences, 0);
    EXPECT_EQ(result.rows.at(0).at(1).toString(), QString());
    EXPECT_FALSE(result.rows.at(0).at(1).isNull());
    EXPECT_TRUE(result.rows.at(0).at(2).isNull());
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
        {"Код > 0 AND upper(ФИО) || '!' LIKE :p || '!'",
         {"ИВАНОВА Мария", "Иванов Пётр Сергеевич", "Петров Иван"}},
        {"NOT ФИО LIKE :p", {"Сидоров 100%"}},
        {"ФИО LIKE 'с%100Ж%' ESCAPE 'ж'", {"Сидоров 100%"}},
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
