// The grid's own cell drawing must look exactly like the style's item drawing that it replaces:
// each case is drawn both ways into an image and the images must match pixel for pixel.

#include "DBGridCellPainter.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// The name becomes part of the gtest test name, so it must be unique and hold only letters, digits
// and underscores.
struct CellCase {
    const char* name;
    QString text;
    Qt::Alignment alignment;
    int width;
    QStyle::State state;
};

void PrintTo(const CellCase& c, std::ostream* os)
{
    *os << c.name;
}

// Without State_Active a cell is drawn in the colours of an inactive window; one selected case
// leaves it out on purpose.
constexpr QStyle::State kPlain = QStyle::State_Enabled | QStyle::State_Active;
constexpr QStyle::State kSelected = kPlain | QStyle::State_Selected;
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;

// The widths are picked for their edge cases. In an odd width such as 63, centring may leave half
// a pixel, which both drawings must round the same way. At 90 the long text has to be elided, and
// 9 leaves hardly any room for text.
const CellCase kCases[] = {
    {"number_right", QStringLiteral("2022"), kRight, 64, kPlain},
    {"name_left", QStringLiteral("Алексеева Ольга Игор"), kLeft, 124, kPlain},
    {"name_centred", QStringLiteral("Философия"), kCentre, 124, kPlain},
    {"odd_width_centred", QStringLiteral("7"), kCentre, 63, kPlain},
    {"negative_centred", QStringLiteral("-16"), kCentre, 94, kPlain},
    {"too_long_left_is_elided", QStringLiteral("Математический анализ 1234"), kLeft, 90, kPlain},
    {"too_long_right_is_elided", QStringLiteral("Математический анализ 1234"), kRight, 90, kPlain},
    {"too_long_centred_is_elided", QStringLiteral("Математический анализ 1234"), kCentre, 90,
     kPlain},
    {"narrower_than_any_letter", QStringLiteral("Сопромат"), kLeft, 9, kPlain},
    {"trailing_blanks_right", QStringLiteral("abc   "), kRight, 80, kPlain},
    {"selected", QStringLiteral("2022"), kRight, 64, kSelected},
    {"selected_in_inactive_window", QStringLiteral("2022"), kRight, 64,
     QStyle::State_Enabled | QStyle::State_Selected},
    {"selected_with_focus", QStringLiteral("Физика"), kCentre, 100,
     kSelected | QStyle::State_HasFocus},
    {"focus_only", QStringLiteral("Физика"), kLeft, 100, kPlain | QStyle::State_HasFocus},
    {"empty_selected_with_focus", QString(), kLeft, 60, kSelected | QStyle::State_HasFocus},
    {"disabled", QStringLiteral("Химия"), kLeft, 100, QStyle::State_None},
    {"selected_and_elided", QStringLiteral("Программирование и алгоритмы"), kLeft, 70, kSelected},
};

// A table view's item option, as the view hands it to its delegate.
class View : public QTableView {
public:
    // initViewItemOption() is protected in the view, so a subclass is needed to call it. It fills
    // in the view's own font, palette and widget, which the style relies on.
    QStyleOptionViewItem itemOption()
    {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        return option;
    }
};

class GridCellPainterTest : public ::testing::TestWithParam<CellCase> {
protected:
    GridCellPainterTest()
    {
        // A named font with a size in pixels keeps text widths apart from the desktop's default
        // font and the screen's resolution, on which it would otherwise depend which cases are
        // elided.
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(11);
        view.setFont(font);
        view.setModel(&model);
        model.setRowCount(1);
        model.setColumnCount(1);
    }

    // Leaves a border of 4 pixels around the cell, whose rectangle starts at (4, 4): a cell 64
    // wide gets an image 72 wide. Drawing that spills over the cell's edge by up to 4 pixels is
    // therefore compared too.
    QImage blank(const QStyleOptionViewItem& option) const
    {
        QImage image(option.rect.width() + 8, option.rect.height() + 8,
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(option.palette.color(QPalette::Base));
        return image;
    }

    View view;
    QStandardItemModel model;
};

TEST_P(GridCellPainterTest, DrawsWhatTheStyleDraws)
{
    const CellCase& c = GetParam();
    QStyleOptionViewItem option = view.itemOption();
    option.rect = QRect(4, 4, c.width, view.fontMetrics().height() + 4);
    option.state = c.state;
    option.textElideMode = Qt::ElideRight;
    // The delegate reads text and alignment from the model, while the direct painter gets them as
    // arguments; both must come from the same case.
    model.setData(model.index(0, 0), c.text, Qt::DisplayRole);
    model.setData(model.index(0, 0), QVariant::fromValue(c.alignment), Qt::TextAlignmentRole);

    QImage byStyle = blank(option);
    {
        // The inner block ends the painter before the image is read; the second drawing does the
        // same.
        QPainter painter(&byStyle);
        QStyledItemDelegate().paint(&painter, option, model.index(0, 0));
    }
    QImage direct = blank(option);
    {
        QPainter painter(&direct);
        // A painter on an image does not start with the view's font, so it is set here. The
        // delegate finds the same font in the option.
        painter.setFont(view.font());
        DBGridCellPainter::paint(painter, option, c.text, c.alignment);
    }
    // Keeps the table to texts that canPaint() accepts, since other texts are left to the style
    // and a match would prove nothing for them.
    ASSERT_TRUE(DBGridCellPainter::canPaint(c.text));
    int differing = 0;
    // Each comparison adds 0 or 1. Both images come from blank() with the same option, so their
    // sizes agree and one pair of bounds serves both.
    for (int y = 0; y < direct.height(); ++y)
        for (int x = 0; x < direct.width(); ++x)
            differing += direct.pixel(x, y) != byStyle.pixel(x, y);
    EXPECT_EQ(differing, 0) << "pixels differ from the style's drawing";
}

INSTANTIATE_TEST_SUITE_P(Cells, GridCellPainterTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Text that the style lays out over several lines or with tab stops is left to the style.
TEST(GridCellPainterPlainText, LineBreaksAndTabsAreNotPlain)
{
    // The last text holds U+2028, a line break outside the ASCII control characters, so a check
    // for those alone would miss it.
    for (const QString& text :
         {QStringLiteral("a\nb"), QStringLiteral("a\rb"), QStringLiteral("a\tb"),
          QStringLiteral("a") + QChar(QChar::LineSeparator) + QStringLiteral("b")})
        EXPECT_FALSE(DBGridCellPainter::canPaint(text)) << text.toStdString();
    // Spaces, full stops and Cyrillic letters must stay plain, or ordinary names would not be
    // drawn directly.
    EXPECT_TRUE(DBGridCellPainter::canPaint(QStringLiteral("Иванов И. И.")));
}

} // namespace
