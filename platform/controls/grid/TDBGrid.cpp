/*
 * Keeps a table view in step with a dataset, which leads: clicks move the dataset, and its
 * notifications return through Link to update the model, the open editor and, in syncCurrent, the
 * view's selection. The current cell is made of the dataset's current row and the grid's own
 * m_column. Text in the cell editor has to reach the row before the row or column changes, because
 * the editor is closed on the way. Columns are laid out apart from this, whenever options, font or
 * field bindings call for it.
 */
#include "TDBGrid.h"

#include "DBGridCellEditor.h"
#include "DBGridDelegate.h"
#include "DBGridIndicator.h"
#include "DBGridKeys.h"
#include "DBGridLookupDelegate.h"
#include "DBGridModel.h"
#include "DBGridPickListDelegate.h"
#include "ErrorDisplay.h"
#include "TDataSet.h"
#include "TDataSource.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

namespace {

// The width of a column bound to no field, as the platform's grid has it.
constexpr int UnboundColumnWidth = 64;

} // namespace

// The grid's link to its data source: passes each dataset notification on to the grid.
class TDBGrid::Link : public TDataLink {
public:
    explicit Link(TDBGrid& grid) : m_grid(grid) {}

protected:
    // Opening, closing and layout changes take the same path as changed data: a full refresh of
    // the model.
    void activeChanged() override { m_grid.dataSetChanged(); }
    void editingChanged() override { m_grid.editingChanged(); }
    void dataSetChanged() override { m_grid.dataSetChanged(); }
    void dataSetScrolled() override { m_grid.dataSetScrolled(); }
    void recordChanged(TField* field) override { m_grid.recordChanged(field); }
    void layoutChanged() override { m_grid.dataSetChanged(); }
    // Writes text still open in the cell editor into the row; throws when the field refuses it.
    void updateData() override { m_grid.m_cellEditor->commit(); }
    void rowInserted(int row) override { m_grid.rowInserted(row); }
    void rowRemoved(int row) override { m_grid.rowRemoved(row); }
    void rowChanged(int row) override { m_grid.rowChanged(row); }

private:
    TDBGrid& m_grid;
};

const TDBGridOptions TDBGrid::DefaultOptions{
    TDBGridOption::dgEditing,      TDBGridOption::dgTitles,        TDBGridOption::dgIndicator,
    TDBGridOption::dgColumnResize, TDBGridOption::dgColLines,      TDBGridOption::dgRowLines,
    TDBGridOption::dgTabs,         TDBGridOption::dgConfirmDelete, TDBGridOption::dgCancelOnExit,
};

// Members are built in the order the header declares them, and each step leans on the one before:
// the model takes the link, the cell editor takes model and link, and the keys and delegates take
// the cell editor.
TDBGrid::TDBGrid(QWidget* parent)
    : QTableView(parent), m_link(std::make_unique<Link>(*this)),
      m_model(new DBGridModel(*m_link, this)),
      m_cellEditor(std::make_unique<DBGridCellEditor>(
          *this, *m_model, *m_link,
          DBGridCellEditor::EditorWidgets{
              [this](const QModelIndex& index) { return openEditorWidget(index); },
              [this](QWidget* editor) { closeEditor(editor, QAbstractItemDelegate::NoHint); }})),
      m_keys(std::make_unique<DBGridKeys>(*this, *m_cellEditor)),
      m_lookupDelegate(new DBGridLookupDelegate(*this, *m_cellEditor, *m_keys))
{
    setVerticalHeader(new DBGridIndicator(*this));
    setModel(m_model);
    setItemDelegate(new DBGridDelegate(*this, *m_cellEditor, *m_keys));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Qt starts no edit by itself; an editor opens only through openEditorWidget, whose
    // AllEditTriggers forces the edit despite this setting.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setCornerButtonEnabled(false);
    setShowGrid(false); // the delegate draws the lines the options ask for
    setWordWrap(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);

    connect(m_model, &DBGridModel::columnsBound, this, &TDBGrid::columnsBound);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int newSize) { columnResized(column, newSize); });
    connect(qApp, &QApplication::focusChanged, this, &TDBGrid::focusChanged);
    // Comes last, since laying out the columns needs the model, the delegates and the headers in
    // place.
    applyOptions();
}

TDBGrid::~TDBGrid()
{
    // The model is a child object and outlives m_link, which goes with the members before the base
    // class deletes its children; hence the detach. The focus signal is cut first, so that focus
    // lost during destruction cannot reach focusChanged.
    disconnect(qApp, nullptr, this, nullptr);
    m_model->detach();
}

TDataSource* TDBGrid::dataSource() const
{
    return m_link->dataSource();
}

void TDBGrid::setDataSource(TDataSource* source)
{
    m_cellEditor->close();
    m_link->setDataSource(source);
    dataSetChanged();
}

void TDBGrid::setOptions(TDBGridOptions options)
{
    m_options = options;
    applyOptions();
}

const std::vector<TColumn>& TDBGrid::columns() const
{
    return m_model->storedColumns();
}

void TDBGrid::setColumns(std::vector<TColumn> columns)
{
    // Closed while the delegate that made the editor is still installed.
    m_cellEditor->close();
    for (size_t column = 0; column < m_pickListDelegates.size(); ++column) {
        if (DBGridDelegate* delegate = m_pickListDelegates[column]) {
            setItemDelegateForColumn(static_cast<int>(column), nullptr);
            delegate->deleteLater();
        }
    }
    m_pickListDelegates.clear();
    // The list is filled before the model gets the columns, because applyColumnLayout, run on
    // columnsBound, looks delegates up by position. Two columns of which only the second has a
    // pick list give a null entry, then a delegate.
    for (const TColumn& column : columns)
        m_pickListDelegates.push_back(
            column.PickList.isEmpty()
                ? nullptr
                : new DBGridPickListDelegate(*this, *m_cellEditor, *m_keys, column.PickList));
    m_model->setColumns(std::move(columns));
}

QWidget* TDBGrid::cellEditor() const
{
    return m_cellEditor->widget();
}

int TDBGrid::visibleRowCount() const
{
    // The inner max prevents a division by zero, the outer one makes a page step at least one row.
    // A viewport 100 pixels high with rows of 18 gives 5.
    return std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
}

TDBGrid::RowMark TDBGrid::rowMark(int row) const
{
    const TDataSet* dataSet = activeDataSet();
    if (!dataSet || row != dataSet->currentRow())
        return RowMark::none;
    switch (dataSet->state()) {
    case TDataSetState::dsEdit:
        return RowMark::editing;
    case TDataSetState::dsInsert:
        return RowMark::inserting;
    default:
        return RowMark::current;
    }
}

void TDBGrid::goToCell(int row, int column)
{
    TDataSet* dataSet = activeDataSet();
    if (!dataSet || column < 0 || column >= m_model->columnCount())
        return;
    m_cellEditor->guarded([&] {
        // A click on the current cell asks for its editor and changes nothing else. Otherwise the
        // row is dealt with before the column: if the commit or the move throws, setCurrentColumn
        // is not reached and the current column stays.
        if (row == dataSet->currentRow() && column == m_column) {
            m_cellEditor->open();
            return;
        }
        if (row == dataSet->currentRow())
            m_cellEditor->commit();
        else
            moveToRow(*dataSet, row);
        setCurrentColumn(column);
    });
}

void TDBGrid::goToRow(int row)
{
    TDataSet* dataSet = activeDataSet();
    if (!dataSet || row == dataSet->currentRow())
        return;
    m_cellEditor->guarded([&] { moveToRow(*dataSet, row); });
}

void TDBGrid::moveToRow(TDataSet& dataSet, int row)
{
    // Count and position are read before checkBrowseMode, which can drop an untouched new row and
    // so shift the rows below it. With the new row at 2 of 8 rows and a click on row 5, the count
    // falls to 7 and the target becomes 4; a click on row 1 keeps its number.
    const int before = dataSet.recordCount();
    const int from = dataSet.currentRow();
    dataSet.checkBrowseMode();
    const bool droppedAbove = dataSet.recordCount() < before && row > from;
    dataSet.moveTo(droppedAbove ? row - 1 : row);
}

void TDBGrid::keyPressEvent(QKeyEvent* event)
{
    // QTableView's own key handling is not called; a key that m_keys declines is ignored and so
    // travels on to the parent widget.
    if (m_keys->keyPress(*event))
        event->accept();
    else
        event->ignore();
}

void TDBGrid::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // Focus is taken only when it lies outside the grid, so a click does not pull it from an open
    // cell editor. The base class is not called, as it would select a cell without moving the
    // dataset.
    if (focusPolicy() != Qt::NoFocus && !holds(QApplication::focusWidget()))
        setFocus(Qt::MouseFocusReason);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid())
        goToCell(index.row(), index.column());
}

void TDBGrid::mouseMoveEvent(QMouseEvent* event)
{
    event->accept(); // dragging selects nothing: the current cell is the only selection
}

void TDBGrid::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void TDBGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt delivers the second press of a double click as this event. Treated as a press, it asks
    // for the editor of the cell that the first press made current.
    mousePressEvent(event);
}

QModelIndex TDBGrid::moveCursor(CursorAction, Qt::KeyboardModifiers)
{
    // Staying at the present index makes the view's built-in cursor moves go nowhere.
    return currentIndex();
}

void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex&)
{
    if (cellEditor() && m_cellEditor->index() != current)
        m_cellEditor->close(); // its text went into the row before the dataset moved
    if (current.isValid())
        scrollTo(current);
    viewport()->update();
    verticalHeader()->viewport()->update();
}

void TDBGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        applyRowHeight();
        applyColumnLayout();
    }
}

void TDBGrid::dataSetChanged()
{
    // Refreshed first, so that the row checks below and syncCurrent work on the new rows. An open
    // editor survives only in the dataset's current row.
    m_model->refresh();
    TDataSet* dataSet = activeDataSet();
    if (cellEditor()) {
        if (dataSet && m_cellEditor->index().row() == dataSet->currentRow())
            m_cellEditor->reload();
        else
            m_cellEditor->close();
    }
    syncCurrent();
}

void TDBGrid::dataSetScrolled()
{
    TDataSet* dataSet = activeDataSet();
    if (cellEditor() && (!dataSet || m_cellEditor->index().row() != dataSet->currentRow()))
        m_cellEditor->close();
    syncCurrent();
}

void TDBGrid::editingChanged()
{
    // Only the dataset's state differs, and rowMark shows that in the indicator column, so the
    // cells need no repaint.
    verticalHeader()->viewport()->update();
}

void TDBGrid::recordChanged(TField* field)
{
    TDataSet* dataSet = activeDataSet();
    if (!dataSet)
        return;
    m_model->rowChanged(dataSet->currentRow());
    if (cellEditor()) {
        const int column = m_cellEditor->index().column();
        // A null field counts as a change to the whole row. The edit field is compared as well,
        // because a lookup column shows one field and writes another.
        if (!field || field == m_model->field(column) || field == m_model->editField(column))
            m_cellEditor->reload();
    }
    verticalHeader()->viewport()->update();
}

void TDBGrid::rowInserted(int row)
{
    m_model->rowInserted(row);
}

void TDBGrid::rowRemoved(int row)
{
    // An editor open in the row goes with it. Closed first, as at an edit's end, the keyboard
    // stays in the grid; hidden with its row, it would pass the focus on as Tab does, and the
    // grid would act on that Tab while its dataset is still dropping the row.
    if (cellEditor() && m_cellEditor->index().row() == row)
        m_cellEditor->close();
    m_model->rowRemoved(row);
}

void TDBGrid::rowChanged(int row)
{
    m_model->rowChanged(row);
}

TDataSet* TDBGrid::activeDataSet() const
{
    // An inactive link gives nullptr too, so callers need a single check for "nothing to show".
    return m_link->active() ? m_link->dataSet() : nullptr;
}

void TDBGrid::setCurrentColumn(int column)
{
    if (column == m_column)
        return;
    m_cellEditor->close();
    m_column = column;
    syncCurrent();
}

void TDBGrid::syncCurrent()
{
    const TDataSet* dataSet = activeDataSet();
    const int row = dataSet ? dataSet->currentRow() : -1;
    // The dataset's row may lie outside the model's rows, and m_column may exceed its columns; the
    // selection is then cleared instead of pointing at a missing cell. Without a dataset the row
    // is -1 and ends there as well.
    if (row >= 0 && row < m_model->rowCount() && m_column < m_model->columnCount()) {
        const QModelIndex index = m_model->index(row, m_column);
        // Setting the index only on a real difference keeps repeated notifications from triggering
        // currentChanged and its scrolling again.
        if (index != currentIndex() || !selectionModel()->isSelected(index))
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    } else if (currentIndex().isValid()) {
        selectionModel()->clear();
    }
    verticalHeader()->viewport()->update();
}

void TDBGrid::applyOptions()
{
    horizontalHeader()->setVisible(m_options.contains(TDBGridOption::dgTitles));
    verticalHeader()->setVisible(m_options.contains(TDBGridOption::dgIndicator));
    const bool resizable = m_options.contains(TDBGridOption::dgColumnResize);
    horizontalHeader()->setSectionResizeMode(resizable ? QHeaderView::Interactive
                                                       : QHeaderView::Fixed);
    horizontalHeader()->setSectionsMovable(resizable);
    setTabKeyNavigation(m_options.contains(TDBGridOption::dgTabs));
    m_model->setEditable(m_options.contains(TDBGridOption::dgEditing));
    if (!m_options.contains(TDBGridOption::dgEditing))
        m_cellEditor->close();
    // Both depend on the options: dgRowLines adds a pixel to the row height, and dgTitles lets
    // titles widen the default column widths.
    applyRowHeight();
    applyColumnLayout();
    viewport()->update();
}

void TDBGrid::columnsBound()
{
    // Either branch ends in syncCurrent, since applyColumnLayout calls it itself.
    if (m_columnLayout.needed(*m_model, activeDataSet() != nullptr))
        applyColumnLayout();
    else
        syncCurrent();
}

void TDBGrid::applyColumnLayout()
{
    const int count = m_model->columnCount();
    for (int column = 0; column < count; ++column) {
        const TField* field = m_model->field(column);
        DBGridDelegate* delegate = nullptr;
        // A lookup field takes precedence over a pick list. A delegate left null hands the column
        // back to the grid's general delegate.
        if (field && field->FieldKind == TFieldKind::fkLookup)
            delegate = m_lookupDelegate;
        else if (static_cast<size_t>(column) < m_pickListDelegates.size())
            delegate = m_pickListDelegates[static_cast<size_t>(column)];
        if (itemDelegateForColumn(column) != delegate)
            setItemDelegateForColumn(column, delegate);
    }
    // resizeSection emits sectionResized just as a dragged border does; without the flag
    // columnResized would store default widths as if the user had chosen them.
    m_applyingLayout = true;
    for (int column = 0; column < count; ++column) {
        const int stored = m_model->column(column).Width;
        horizontalHeader()->resizeSection(column, stored > 0 ? stored : defaultColumnWidth(column));
    }
    m_applyingLayout = false;
    m_columnLayout.laidOut(*m_model);
    // With fewer columns than before, the current one may be gone: column 5 of a grid now showing
    // 3 becomes column 0.
    if (m_column >= count)
        m_column = 0;
    syncCurrent();
}

void TDBGrid::applyRowHeight()
{
    const int lines = m_options.contains(TDBGridOption::dgRowLines) ? 1 : 0;
    // Lowered first, so that the header's own minimum cannot hold rows above the computed height.
    // A font 16 pixels high with row lines gives 16 + 3 + 1 = 20.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 3 + lines);
}

int TDBGrid::defaultColumnWidth(int column) const
{
    const QFontMetrics metrics(font());
    const TField* field = m_model->field(column);
    // A display width of 10 with a zero 7 pixels wide gives 74; a visible title 90 pixels wide
    // raises that to 94.
    int width = field ? field->displayWidth() * metrics.horizontalAdvance(QLatin1Char('0')) + 4
                      : UnboundColumnWidth;
    if (m_options.contains(TDBGridOption::dgTitles))
        width = std::max(width, metrics.horizontalAdvance(m_model->title(column)) + 4);
    return width;
}

void TDBGrid::columnResized(int column, int newSize)
{
    if (!m_applyingLayout)
        m_model->setColumnWidth(column, newSize);
}

void TDBGrid::focusChanged(QWidget* old, QWidget* now)
{
    // Only focus moving to another control of the window leaves the grid; a message box or
    // another window taking it does not.
    if (!old || !now || !holds(old) || holds(now) || now->window() != window())
        return;
    TDataSet* dataSet = activeDataSet();
    if (!dataSet)
        return;
    try {
        // A new row is cancelled only if neither the dataset nor the cell editor holds a change;
        // in other cases the open text is written into the row.
        if (m_options.contains(TDBGridOption::dgCancelOnExit)
            && dataSet->state() == TDataSetState::dsInsert && !dataSet->modified()
            && !m_cellEditor->modified())
            dataSet->cancel();
        else
            m_cellEditor->commit();
    } catch (...) {
        // Focus returns before the message appears, so the user is back at the refused text. The
        // focusChanged this causes stops at the first test, its old widget being outside the grid.
        // The exception ends here, as it must not pass through Qt's signal delivery.
        if (QWidget* editor = cellEditor())
            editor->setFocus();
        else
            setFocus();
        ErrorDisplay::showCurrent();
    }
}

QWidget* TDBGrid::openEditorWidget(const QModelIndex& index)
{
    // In the editing state Qt would refuse to start another edit.
    setState(QAbstractItemView::NoState); // an editor dropped with its row may have left the state
    return edit(index, QAbstractItemView::AllEditTriggers, nullptr) ? indexWidget(index) : nullptr;
}

bool TDBGrid::holds(const QWidget* widget) const
{
    // Follows object parents across window borders: a combo box's drop-down list is a window of
    // its own, yet it descends from the grid. A null widget gives false.
    for (const QObject* object = widget; object; object = object->parent())
        if (object == this)
            return true;
    return false;
}
