/*
 * Turns key presses into moves of the dataset, moves between columns and actions on the cell
 * editor. keyPress() takes keys from the grid and runs dispatch() under the cell editor's error
 * guard. editorKeyPress() sees the keys of an open editor first, hands the grid's share to
 * keyPress() and checks the rest before the editor may change its text. Typing in a cell closes
 * the circle: type() opens the editor and sends it the key, which then passes the same checks.
 * Column moves work on visual positions, since the header's order can differ from the model's.
 */
#include "DBGridKeys.h"

#include "DBGridCellEditor.h"
#include "DBGridDelegate.h"
#include "DBGridModel.h"
#include "Dialogs.h"
#include "SaveUndo.h"
#include "TDBGrid.h"
#include "TDataSet.h"
#include "TField.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>

namespace {

// The keypad flag is dropped so that Insert on the keypad still compares equal to a key without
// modifiers.
Qt::KeyboardModifiers modifiersOf(const QKeyEvent& event)
{
    return event.modifiers() & ~Qt::KeypadModifier;
}

// Shift is allowed, since it belongs to typing capitals; Ctrl and Alt mark a command.
bool isPrintable(const QKeyEvent& event)
{
    const QString text = event.text();
    return !text.isEmpty() && text.at(0).isPrint()
           && !(modifiersOf(event) & (Qt::ControlModifier | Qt::AltModifier));
}

} // namespace

bool DBGridKeys::keyPress(const QKeyEvent& event)
{
    // Ctrl+Tab and Ctrl+Shift+Tab leave the grid, also with its dataset closed, since Tab itself
    // moves between the columns.
    if ((event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab)
        && (modifiersOf(event) & Qt::ControlModifier)) {
        // Shift+Tab may arrive as Key_Backtab or as Key_Tab with Shift, and both count as
        // backwards.
        focusNeighbour(event.key() == Qt::Key_Tab && !(modifiersOf(event) & Qt::ShiftModifier));
        return true;
    }
    TDataSet* dataSet = m_editor.dataSet();
    if (!dataSet)
        return false; // a closed dataset: the grid ignores keys
    // If dispatch() throws, this stays true, so a key whose action failed is not passed on to the
    // parent.
    bool used = true;
    m_editor.guarded([&] { used = dispatch(event, *dataSet); });
    return used;
}

bool DBGridKeys::dispatch(const QKeyEvent& event, TDataSet& dataSet)
{
    const Qt::KeyboardModifiers modifiers = modifiersOf(event);
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    const TDBGridOptions options = m_grid.options();
    switch (event.key()) {
    case Qt::Key_Up:
        if (alt)
            return false;
        priorRow(dataSet);
        return true;
    case Qt::Key_Down:
        if (alt)
            dropDown();
        else
            nextRow(dataSet);
        return true;
    case Qt::Key_PageUp:
        // A page is as many rows as are visible: with 12 in view, Page Up asks for a move of -12.
        dataSet.moveBy(-m_grid.visibleRowCount());
        return true;
    case Qt::Key_PageDown:
        dataSet.moveBy(m_grid.visibleRowCount());
        return true;
    case Qt::Key_Home:
        if (ctrl)
            dataSet.first();
        else
            moveColumn(-1, true);
        return true;
    case Qt::Key_End:
        if (ctrl)
            dataSet.last();
        else
            moveColumn(1, true);
        return true;
    case Qt::Key_Left:
        moveColumn(-1, false);
        return true;
    case Qt::Key_Right:
        moveColumn(1, false);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (!options.contains(TDBGridOption::dgTabs))
            return false;
        tab(dataSet, event.key() == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier));
        return true;
    case Qt::Key_Insert:
        if (modifiers != Qt::NoModifier)
            return false;
        // The key counts as used even when the grid may not insert, so it does not travel on to
        // the parent.
        if (options.contains(TDBGridOption::dgEditing) && dataSet.canModify())
            dataSet.insert();
        return true;
    case Qt::Key_Delete:
        if (!ctrl)
            return false;
        deleteRow(dataSet);
        return true;
    case Qt::Key_Escape:
        escape(dataSet);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        enter();
        return true;
    case Qt::Key_F2:
        m_editor.open();
        return true;
    case Qt::Key_S:
        // S alone or with Shift leaves the switch here and is typed as a letter further down.
        if (modifiers != Qt::ControlModifier)
            break;
        // Ctrl+S saves the row in hand, with the text in the cell editor, as Post does.
        if (dataSet.editing())
            dataSet.post();
        return true;
    default:
        break;
    }
    if (event.matches(QKeySequence::Undo)) {
        if (options.contains(TDBGridOption::dgEditing) && dataSet.canModify())
            SaveUndo::undoLast(dataSet);
        return true;
    }
    if (!isPrintable(event))
        return false;
    type(event);
    return true;
}

// The order of the checks matters: grid commands go first, then editors that take no typing, then
// keys that would change the text. False lets the editor have the key.
bool DBGridKeys::editorKeyPress(const QKeyEvent& event, const DBGridDelegate& delegate)
{
    const Qt::KeyboardModifiers modifiers = modifiersOf(event);
    const bool ctrl = modifiers & Qt::ControlModifier;
    switch (event.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (modifiers & Qt::AltModifier)
            return false; // opens or closes the drop-down list
        return keyPress(event);
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return keyPress(event);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // With neither Ctrl nor dgTabs the key is left to the editor.
        return (ctrl || m_grid.options().contains(TDBGridOption::dgTabs)) && keyPress(event);
    case Qt::Key_Insert:
        // Insert with a modifier can be a clipboard shortcut, so it goes on to the text checks
        // below.
        if (modifiers == Qt::NoModifier)
            return keyPress(event);
        break;
    case Qt::Key_Delete:
    case Qt::Key_Home:
    case Qt::Key_End:
        // Without Ctrl these act inside the text; Delete is caught again below as a change.
        if (ctrl)
            return keyPress(event);
        break;
    case Qt::Key_S:
        if (modifiers == Qt::ControlModifier)
            return keyPress(event);
        break;
    default:
        break;
    }
    if (!delegate.typesText())
        return event.key() != Qt::Key_F4; // a name is chosen from the open list only

    const bool printable = isPrintable(event);
    // Cursor moves and copying are not in this list, so they do not put the row into edit mode.
    const bool changesText =
        printable || event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete
        || event.matches(QKeySequence::Paste) || event.matches(QKeySequence::Cut)
        || event.matches(QKeySequence::Undo) || event.matches(QKeySequence::Redo);
    if (!changesText)
        return false;
    if (printable) {
        const TField* field = m_editor.model().editField(m_editor.index().column());
        const QString text = event.text();
        // A key can deliver several characters at once; one unfit character refuses them all.
        if (field && !std::all_of(text.begin(), text.end(), [&](QChar c) {
                return DBGridDelegate::isValidChar(field, c);
            })) {
            Dialogs::current().beep();
            return true;
        }
    }
    // canModify() has to run before the editor handles the key, because starting the edit shows
    // the field's value again and would wipe a character already inserted. If it throws, the flag
    // stays false and the key is swallowed.
    bool allowed = false;
    m_editor.guarded([&] { allowed = m_editor.canModify(); });
    return !allowed;
}

// Both flags are needed: text still in the cell editor has not reached the dataset yet.
bool DBGridKeys::untouchedNewRow(const TDataSet& dataSet) const
{
    return dataSet.state() == TDataSetState::dsInsert && !dataSet.modified()
           && !m_editor.modified();
}

void DBGridKeys::nextRow(TDataSet& dataSet)
{
    // With 5 records, a new row at index 4 is the last one and stays, while one at index 2 is
    // cancelled.
    if (untouchedNewRow(dataSet)) {
        // An untouched new row at the end stays; one inside the list is dropped.
        if (dataSet.currentRow() < dataSet.recordCount() - 1)
            dataSet.cancel();
        return;
    }
    // A move of 0 rows is taken as the end of the dataset, where an editable grid starts a new
    // row.
    if (dataSet.moveBy(1) == 0 && m_grid.options().contains(TDBGridOption::dgEditing)
        && dataSet.canModify())
        dataSet.append();
}

void DBGridKeys::priorRow(TDataSet& dataSet)
{
    // Dropping an untouched new row at the end already lands on the row above it.
    if (untouchedNewRow(dataSet) && dataSet.currentRow() == dataSet.recordCount() - 1)
        dataSet.cancel();
    else
        dataSet.moveBy(-1);
}

void DBGridKeys::tab(TDataSet& dataSet, bool forward)
{
    // The text must be in its row before nextRow() or priorRow() can leave that row.
    m_editor.commit();
    const QHeaderView* header = m_grid.horizontalHeader();
    const int count = m_editor.model().columnCount();
    if (count == 0)
        return;
    const int original = header->visualIndex(m_grid.currentColumn());
    int visual = original;
    for (;;) {
        // Passing an edge changes the row at once and goes on from the opposite edge. With 3
        // columns, Tab from visual 2 reaches 3, moves down a row and tries 0; if that column is no
        // tab stop, 1 is next.
        visual += forward ? 1 : -1;
        if (visual >= count) {
            nextRow(dataSet);
            visual = 0;
        } else if (visual < 0) {
            priorRow(dataSet);
            visual = count - 1;
        }
        // A full round ends the search, so it stops even if no column is a tab stop. In a grid of
        // one column the row moves and the column stays.
        if (visual == original)
            return;
        const int column = header->logicalIndex(visual);
        if (isTabStop(column)) {
            m_grid.setCurrentColumn(column);
            return;
        }
    }
}

bool DBGridKeys::isTabStop(int column) const
{
    // A calculated column is passed over, and so is one without a field.
    const TField* field = m_editor.model().field(column);
    return field && field->FieldKind != TFieldKind::fkCalculated;
}

void DBGridKeys::focusNeighbour(bool next)
{
    // Widgets inside the grid are ruled out, or the focus could land on the grid's own editor.
    const auto takesTab = [this](const QWidget* widget) {
        return !m_grid.holds(widget) && widget->window() == m_grid.window()
               && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled()
               && widget->isVisibleTo(m_grid.window());
    };
    // Qt's focus chain is a ring, so the walk ends at the grid when no other control qualifies,
    // and the focus then stays put.
    for (QWidget* widget = next ? m_grid.nextInFocusChain() : m_grid.previousInFocusChain();
         widget != &m_grid;
         widget = next ? widget->nextInFocusChain() : widget->previousInFocusChain()) {
        if (takesTab(widget)) {
            widget->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

void DBGridKeys::moveColumn(int visualStep, bool toEnd)
{
    const int count = m_editor.model().columnCount();
    if (count == 0)
        return;
    m_editor.commit();
    const QHeaderView* header = m_grid.horizontalHeader();
    const int visual = header->visualIndex(m_grid.currentColumn());
    // Single steps stop at the edges instead of wrapping as tab() does: with 4 columns, a step
    // right from visual 3 gives 4, clamped to 3. For toEnd only the sign of the step counts.
    const int target =
        toEnd ? (visualStep < 0 ? 0 : count - 1) : std::clamp(visual + visualStep, 0, count - 1);
    m_grid.setCurrentColumn(header->logicalIndex(target));
}

void DBGridKeys::escape(TDataSet& dataSet)
{
    // Changed editor text is only reverted; otherwise the row's edit or new row is cancelled.
    const bool revertText = m_editor.modified();
    // The flag is read before this call because it describes the editor being closed.
    m_editor.close();
    if (!revertText)
        dataSet.cancel();
}

void DBGridKeys::enter()
{
    // The same key opens and closes the editor; closing by Enter keeps the text, unlike escape().
    if (m_editor.widget()) {
        m_editor.commit();
        m_editor.close();
    } else {
        m_editor.open();
    }
}

void DBGridKeys::deleteRow(TDataSet& dataSet)
{
    // Tested before the question, so the user is not asked about a delete that can't happen.
    if (dataSet.isEmpty() || !dataSet.canModify())
        return;
    if (m_grid.options().contains(TDBGridOption::dgConfirmDelete)
        && !Dialogs::current().confirm(QStringLiteral("Confirm"), QStringLiteral("Delete record?")))
        return;
    // The editor is closed before its row disappears, but only once the user has agreed.
    m_editor.close();
    dataSet.Delete(); // a new row not yet posted is only dropped
}

void DBGridKeys::dropDown()
{
    const DBGridDelegate* delegate = m_editor.delegateFor(m_grid.currentColumn());
    // The editor is opened only for a column with a list, and its widget is fetched after opening
    // has succeeded.
    if (delegate && delegate->hasDropDown() && m_editor.open())
        delegate->showDropDown(m_editor.widget());
}

void DBGridKeys::type(const QKeyEvent& event)
{
    const DBGridDelegate* delegate = m_editor.delegateFor(m_grid.currentColumn());
    if (!delegate || !delegate->typesText() || !m_editor.open())
        return;
    QWidget* editor = m_editor.widget();
    // A copy is sent as if pressed in the editor, so it passes editorKeyPress(), which checks the
    // character and starts the row's edit.
    QKeyEvent typed(QEvent::KeyPress, event.key(), event.modifiers(), event.text());
    QCoreApplication::sendEvent(editor->focusProxy() ? editor->focusProxy() : editor, &typed);
}
