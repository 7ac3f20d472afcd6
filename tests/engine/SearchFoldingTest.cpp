// One search text, one answer, on either engine: thousands of random search texts over an
// alphabet of awkward letters (the three sigmas, dotted and dotless I, Ё and Е with combining
// marks, ß and ẞ, the long s, the Kelvin sign, titlecase digraphs, Cherokee, a letter outside
// the Basic Multilingual Plane) find on each engine exactly the names whose simple Unicode case
// folding contains the search text's folding. The same seed on both engines: both give the
// answers of the one rule, and so the same answers.

#include "BothEnginesFixture.h"

#include <QRandomGenerator>
#include <set>

namespace {

const QString kAlphabet =
    QStringLiteral("aAbBiIİısSσςΣΐΪιΙёЁеЕжЖ\u0301\u0307\u0308ßẞſ\u212AkKǅǄǆ\u13A0\uAB70Ꭰ𐐀𐐨 '");

QString randomText(QRandomGenerator& random, int maxLength)
{
    const QList<uint> letters = kAlphabet.toUcs4();
    QList<uint> text;
    const int length = int(random.bounded(maxLength + 1));
    for (int i = 0; i < length; ++i)
        text << letters[random.bounded(int(letters.size()))];
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(text.constData()), text.size());
}

// A piece of `name` with the case of each letter changed at random, so that most searches find
// something, through letters of other case.
QString searchFrom(QRandomGenerator& random, const QString& name)
{
    const QList<uint> letters = name.toUcs4();
    if (letters.isEmpty())
        return QString();
    const int from = int(random.bounded(int(letters.size())));
    const int length = 1 + int(random.bounded(int(letters.size()) - from));
    QString text;
    for (int i = from; i < from + length; ++i) {
        const char32_t c = letters[i];
        switch (random.bounded(3)) {
        case 0:
            text += QString::fromUcs4(&c, 1).toUpper();
            break;
        case 1:
            text += QString::fromUcs4(&c, 1).toLower();
            break;
        default:
            text += QString::fromUcs4(&c, 1);
        }
    }
    return text;
}

class SearchFoldingTest : public BothEnginesFixture,
                          public ::testing::WithParamInterface<EngineKind> {
protected:
    SearchFoldingTest() : BothEnginesFixture(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(BothEngines, SearchFoldingTest, ::testing::ValuesIn(kBothEngines),
                         [](const auto& info) { return engineName(info.param); });

TEST_P(SearchFoldingTest, RandomSearchesFindTheNamesThatContainTheFoldedText)
{
    QRandomGenerator random(20261215);
    std::vector<std::pair<qint64, QString>> names;
    for (int i = 0; i < 120; ++i) {
        const QString name = randomText(random, 10);
        names.emplace_back(m_db.insert("INSERT INTO Преподаватель (ФИО) VALUES (?)", {name}), name);
    }
    names.emplace_back(m_teacher, QStringLiteral("Иванов Пётр Сергеевич"));

    const auto search =
        m_connection.prepare("SELECT Код FROM Преподаватель WHERE ФИО LIKE :pattern ORDER BY Код");
    int searchesFindingSome = 0;
    for (int i = 0; i < 2000; ++i) {
        const QString text = i % 2 == 0 ? randomText(random, 3)
                                        : searchFrom(random, names[random.bounded(120)].second);
        std::set<qint64> expected;
        for (const auto& [key, name] : names)
            if (name.toCaseFolded().contains(text.toCaseFolded()))
                expected.insert(key);
        search->bind(QStringLiteral(":pattern"), QLatin1Char('%') + text + QLatin1Char('%'));
        std::set<qint64> found;
        for (const RowValues& row : search->fetchAll())
            found.insert(row[0].toLongLong());
        ASSERT_EQ(found, expected) << "search text: " << text.toStdString();
        searchesFindingSome += expected.empty() ? 0 : 1;
    }
    // Both found and empty answers were tried in numbers.
    EXPECT_GT(searchesFindingSome, 500);
    EXPECT_LT(searchesFindingSome, 1900);
}

} // namespace
