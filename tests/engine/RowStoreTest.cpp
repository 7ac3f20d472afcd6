// The compact rows of a dataset: whatever goes into a cell comes back the same, and rows added
// or taken out in the middle leave the others as they were.

#include "RowStore.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// Puts rows of QVariant cells into a RowStore and reads them back, checking type, nullness and
// value. The table of cells feeds one parameterized test that sends each kind of value through
// append and setValue, while the separate tests cover UTF-8 text, inserting and erasing, widening,
// cutting and clearing. Rows are addressed by position, so an insert or erase renumbers the rows
// behind it, and the expectations use the new numbers.
struct CellCase {
    const char* name;
    QVariant value;
};

// GoogleTest finds this overload through the argument's type and prints the case's name in failure
// messages.
void PrintTo(const CellCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each name becomes part of a test's name, so it has to be unique in the table and made of
// letters, digits and underscores.
const CellCase kCells[] = {
    {"null", QVariant()},
    {"zero", QVariant(qint64(0))},
    {"negative", QVariant(qint64(-16))},
    {"largest_integer", QVariant(std::numeric_limits<qint64>::max())},
    {"smallest_integer", QVariant(std::numeric_limits<qint64>::min())},
    {"real", QVariant(72.25)},
    {"negative_real", QVariant(-1e-300)},
    {"text", QVariant(QStringLiteral("Алексеева Ольга Игоревна"))},
    {"empty_text", QVariant(QStringLiteral(""))},
    {"null_text", QVariant(QString())},
    {"bytes", QVariant(QByteArray("\0\1\2", 3))},
    {"int_keeps_its_type", QVariant(int(7))},
    {"bool", QVariant(true)},
};

class RowStoreCells : public ::testing::TestWithParam<CellCase> {};

TEST_P(RowStoreCells, ComeBackAsTheyWentIn)
{
    const QVariant value = GetParam().value;
    RowStore store(3);
    const QVariant left(qint64(11));
    const QVariant right(QStringLiteral("right"));
    // Row 0 holds the value between two cells of fixed kinds, where damage to a neighbour would
    // show; row 1 holds it alone and leaves two of its three cells unfilled.
    store.append({left, value, right});
    store.append({value});

    for (size_t row = 0; row < 2; ++row) {
        const QVariant back = store.value(row, row == 0 ? 1 : 0);
        // The type is compared separately because QVariant finds numbers of different types equal:
        // an int 7 that came back as a qint64 7 would pass the value check.
        EXPECT_EQ(back.typeId(), value.typeId()) << "row " << row;
        EXPECT_EQ(back.isNull(), value.isNull()) << "row " << row;
        EXPECT_EQ(back, value) << "row " << row;
    }
    EXPECT_EQ(store.value(0, 0), left);
    EXPECT_EQ(store.value(0, 2), right);
    EXPECT_FALSE(store.value(1, 1).isValid()) << "a cell past the row's values stays empty";

    // Overwriting a cell of another kind with the value, and back.
    store.setValue(0, 0, value);
    EXPECT_EQ(store.value(0, 0), value);
    store.setValue(0, 0, left);
    EXPECT_EQ(store.value(0, 0), left);
    // Column 0 was rewritten twice by now; its neighbour must still hold what append put there.
    EXPECT_EQ(store.value(0, 1), value);
}

INSTANTIATE_TEST_SUITE_P(Values, RowStoreCells, ::testing::ValuesIn(kCells),
                         [](const auto& info) { return std::string(info.param.name); });

// Text that an engine hands over as UTF-8 comes back as the same text, an empty one included,
// whatever is done to the rows and cells around it.
TEST(RowStore, TextFromTheEngineComesBackAsTextAroundEditsAndRowChanges)
{
    const std::vector<QString> texts = {QStringLiteral(""), QStringLiteral("Алексеева Ольга"),
                                        QStringLiteral("Ёлкин 😀"), QString(300, QLatin1Char('x'))};
    RowStore store(2);
    for (const QString& text : texts) {
        const QByteArray utf8 = text.toUtf8();
        const size_t row = store.appendEmpty();
        store.setValue(row, 0, qint64(row));
        // The length is in UTF-8 bytes, not QString units: "Ёлкин 😀" takes 15 bytes but 8 units.
        store.setText(row, 1, utf8.constData(), size_t(utf8.size()));
    }
    store.insert(1, {qint64(99), QStringLiteral("edited")});
    // The insert moved the second text from row 1 to row 2, so this erases that text and keeps the
    // inserted row at 1.
    store.erase(2);
    store.setValue(1, 1, QStringLiteral("changed"));
    const std::vector<QString> expected = {texts[0], QStringLiteral("changed"), texts[2], texts[3]};
    ASSERT_EQ(store.size(), expected.size());
    for (size_t row = 0; row < store.size(); ++row) {
        const QVariant back = store.value(row, 1);
        EXPECT_EQ(back.typeId(), QMetaType::QString) << row;
        // A null QString equals an empty one, so the comparison of texts alone would not notice an
        // empty text that came back null.
        EXPECT_FALSE(back.toString().isNull()) << row;
        EXPECT_EQ(back.toString(), expected[row]) << row;
    }
    RowStore onlyEmpty(1);
    // The same check in a store whose only text is the empty one.
    onlyEmpty.setText(onlyEmpty.appendEmpty(), 0, "", 0);
    EXPECT_FALSE(onlyEmpty.value(0, 0).toString().isNull());

    // Column 5 does not exist in a store two cells wide: the write is ignored and the row keeps
    // its two values.
    store.setText(1, 5, "past the width", 14);
    EXPECT_EQ(store.row(1), (RowValues{qint64(99), QStringLiteral("changed")}));
}

// A cell that is not a number would read as 0 here, so the rows passed in keep integers in column
// 0.
std::vector<qint64> firstColumn(const RowStore& store)
{
    std::vector<qint64> values;
    for (size_t row = 0; row < store.size(); ++row)
        values.push_back(store.value(row, 0).toLongLong());
    return values;
}

TEST(RowStore, RowsInsertedAndErasedInTheMiddleLeaveTheOthersInOrder)
{
    RowStore store(2);
    for (qint64 i = 1; i <= 4; ++i)
        store.append({i, QStringLiteral("row %1").arg(i)});
    store.insert(2, {qint64(99), QStringLiteral("new")});
    EXPECT_EQ(firstColumn(store), (std::vector<qint64>{1, 2, 99, 3, 4}));
    EXPECT_EQ(store.value(3, 1).toString(), QStringLiteral("row 3"));

    // From 1, 2, 99, 3, 4 the first erase leaves 2, 99, 3, 4; position 3 then means the row with
    // 4, not the one with 3.
    store.erase(0);
    store.erase(3);
    EXPECT_EQ(firstColumn(store), (std::vector<qint64>{2, 99, 3}));
    EXPECT_EQ(store.row(1), (RowValues{qint64(99), QStringLiteral("new")}));
    EXPECT_EQ(store.value(2, 1).toString(), QStringLiteral("row 3"));
}

TEST(RowStore, WideningKeepsTheRowsWithEmptyNewCells)
{
    RowStore store(2);
    store.append({qint64(1), 2.5});
    store.append({QStringLiteral("a"), QVariant()});
    store.widen(4);
    ASSERT_EQ(store.width(), 4u);
    EXPECT_EQ(store.row(0), (RowValues{qint64(1), 2.5, QVariant(), QVariant()}));
    EXPECT_EQ(store.row(1), (RowValues{QStringLiteral("a"), QVariant(), QVariant(), QVariant()}));
    // The added cells must also take values, not merely read as empty.
    store.setValue(1, 3, QStringLiteral("z"));
    EXPECT_EQ(store.value(1, 3).toString(), QStringLiteral("z"));
}

TEST(RowStore, ARowLongerThanTheWidthIsCutAndClearingEmptiesIt)
{
    RowStore store(1);
    store.append({qint64(1), qint64(2)});
    EXPECT_EQ(store.row(0), (RowValues{qint64(1)}));
    store.clear();
    EXPECT_TRUE(store.empty());
    // The store stays usable after clear, and the new row is number 0 again.
    store.append({QStringLiteral("again")});
    EXPECT_EQ(store.value(0, 0).toString(), QStringLiteral("again"));
}

} // namespace
