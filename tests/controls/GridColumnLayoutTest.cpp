// A re-query closes and reopens a grid's dataset; the columns keep their layout through it and
// are laid out again only when the fields they show are no longer like those they were laid
// out for.

#include "ControlsFixture.h"

#include <QHeaderView>

namespace {

std::vector<int> widths(const TDBGrid* grid)
{
    std::vector<int> result;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        result.push_back(grid->horizontalHeader()->sectionSize(column));
    return result;
}

} // namespace

TEST_F(ControlsFixture, ColumnsKeepTheirWidthsWhileTheDatasetIsClosedAndReopened)
{
    addDisciplines();
    openDisciplines();
    TDBGrid* grid = makeDisciplineGrid();
    showAndFocus(grid);
    const std::vector<int> open = widths(grid);
    // "Часы" has no stored width: its width comes from its field, which is gone while closed.
    ASSERT_EQ(open.size(), 2u);
    ASSERT_NE(open[1], 64);

    disciplines.close();
    EXPECT_EQ(widths(grid), open);
    disciplines.open();
    EXPECT_EQ(widths(grid), open);
    EXPECT_EQ(grid->model()->rowCount(), 3);
}

TEST_F(ControlsFixture, ColumnsAreLaidOutAgainWhenTheFieldsChange)
{
    addDisciplines();
    openDisciplines();
    TDBGrid* grid = makeDisciplineGrid();
    showAndFocus(grid);
    const std::vector<int> before = widths(grid);

    // "Часы" now names a text column of 255 characters, far wider than an integer.
    disciplines.SQL.setText({QStringLiteral("SELECT Код, Дисциплина, Дисциплина AS Часы"),
                             QStringLiteral("FROM Дисциплина")});
    disciplines.open();
    const std::vector<int> after = widths(grid);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], before[0]) << "the stored width stays";
    EXPECT_GT(after[1], before[1]);

    disciplines.SQL.setText(
        {QStringLiteral("SELECT Дисциплина.*"), QStringLiteral("FROM Дисциплина")});
    disciplines.open();
    EXPECT_EQ(widths(grid), before);
}
