/*
 * Tracks one open cell editor by its widget, a persistent index and a modified flag, and moves
 * values between it and the model through the column's delegate. open() sets this state and
 * close() clears it; the steps between ask widget() first and do nothing when it returns null.
 */
#include "DBGridCellEditor.h"

#include "DBGridDelegate.h"
#include "DBGridModel.h"
#include "ErrorDisplay.h"
#include "TDBGrid.h"
#include "TDataSet.h"
#include "TDataSource.h"
#include "TField.h"

DBGridCellEditor::DBGridCellEditor(TDBGrid& grid, DBGridModel& model, TDataLink& link,
                                   EditorWidgets widgets)
    : m_grid(grid), m_model(model), m_link(link), m_widgets(std::move(widgets))
{}

TDataSet* DBGridCellEditor::dataSet() const
{
    return m_link.active() ? m_link.dataSet() : nullptr;
}

DBGridDelegate* DBGridCellEditor::delegateFor(int column) const
{
    // A column without a DBGridDelegate of its own falls back to the grid-wide one.
    auto* delegate = qobject_cast<DBGridDelegate*>(m_grid.itemDelegateForColumn(column));
    return delegate ? delegate : qobject_cast<DBGridDelegate*>(m_grid.itemDelegate());
}

QWidget* DBGridCellEditor::widget() const
{
    if (!m_editor || !m_index.isValid())
        return nullptr;
    // The view can drop or replace an editor by itself, so the remembered widget counts only while
    // the view still holds it in that cell.
    return m_grid.indexWidget(m_index) == m_editor ? m_editor.data() : nullptr;
}

bool DBGridCellEditor::open()
{
    if (widget())
        return true;
    const QModelIndex index = m_grid.currentIndex();
    if (!index.isValid() || !m_grid.options().contains(TDBGridOption::dgEditing)
        || !(m_model.flags(index) & Qt::ItemIsEditable))
        return false;
    m_modified = false;
    QWidget* editor = m_widgets.open(index);
    if (!editor)
        return false;
    m_editor = editor;
    m_index = index;
    delegateFor(index.column())->selectAll(editor);
    return true;
}

void DBGridCellEditor::close()
{
    // Read before the fields are cleared, as widget() depends on them. They are cleared before the
    // view closes the editor, so code that runs during the closing finds none open.
    QWidget* editor = widget();
    m_editor = nullptr;
    m_index = QPersistentModelIndex();
    m_modified = false;
    if (editor)
        m_widgets.close(editor);
}

void DBGridCellEditor::commit()
{
    QWidget* editor = widget();
    if (!editor || !m_modified)
        return;
    delegateFor(m_index.column())->setModelData(editor, &m_model, m_index);
}

void DBGridCellEditor::reload()
{
    QWidget* editor = widget();
    if (!editor)
        return;
    m_modified = false;
    delegateFor(m_index.column())->setEditorData(editor, m_index);
}

bool DBGridCellEditor::canModify()
{
    if (!dataSet() || !m_grid.options().contains(TDBGridOption::dgEditing))
        return false;
    const TField* target = m_model.editField(widget() ? m_index.column() : m_grid.currentColumn());
    if (!target || !target->canModify())
        return false;
    // Comes last because it can change the row's state: a read-only field must not put the row
    // into edit mode.
    return m_link.edit();
}

void DBGridCellEditor::guarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (...) {
        // Asked anew because the action may have closed the editor before it threw.
        if (QWidget* editor = widget())
            editor->setFocus();
        // Has to stay inside the catch block, where the exception is still the current one.
        ErrorDisplay::showCurrent();
    }
}
