// A read that goes along with a query on the server: a teacher's load rows come in the query's
// own round trip, from the same moment, and answer that read when it follows at once; any other
// read, or a read after something else was sent, asks the server as usual.

#include "PostgresFixture.h"
#include "PostgresRoundTrips.h"

#include <functional>

namespace {

const QString kTeachers = QStringLiteral(
    "SELECT Преподаватель.*\r\nFROM Преподаватель\r\nWHERE Преподаватель.ФИО LIKE "
    ":pattern\r\nORDER BY Преподаватель.ФИО COLLATE RUSSIAN, Преподаватель.Код;\r\n");

QString loadsOf(const QString& teacher)
{
    return QStringLiteral("SELECT Тарвело.*, Дисциплина.Часы\r\nFROM Тарвело LEFT JOIN Дисциплина "
                          "ON Дисциплина.Код = Тарвело.Дисциплина\r\nWHERE Преподаватель=%1\r\n")
        .arg(teacher);
}

class PostgresReadAlongTest : public PostgresFixture {
protected:
    void SetUp() override
    {
        PostgresFixture::SetUp();
        // First in the list's order, though its key is the larger one.
        m_first =
            m_db.insert("INSERT INTO Преподаватель (ФИО) VALUES ('Абрамов Олег') RETURNING Код");
        m_firstLoad =
            m_db.insert("INSERT INTO Тарвело (Год, Семестр, Дисциплина, Преподаватель, Проведено) "
                        "VALUES (2025, 1, $1, $2, 7) RETURNING Код",
                        {m_discipline, m_first});
    }

    // The teachers whose names hold `pattern`, with `along` asked to come with them.
    ResultSet readTeachers(const QString& pattern, const QString& along)
    {
        m_connection.setReadAlong({kTeachers, along});
        return read(kTeachers, {{"pattern", pattern}});
    }

    // The round trips that `action` waits for.
    static long long roundTrips(const std::function<void()>& action)
    {
        const long long before = PostgresRoundTrips::total();
        action();
        return PostgresRoundTrips::total() - before;
    }

    qint64 m_first = 0;
    qint64 m_firstLoad = 0;
};

TEST_F(PostgresReadAlongTest, TheFirstFoundTeachersLoadComesWithTheList)
{
    long long trips = roundTrips([&] {
        const ResultSet teachers = readTeachers("%ов%", loadsOf(QString::number(m_first)));
        ASSERT_EQ(teachers.rows.size(), 2u);
        EXPECT_EQ(teachers.rows[0][0].toLongLong(), m_first);
    });
    EXPECT_EQ(trips, 1);
    trips = roundTrips([&] {
        const ResultSet loads = read(loadsOf(QString::number(m_first)));
        ASSERT_EQ(loads.rows.size(), 1u);
        EXPECT_EQ(loads.rows[0][0].toLongLong(), m_firstLoad);
        EXPECT_EQ(loads.rows[0][6].toLongLong(), 72); // the discipline's hours, from the join
        ASSERT_FALSE(loads.columns.empty());
        EXPECT_EQ(loads.columns[0].baseTable, QStringLiteral("Тарвело"));
    });
    EXPECT_EQ(trips, 0);
    // Taken once: the same read again asks the server.
    EXPECT_EQ(roundTrips([&] { read(loadsOf(QString::number(m_first))); }), 1);
}

TEST_F(PostgresReadAlongTest, EveryOtherReadAsksTheServer)
{
    struct Case {
        const char* name;
        QString along; // the read that comes with the list
        std::function<void()> between; // sent after the list, before the load is read
        std::function<qint64()> teacher; // whose load is read then
        std::function<qint64()> conducted; // what its first row must hold then
    };
    const QString firstLoads = loadsOf(QString::number(m_first));
    const Case cases[] = {
        {"another teacher's load", firstLoads, [] {}, [&] { return m_teacher; }, [] { return 30; }},
        {"a write in between", firstLoads,
         [&] {
             PostgresStatement write(m_connection,
                                     "UPDATE Тарвело SET Проведено = 8 WHERE Код = :key");
             write.bind(":key", m_firstLoad);
             write.execute();
         },
         [&] { return m_first; }, [] { return 8; }},
        // The read along fails on the server; the list itself still comes.
        {"a read along that the server refuses", "SELECT * FROM Нет_такой_таблицы", [] {},
         [&] { return m_first; }, [] { return 8; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(roundTrips([&] { EXPECT_EQ(readTeachers("%ов%", c.along).rows.size(), 2u); }), 1);
        c.between();
        ResultSet loads;
        EXPECT_EQ(roundTrips([&] { loads = read(loadsOf(QString::number(c.teacher()))); }), 1);
        ASSERT_EQ(loads.rows.size(), 1u);
        EXPECT_EQ(loads.rows[0][5].toLongLong(), c.conducted());
    }
}

} // namespace
