/*
 * Builds a row of tool buttons with painted glyphs and ties them to a dataset through a data link.
 * A click goes through click(), which runs act() under the error guard, and act() calls the
 * matching dataset method. The way back runs through the link, whose notifications call
 * updateButtons() to enable or disable the buttons from the current row, the row count and whether
 * the dataset can be modified. The numeric value of TNavigateBtn indexes the names, the hints and
 * the button array alike, so all of them must keep the enumeration's order.
 */
#include "TDBNavigator.h"

#include "Dialogs.h"
#include "ErrorDisplay.h"
#include "TDataSet.h"
#include "TDataSource.h"

#include <QPainter>
#include <QPolygon>
#include <QToolButton>

namespace {

constexpr int ButtonWidth = 31;
constexpr int DefaultHeight = 25;
constexpr int GlyphSize = 16;

const char* const ButtonNames[TDBNavigator::ButtonCount] = {
    "nbFirst", "nbPrior", "nbNext", "nbLast", "nbInsert", "nbDelete", "nbPost"};

// What each button does, shown when the pointer rests on it.
const char* const ButtonHints[TDBNavigator::ButtonCount] = {
    "Первая запись",   "Предыдущая запись", "Следующая запись",   "Последняя запись",
    "Вставить запись", "Удалить запись",    "Сохранить изменения"};

// The triangles span y 4 to 12 around 8, the middle of the 16-pixel glyph, with the base 4 pixels
// behind the tip.
QPolygon leftTriangle(int tipX)
{
    return QPolygon({QPoint(tipX, 8), QPoint(tipX + 4, 4), QPoint(tipX + 4, 12)});
}

QPolygon rightTriangle(int tipX)
{
    return QPolygon({QPoint(tipX, 8), QPoint(tipX - 4, 4), QPoint(tipX - 4, 12)});
}

// Arrows, a bar for the ends, plus, minus and a check mark, drawn in the button text colour.
QIcon glyph(TNavigateBtn button, const QColor& colour)
{
    QPixmap pixmap(GlyphSize, GlyphSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(colour);
    painter.setBrush(colour);
    switch (button) {
    case TNavigateBtn::nbFirst:
        // Outlined with a one-pixel pen, a rectangle covers one pixel more than its width: this
        // bar fills x 4 and 5, and the arrow's tip follows at 6.
        painter.drawRect(4, 4, 1, 8);
        painter.drawPolygon(leftTriangle(6));
        break;
    case TNavigateBtn::nbPrior:
        painter.drawPolygon(leftTriangle(6));
        break;
    case TNavigateBtn::nbNext:
        painter.drawPolygon(rightTriangle(10));
        break;
    case TNavigateBtn::nbLast:
        painter.drawPolygon(rightTriangle(10));
        painter.drawRect(11, 4, 1, 8);
        break;
    case TNavigateBtn::nbInsert:
        painter.drawRect(4, 7, 8, 1);
        painter.drawRect(7, 4, 1, 8);
        break;
    case TNavigateBtn::nbDelete:
        painter.drawRect(4, 7, 8, 1);
        break;
    case TNavigateBtn::nbPost: {
        painter.setBrush(Qt::NoBrush);
        QPen pen(colour, 2);
        painter.setPen(pen);
        painter.drawPolyline(QPolygon({QPoint(3, 8), QPoint(6, 11), QPoint(12, 4)}));
        break;
    }
    }
    return QIcon(pixmap);
}

} // namespace

// The navigator's link to its data source: every notification sets the buttons' enabling anew.
class TDBNavigator::Link : public TDataLink {
public:
    explicit Link(TDBNavigator& navigator) : m_navigator(navigator) {}

protected:
    void activeChanged() override { m_navigator.updateButtons(); }
    void editingChanged() override { m_navigator.updateButtons(); }
    void dataSetChanged() override { m_navigator.updateButtons(); }
    void dataSetScrolled() override { m_navigator.updateButtons(); }
    void recordChanged(TField*) override { m_navigator.updateButtons(); }

private:
    // The navigator owns its link, so this reference stays valid as long as the link exists.
    TDBNavigator& m_navigator;
};

const TButtonSet TDBNavigator::AllButtons{
    TNavigateBtn::nbFirst,  TNavigateBtn::nbPrior,  TNavigateBtn::nbNext, TNavigateBtn::nbLast,
    TNavigateBtn::nbInsert, TNavigateBtn::nbDelete, TNavigateBtn::nbPost};

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent), m_link(std::make_unique<Link>(*this))
{
    setFocusPolicy(Qt::NoFocus);
    for (int i = 0; i < ButtonCount; ++i) {
        const auto kind = static_cast<TNavigateBtn>(i);
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(ButtonNames[i]));
        button->setToolTip(QString::fromUtf8(ButtonHints[i]));
        button->setFocusPolicy(Qt::NoFocus);
        button->setIcon(glyph(kind, palette().color(QPalette::ButtonText)));
        // The kind is captured by value because it belongs to one turn of the loop, while the
        // connection lasts as long as the button.
        connect(button, &QToolButton::clicked, this, [this, kind] { click(kind); });
        m_buttons[static_cast<size_t>(i)] = button;
    }
    // Seven buttons of 31 pixels make 217; layoutButtons() later divides the actual width again,
    // so 31 is only the starting size.
    resize(ButtonCount * ButtonWidth, DefaultHeight);
    // Must come after the loop: updateButtons() dereferences the entries of m_buttons, which are
    // null until then.
    updateButtons();
}

// Defined here, where Link is complete, because the unique_ptr has to delete it and the header
// only declares the class.
TDBNavigator::~TDBNavigator() = default;

TDataSource* TDBNavigator::dataSource() const
{
    return m_link->dataSource();
}

void TDBNavigator::setDataSource(TDataSource* source)
{
    m_link->setDataSource(source);
    updateButtons();
}

void TDBNavigator::setVisibleButtons(TButtonSet buttons)
{
    m_visible = buttons;
    layoutButtons();
}

// With an inactive link the guarded step does nothing and does not fail, so OnClick is still
// raised. The handler runs under a guard of its own, after the action's guard has ended, so an
// error in it cannot undo or hide the action's result.
void TDBNavigator::click(TNavigateBtn button)
{
    const bool done = ErrorDisplay::guard([&] {
        if (m_link->active())
            act(button);
    });
    if (done && OnClick)
        ErrorDisplay::guard([&] { OnClick(this, button); });
}

// The link must be active, since its dataset is dereferenced unchecked; click() tests this first.
void TDBNavigator::act(TNavigateBtn button)
{
    TDataSet& dataSet = *m_link->dataSet();
    switch (button) {
    case TNavigateBtn::nbFirst:
        dataSet.first();
        break;
    case TNavigateBtn::nbPrior:
        dataSet.prior();
        break;
    case TNavigateBtn::nbNext:
        dataSet.next();
        break;
    case TNavigateBtn::nbLast:
        dataSet.last();
        break;
    case TNavigateBtn::nbInsert:
        dataSet.insert();
        break;
    case TNavigateBtn::nbDelete:
        // Without ConfirmDelete the dialog is skipped altogether. A refusal is no error: nothing
        // is deleted and click() goes on to raise OnClick.
        if (!ConfirmDelete
            || Dialogs::current().confirm(QStringLiteral("Confirm"),
                                          QStringLiteral("Delete record?")))
            dataSet.Delete();
        break;
    case TNavigateBtn::nbPost:
        dataSet.post();
        break;
    }
}

void TDBNavigator::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutButtons();
}

// An inactive link gives row -1 and 0 rows, which disables every button. With 3 rows, row 0
// disables First and Prior, and row 2 disables Next and Last because 2 < 2 is false.
void TDBNavigator::updateButtons()
{
    const TDataSet* dataSet = m_link->active() ? m_link->dataSet() : nullptr;
    const int row = dataSet ? dataSet->currentRow() : -1;
    const int rows = dataSet ? dataSet->recordCount() : 0;
    const bool modifiable = dataSet && dataSet->canModify();
    const bool notFirst = dataSet && row > 0;
    // The test for row >= 0 matters when rows exist but none is current: -1 < rows - 1 alone would
    // enable Next and Last.
    const bool notLast = dataSet && row >= 0 && row < rows - 1;
    button(TNavigateBtn::nbFirst)->setEnabled(notFirst);
    button(TNavigateBtn::nbPrior)->setEnabled(notFirst);
    button(TNavigateBtn::nbNext)->setEnabled(notLast);
    button(TNavigateBtn::nbLast)->setEnabled(notLast);
    button(TNavigateBtn::nbInsert)->setEnabled(modifiable);
    button(TNavigateBtn::nbDelete)->setEnabled(modifiable && rows > 0);
    // A true modifiable implies a dataset, so editing() is not reached through a null pointer.
    button(TNavigateBtn::nbPost)->setEnabled(modifiable && dataSet->editing());
}

void TDBNavigator::layoutButtons()
{
    int shown = 0;
    for (int i = 0; i < ButtonCount; ++i)
        shown += m_visible.contains(static_cast<TNavigateBtn>(i)) ? 1 : 0;
    // The check avoids dividing by zero when no button is visible. The division drops the
    // remainder: 220 pixels for 7 buttons give 31 each and leave 3 unused at the right.
    const int width = shown > 0 ? this->width() / shown : 0;
    int x = 0;
    for (int i = 0; i < ButtonCount; ++i) {
        QToolButton* b = m_buttons[static_cast<size_t>(i)];
        const bool visible = m_visible.contains(static_cast<TNavigateBtn>(i));
        b->setVisible(visible);
        // A hidden button does not advance x, so the visible ones close up without gaps.
        if (!visible)
            continue;
        b->setGeometry(x, 0, width, height());
        x += width;
    }
}
