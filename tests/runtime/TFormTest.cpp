// The form base: the first-show position on the desktop, the dialog frame and the form font.

#include "TForm.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// Reads no stored form, so position, frame and font come only from what each test sets.
class PlainForm : public TForm {
public:
    void readStoredForm() override {}
};

// The area spanned by all screens together. Its top-left corner need not be (0, 0), which is why
// the tests add it to every position.
QRect desktop()
{
    return QGuiApplication::primaryScreen()->virtualGeometry();
}

} // namespace

struct CentreCase {
    const char* what;
    QSize size;
    // Expected top-left relative to the desktop's, given its size.
    std::function<QPoint(QSize desktop, QSize form)> place;
};

void PrintTo(const CentreCase& param, std::ostream* out)
{
    *out << param.what;
}

class DesktopCenterTest : public ::testing::TestWithParam<CentreCase> {};

// The expected place is worked out after show, because centring goes by the size including the
// window frame, while resize sets the size without it.
TEST_P(DesktopCenterTest, FirstShowPlacesLaterShowsKeep)
{
    PlainForm form;
    form.Position = TPosition::poDesktopCenter;
    form.resize(GetParam().size);
    form.show();
    const QPoint expected =
        desktop().topLeft() + GetParam().place(desktop().size(), form.frameGeometry().size());
    EXPECT_EQ(form.frameGeometry().topLeft(), expected);

    // Moved by the user, hidden (closed), shown again: it stays where it was left.
    const QPoint left = desktop().topLeft() + QPoint(13, 17);
    // A place other than the one expected at first show, so centring again on the second show
    // would be noticed.
    form.move(left);
    form.hide();
    form.show();
    EXPECT_EQ(form.frameGeometry().topLeft(), left);
}

// On a 1024 by 768 desktop, a 343 by 336 form without a frame goes to (340, 216), as 681 / 2 drops
// the half. A width of 4000 would give a negative x, which is held at 0; this counts on a desktop
// narrower than that.
INSTANTIATE_TEST_SUITE_P(
    Sizes, DesktopCenterTest,
    ::testing::Values(
        CentreCase{"Smaller",
                   {343, 336},
                   [](QSize d, QSize f) {
                       return QPoint((d.width() - f.width()) / 2, (d.height() - f.height()) / 2);
                   }},
        // Never left of or above the desktop's top-left corner.
        CentreCase{"LargerThanDesktop", {4000, 3000}, [](QSize, QSize) { return QPoint(0, 0); }},
        CentreCase{"WiderOnly",
                   {4000, 100},
                   [](QSize d, QSize f) { return QPoint(0, (d.height() - f.height()) / 2); }}),
    [](const auto& info) { return std::string(info.param.what); });

// Position is left at its default here, so show must not move the form from where move put it.
TEST(FormPosition, DesignedPositionIsKept)
{
    PlainForm form;
    form.resize(200, 100);
    form.move(desktop().topLeft() + QPoint(5, 7));
    form.show();
    EXPECT_EQ(form.frameGeometry().topLeft(), desktop().topLeft() + QPoint(5, 7));
}

// The style is set before the size, yet the limits must equal the later size: the form is fixed at
// the size it is shown with. The last resize is then held to 343 by 336.
TEST(FormBorder, DialogHasFixedSizeAndNoMinimiseOrMaximise)
{
    PlainForm form;
    form.setBorderStyle(TFormBorderStyle::bsDialog);
    form.resize(343, 336);
    form.show();

    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::Dialog));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(form.minimumSize(), QSize(343, 336));
    EXPECT_EQ(form.maximumSize(), QSize(343, 336));
    form.resize(500, 500);
    EXPECT_EQ(form.size(), QSize(343, 336));
}

// Dialog style is set first on purpose: going back to sizeable must undo the dialog flag and leave
// no size limit behind.
TEST(FormBorder, SizeableFrameResizesAndKeepsItsButtons)
{
    PlainForm form;
    form.setBorderStyle(TFormBorderStyle::bsDialog);
    form.setBorderStyle(TFormBorderStyle::bsSizeable);
    form.resize(678, 474);
    form.show();
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::Dialog));
    form.resize(800, 500);
    EXPECT_EQ(form.size(), QSize(800, 500));
}

// The label exists before the font is set, so this also shows that the form's font reaches
// children already made.
TEST(FormFont, ElevenPixelTahomaOrALikeWideFallback)
{
    PlainForm form;
    auto* label = new QLabel(QStringLiteral("Поиск преподавателя"), &form);
    form.setFormFont(11);

    // QFontInfo tells the font really in use, not the one asked for, so the expected family
    // depends on what is installed: Tahoma first, then Liberation Sans, else any installed family.
    const QFontInfo info(label->font());
    EXPECT_EQ(info.pixelSize(), 11);
    const QStringList families = QFontDatabase::families();
    if (families.contains(QStringLiteral("Tahoma"))) {
        EXPECT_EQ(info.family(), QStringLiteral("Tahoma"));
    } else if (families.contains(QStringLiteral("Liberation Sans"))) {
        EXPECT_EQ(info.family(), QStringLiteral("Liberation Sans"));
    } else {
        EXPECT_TRUE(families.contains(info.family())) << info.family().toStdString();
    }
    EXPECT_EQ(info.style(), QFont::StyleNormal);
}
