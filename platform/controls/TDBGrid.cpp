/*
 * Shows a dataset as a table and ties the view's current cell to the dataset's current row and to
 * m_column. A click on another row moves the dataset, whose notifications come back through the
 * link and end in syncCurrent(). An open editor is tracked by m_editor, m_editIndex and
 * m_editorModified together; its text has to go through writeEditorText() before hideEditor(),
 * which writes nothing. When the model binds its columns anew, applyColumnLayout() chooses their
 * delegates and widths if the layout needs it.
 */
#include "TDBGrid.h"

#include "DBGridDelegate.h"
#include "DBGridIndicator.h"
#include "DBGridKeys.h"
#include "DBGridLink.h"
#include "DBGridLookupDelegate.h"
#include "DBGridModel.h"
#include "DBGridPickListDelegate.h"
#include "ErrorDisplay.h"
#include "TDataSet.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

namespace {

// The width of a column bound to no field, as the platform's grid has it.
constexpr int UnboundColumnWidth = 64;

} // namespace

const TDBGridOptions TDBGrid::DefaultOptions{
    TDBGridOption::dgEditing,      TDBGridOption::dgTitles,        TDBGridOption::dgIndicator,
    TDBGridOption::dgColumnResize, TDBGridOption::dgColLines,      TDBGridOption::dgRowLines,
    TDBGridOption::dgTabs,         TDBGridOption::dgConfirmDelete, TDBGridOption::dgCancelOnExit,
};

// The model is built on *m_link, and members are initialised in the order of their declaration, so
// m_link has to stay declared above m_model.
TDBGrid::TDBGrid(QWidget* parent)
    : QTableView(parent), m_link(std::make_unique<DBGridLink>(*this)),
      m_keys(std::make_unique<DBGridKeys>(*this)), m_model(new DBGridModel(*m_link, this)),
      m_textDelegate(new DBGridDelegate(*this)), m_lookupDelegate(new DBGridLookupDelegate(*this))
{
    setVerticalHeader(new DBGridIndicator(*this));
    setModel(m_model);
    setItemDelegate(m_textDelegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Keeps Qt from opening editors on its own clicks and keys; showEditor() opens them by an
    // explicit edit() call.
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
    applyOptions();
}

TDBGrid::~TDBGrid()
{
    // Focus can still move while the grid's child widgets are destroyed, and focusChanged() must
    // not run on a half-destroyed grid.
    disconnect(qApp, nullptr, this, nullptr);
    // The model is a child object, deleted by the QObject base after the member m_link is gone, so
    // it is detached while the link still exists.
    m_model->detach();
}

TDataSource* TDBGrid::dataSource() const
{
    return m_link->dataSource();
}

void TDBGrid::setDataSource(TDataSource* source)
{
    // Closed before the source changes, because the editor belongs to a row of the old dataset.
    // Text not yet written is dropped.
    hideEditor();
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
    hideEditor();
    // The view does not own column delegates, so each one is taken off its column before it is
    // deleted; deleteLater() keeps it alive until control is back in the event loop.
    for (size_t column = 0; column < m_pickListDelegates.size(); ++column) {
        if (DBGridDelegate* delegate = m_pickListDelegates[column]) {
            setItemDelegateForColumn(static_cast<int>(column), nullptr);
            delegate->deleteLater();
        }
    }
    m_pickListDelegates.clear();
    // Keeps one entry per stored column, nullptr where there is no pick list, so that a column
    // number indexes both lists. This has to be done before the columns are moved into the model,
    // whose columnsBound signal leads to code that reads these delegates.
    for (const TColumn& column : columns)
        m_pickListDelegates.push_back(column.PickList.isEmpty()
                                          ? nullptr
                                          : new DBGridPickListDelegate(*this, column.PickList));
    m_model->setColumns(std::move(columns));
}

QWidget* TDBGrid::cellEditor() const
{
    if (!m_editor || !m_editIndex.isValid())
        return nullptr;
    // The view can drop an editor together with its row while m_editor still points to the widget,
    // so the editor counts as open only if the view still has it at that index.
    return indexWidget(m_editIndex) == m_editor ? m_editor.data() : nullptr;
}

int TDBGrid::visibleRowCount() const
{
    // A viewport 110 pixels high with rows of 20 gives 5. The outer minimum of 1 keeps a page step
    // from being zero in a very low grid, and the inner one prevents a division by zero.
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
    guarded([&] {
        if (row == dataSet->currentRow() && column == m_column) {
            showEditor();
            return;
        }
        // On the same row only the field is written and the row stays in edit mode; another row
        // goes through moveToRow(). Either may throw, and the column is then left unchanged.
        // setCurrentColumn() comes last because it closes the editor.
        if (row == dataSet->currentRow())
            writeEditorText();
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
    guarded([&] { moveToRow(*dataSet, row); });
}

// Leaving the current row can remove it, which shifts the rows below it up by one. With 10 rows,
// an untouched new row at 3 and a target of 7, checkBrowseMode() leaves 9 rows and the target is
// now row 6; a target of 2 stays 2. Count and position are therefore read before the call.
void TDBGrid::moveToRow(TDataSet& dataSet, int row)
{
    const int before = dataSet.recordCount();
    const int from = dataSet.currentRow();
    dataSet.checkBrowseMode();
    const bool droppedAbove = dataSet.recordCount() < before && row > from;
    dataSet.moveTo(droppedAbove ? row - 1 : row);
}

void TDBGrid::keyPressEvent(QKeyEvent* event)
{
    if (m_keys->keyPress(*event))
        event->accept();
    else
        event->ignore();
}

void TDBGrid::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // The focus is taken only when it is outside the grid, so a click does not pull it away from
    // an open cell editor.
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
    // The second press counts as a click of its own: the first one moves to the cell, and this one
    // finds it current and opens the editor.
    mousePressEvent(event);
}

QModelIndex TDBGrid::moveCursor(CursorAction, Qt::KeyboardModifiers)
{
    return currentIndex();
}

void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex&)
{
    if (cellEditor() && m_editIndex != current)
        hideEditor(); // its text went into the row before the dataset moved
    if (current.isValid())
        scrollTo(current);
    viewport()->update();
    verticalHeader()->viewport()->update();
}

void TDBGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    // Row height and default column widths are computed from the font, so both are worked out
    // again.
    if (event->type() == QEvent::FontChange) {
        applyRowHeight();
        applyColumnLayout();
    }
}

void TDBGrid::dataSetChanged()
{
    // The model is refreshed first, so that the checks below and syncCurrent() work on the new
    // rows. An editor still on the current row is reloaded, which drops unwritten text; on any
    // other row it is closed.
    m_model->refresh();
    TDataSet* dataSet = activeDataSet();
    if (cellEditor()) {
        if (dataSet && m_editIndex.row() == dataSet->currentRow())
            reloadEditor();
        else
            hideEditor();
    }
    syncCurrent();
}

void TDBGrid::dataSetScrolled()
{
    TDataSet* dataSet = activeDataSet();
    // Only the position has changed here, so an editor that is still on the current row keeps its
    // text, unlike in dataSetChanged().
    if (cellEditor() && (!dataSet || m_editIndex.row() != dataSet->currentRow()))
        hideEditor();
    syncCurrent();
}

void TDBGrid::editingChanged()
{
    verticalHeader()->viewport()->update();
}

void TDBGrid::recordChanged(TField* field)
{
    TDataSet* dataSet = activeDataSet();
    if (!dataSet)
        return;
    m_model->rowChanged(dataSet->currentRow());
    if (cellEditor()) {
        const int column = m_editIndex.column();
        // A null field stands for the whole record. The field a column shows and the one it edits
        // can differ, so a change of either reloads the editor.
        if (!field || field == m_model->field(column) || field == m_model->editField(column))
            reloadEditor();
    }
    verticalHeader()->viewport()->update();
}

void TDBGrid::rowInserted(int row)
{
    m_model->rowInserted(row);
}

void TDBGrid::rowRemoved(int row)
{
    m_model->rowRemoved(row);
}

void TDBGrid::rowChanged(int row)
{
    m_model->rowChanged(row);
}

TDataSet* TDBGrid::activeDataSet() const
{
    return m_link->active() ? m_link->dataSet() : nullptr;
}

DBGridDelegate* TDBGrid::delegateFor(int column) const
{
    auto* delegate = qobject_cast<DBGridDelegate*>(itemDelegateForColumn(column));
    // Plain columns have no delegate of their own, as applyColumnLayout() gives them nullptr, and
    // fall back to the text delegate.
    return delegate ? delegate : m_textDelegate;
}

bool TDBGrid::showEditor()
{
    if (cellEditor())
        return true;
    const QModelIndex index = currentIndex();
    if (!index.isValid() || !m_options.contains(TDBGridOption::dgEditing)
        || !(m_model->flags(index) & Qt::ItemIsEditable))
        return false;
    m_editorModified = false;
    setState(QAbstractItemView::NoState); // an editor dropped with its row may have left the state
    // AllEditTriggers forces the editor open although the view's own triggers are switched off.
    if (!edit(index, QAbstractItemView::AllEditTriggers, nullptr))
        return false;
    m_editor = indexWidget(index);
    m_editIndex = index;
    if (!m_editor)
        return false;
    delegateFor(index.column())->selectAll(m_editor);
    return true;
}

void TDBGrid::hideEditor()
{
    // The widget is fetched first, since cellEditor() needs the fields cleared next. They are
    // cleared before closeEditor(), which can move the focus, so that code called from there
    // already finds no open editor.
    QWidget* editor = cellEditor();
    m_editor = nullptr;
    m_editIndex = QPersistentModelIndex();
    m_editorModified = false;
    if (editor)
        closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TDBGrid::writeEditorText()
{
    QWidget* editor = cellEditor();
    // Untouched text is not written, so just opening an editor does not change the field. The flag
    // is not reset here: when the change is reported back through recordChanged(), reloadEditor()
    // clears it.
    if (!editor || !m_editorModified)
        return;
    delegateFor(m_editIndex.column())->setModelData(editor, m_model, m_editIndex);
}

void TDBGrid::reloadEditor()
{
    QWidget* editor = cellEditor();
    if (!editor)
        return;
    m_editorModified = false;
    delegateFor(m_editIndex.column())->setEditorData(editor, m_editIndex);
}

bool TDBGrid::canEditModify()
{
    if (!activeDataSet() || !m_options.contains(TDBGridOption::dgEditing))
        return false;
    // The field is checked before edit() is called, so a key typed in a read-only column does not
    // put the row into edit mode.
    const TField* target = m_model->editField(cellEditor() ? m_editIndex.column() : m_column);
    if (!target || !target->canModify())
        return false;
    return m_link->edit();
}

void TDBGrid::setCurrentColumn(int column)
{
    // Staying in the same column leaves an open editor alone. Otherwise the editor is closed
    // without writing, so callers that want its text kept call writeEditorText() first.
    if (column == m_column)
        return;
    hideEditor();
    m_column = column;
    syncCurrent();
}

bool TDBGrid::isTabStop(int column) const
{
    const TField* field = m_model->field(column);
    // Columns bound to no field and calculated fields are passed over.
    return field && field->FieldKind != TFieldKind::fkCalculated;
}

void TDBGrid::syncCurrent()
{
    const TDataSet* dataSet = activeDataSet();
    // A row of -1 stands for no active dataset and fails the range check below, which clears the
    // selection.
    const int row = dataSet ? dataSet->currentRow() : -1;
    if (row >= 0 && row < m_model->rowCount() && m_column < m_model->columnCount()) {
        const QModelIndex index = m_model->index(row, m_column);
        // The selection is set only when it differs, which spares needless currentChanged() calls;
        // a cell that is current but no longer selected is selected again.
        if (index != currentIndex() || !selectionModel()->isSelected(index))
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    } else if (currentIndex().isValid()) {
        selectionModel()->clear();
    }
    verticalHeader()->viewport()->update();
}

void TDBGrid::guarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (...) {
        // The focus goes back to the editor before the box opens, so the user returns to the
        // rejected text when it closes. showCurrent() rethrows the exception and so has to be
        // called inside this catch block.
        if (QWidget* editor = cellEditor())
            editor->setFocus();
        ErrorDisplay::showCurrent();
    }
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
        hideEditor();
    applyRowHeight();
    applyColumnLayout();
    viewport()->update();
}

void TDBGrid::columnsBound()
{
    // An unchanged layout keeps its widths and delegates, and only the current cell is brought
    // into line.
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
        // A lookup field takes precedence over a pick list stored for the same column. Columns
        // beyond the stored ones get nullptr and so the text delegate.
        if (field && field->FieldKind == TFieldKind::fkLookup)
            delegate = m_lookupDelegate;
        else if (static_cast<size_t>(column) < m_pickListDelegates.size())
            delegate = m_pickListDelegates[static_cast<size_t>(column)];
        if (itemDelegateForColumn(column) != delegate)
            setItemDelegateForColumn(column, delegate);
    }
    // resizeSection() emits sectionResized, which ends in columnResized(). Without this flag the
    // default widths set here would be stored as if the user had chosen them, and would no longer
    // follow the font or the title.
    m_applyingLayout = true;
    for (int column = 0; column < count; ++column) {
        const int stored = m_model->column(column).Width;
        horizontalHeader()->resizeSection(column, stored > 0 ? stored : defaultColumnWidth(column));
    }
    m_applyingLayout = false;
    m_columnLayout.laidOut(*m_model);
    // The current column may lie beyond a shorter column list, so it goes back to the first one
    // before syncCurrent() uses it.
    if (m_column >= count)
        m_column = 0;
    syncCurrent();
}

void TDBGrid::applyRowHeight()
{
    const int lines = m_options.contains(TDBGridOption::dgRowLines) ? 1 : 0;
    // The header's minimum is lowered first, so that it does not hold rows taller than the font
    // asks for. A font 16 pixels high gives rows of 20 with row lines and 19 without.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 3 + lines);
}

int TDBGrid::defaultColumnWidth(int column) const
{
    const QFontMetrics metrics(font());
    const TField* field = m_model->field(column);
    // A display width of 10 with digits 7 pixels wide gives 74. If titles are shown and the title
    // takes 90 pixels, the column becomes 94 wide, so the title fits.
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
        // A new row that was never touched, in the dataset or in the editor, is cancelled when the
        // focus leaves. Otherwise the editor's text is written into the field, but the row is not
        // posted here.
        if (m_options.contains(TDBGridOption::dgCancelOnExit)
            && dataSet->state() == TDataSetState::dsInsert && !dataSet->modified()
            && !editorModified())
            dataSet->cancel();
        else
            writeEditorText();
    } catch (...) {
        // The focus has already moved on, so it is brought back to the editor, or to the grid if
        // no editor is open, before the error is shown.
        if (QWidget* editor = cellEditor())
            editor->setFocus();
        else
            setFocus();
        ErrorDisplay::showCurrent();
    }
}

void TDBGrid::focusNeighbour(bool next)
{
    const auto takesTab = [this](const QWidget* widget) {
        return !holds(widget) && widget->window() == window()
               && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled()
               && widget->isVisibleTo(window());
    };
    // The focus chain is a ring, so the walk ends when it is back at the grid; if no other control
    // takes Tab, the focus stays where it is.
    for (QWidget* widget = next ? nextInFocusChain() : previousInFocusChain(); widget != this;
         widget = next ? widget->nextInFocusChain() : widget->previousInFocusChain()) {
        if (takesTab(widget)) {
            widget->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

bool TDBGrid::holds(const QWidget* widget) const
{
    // Walks up the parents, so the grid itself, its headers and a cell editor with its inner
    // widgets all count as held. A null widget gives false.
    for (const QObject* object = widget; object; object = object->parent())
        if (object == this)
            return true;
    return false;
}
