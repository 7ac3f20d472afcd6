// Names in the order a Russian reader expects, on both engines alike: a statement that orders by
// a name COLLATE RUSSIAN lists Ё among the Е names, lets letter case decide only between names
// otherwise alike, puts digits first and Latin after Cyrillic, an empty value first, and
// namesakes in the order of the statement's next key.

#include "BothEnginesFixture.h"
#include "RussianNames.h"

namespace {

class RussianOrderTest : public BothEnginesFixture,
                         public ::testing::WithParamInterface<EngineKind> {
protected:
    RussianOrderTest() : BothEnginesFixture(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(BothEngines, RussianOrderTest, ::testing::ValuesIn(kBothEngines),
                         [](const auto& info) { return engineName(info.param); });

TEST_P(RussianOrderTest, NamesSortAsARussianReaderExpects)
{
    m_db.exec("DELETE FROM Тарвело");
    m_db.exec("DELETE FROM Преподаватель");
    QStringList expected = {QStringLiteral("<NULL>")};
    for (const char* name : kNamesInRussianOrder)
        expected << QString::fromUtf8(name);
    // Inserted backwards, with a namesake of "Ёж" and an empty name, so that neither the order
    // of insertion nor that of the keys can pass for the order of the names.
    std::vector<qint64> namesakes;
    for (qsizetype i = expected.size() - 1; i > 0; --i) {
        const qint64 key = m_db.insert("INSERT INTO Преподаватель (ФИО) VALUES (?)", {expected[i]});
        if (expected[i] == QStringLiteral("Ёж"))
            namesakes.push_back(key);
    }
    m_db.exec("INSERT INTO Преподаватель (ФИО) VALUES (NULL)");
    namesakes.push_back(
        m_db.insert("INSERT INTO Преподаватель (ФИО) VALUES (?)", {QStringLiteral("Ёж")}));
    expected.insert(expected.indexOf(QStringLiteral("Ёж")), QStringLiteral("Ёж"));

    QStringList names;
    std::vector<qint64> namesakesFound;
    for (const RowValues& row :
         read("SELECT Код, ФИО FROM Преподаватель ORDER BY ФИО COLLATE RUSSIAN, Код DESC").rows) {
        names << (row[1].isNull() ? QStringLiteral("<NULL>") : row[1].toString());
        if (row[1].toString() == QStringLiteral("Ёж"))
            namesakesFound.push_back(row[0].toLongLong());
    }
    EXPECT_EQ(names, expected);
    EXPECT_EQ(namesakesFound, (std::vector<qint64>{namesakes.back(), namesakes.front()}));
}

} // namespace
