// A query stepped part-way while other statements run on the same connection, as a dataset's
// opening opens its lookup datasets between its first row and the rest: every statement gets its
// own rows, a query left before its end costs nothing later, and writes in between are stored.
// A query may also be described before it runs, with other statements run before its rows.

#include "BothEnginesFixture.h"
#include "EngineError.h"

namespace {

class InterleavedStatementsTest : public BothEnginesFixture,
                                  public ::testing::WithParamInterface<EngineKind> {
protected:
    InterleavedStatementsTest() : BothEnginesFixture(GetParam()) {}

    void SetUp() override
    {
        for (int i = 0; i < 300; ++i)
            m_db.exec("INSERT INTO Тарвело (Год, Дисциплина, Преподаватель, Проведено) VALUES (?, "
                      "?, ?, ?)",
                      {2000 + i, m_discipline, m_teacher, i});
    }

    qint64 count(const QString& sql)
    {
        const auto statement = m_connection.prepare(sql);
        return statement->fetchAll().at(0).at(0).toLongLong();
    }
};

TEST_P(InterleavedStatementsTest, QueryFinishedAfterOthersRanMeanwhileHasAllItsRows)
{
    const auto load = m_connection.prepare("SELECT Код, Год FROM Тарвело ORDER BY Код");
    ASSERT_TRUE(load->step());
    EXPECT_EQ(load->columns().size(), 2u);
    const RowValues first = load->row();

    EXPECT_EQ(count("SELECT count(*) FROM Преподаватель"), 1);
    const qint64 key = m_connection.insertRow(read("SELECT * FROM Преподаватель").columns,
                                              {QVariant(), QStringLiteral("Петров Пётр")});
    EXPECT_GT(key, m_teacher);

    std::vector<RowValues> rows{first};
    while (load->step())
        rows.push_back(load->row());
    load->reset();
    ASSERT_EQ(rows.size(), 301u);
    EXPECT_EQ(rows.front().at(0).toLongLong(), m_load);
    EXPECT_EQ(rows.back().at(1).toLongLong(), 2299);
    EXPECT_EQ(m_db.scalar("SELECT ФИО FROM Преподаватель WHERE Код = ?", {key}).toString(),
              QStringLiteral("Петров Пётр"));
}

TEST_P(InterleavedStatementsTest, QueryLeftAfterItsFirstRowLeavesTheConnectionWorking)
{
    for (int round = 0; round < 3; ++round) {
        const auto load = m_connection.prepare("SELECT * FROM Тарвело");
        ASSERT_TRUE(load->step());
        EXPECT_EQ(count("SELECT count(*) FROM Дисциплина"), 1);
        load->reset();
        EXPECT_EQ(count("SELECT count(*) FROM Тарвело"), 301) << round;
    }
    // Stepping again after a reset runs the query anew.
    const auto again = m_connection.prepare("SELECT Год FROM Тарвело WHERE Год >= ? ORDER BY Год");
    again->bind(1, 2298);
    ASSERT_TRUE(again->step());
    again->reset();
    EXPECT_EQ(again->fetchAll().size(), 2u);
}

TEST_P(InterleavedStatementsTest, QueryDescribedBeforeItRunsHasItsColumnsThenItsRows)
{
    const auto load =
        m_connection.prepare("SELECT Код, Год FROM Тарвело WHERE Год >= :from ORDER BY Год");
    load->bind(QStringLiteral(":from"), 2298);
    const std::vector<ColumnInfo> columns = load->describe();
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_TRUE(columns[0].primaryKey);
    EXPECT_EQ(columns[1].baseTable, QStringLiteral("Тарвело"));
    EXPECT_EQ(columns[1].baseColumn, QStringLiteral("Год"));

    // Other statements meanwhile, as the openings of a dataset's lookups are.
    EXPECT_EQ(count("SELECT count(*) FROM Дисциплина"), 1);
    std::vector<qint64> years;
    while (load->step())
        years.push_back(load->row().at(1).toLongLong());
    EXPECT_EQ(years, (std::vector<qint64>{2298, 2299}));
}

TEST_P(InterleavedStatementsTest, QueryTheEngineRefusesFailsWhenDescribedAndTheConnectionGoesOn)
{
    EXPECT_THROW(m_connection.prepare("SELECT НетТакогоСтолбца FROM Тарвело")->describe(),
                 EEngineError);
    EXPECT_EQ(count("SELECT count(*) FROM Тарвело"), 301);
}

INSTANTIATE_TEST_SUITE_P(BothEngines, InterleavedStatementsTest, ::testing::ValuesIn(kBothEngines),
                         [](const auto& info) { return engineName(info.param); });

} // namespace
