#pragma once
// The data grid's cell editor: which cell is being edited, the editor widget open in it and
// whether the user has changed its text, with the steps of an edit (open, write the text into
// the row, show the field's value again, close). The grid owns it; the keys and the delegates
// edit through it.

#include <QPersistentModelIndex>
#include <QPointer>
#include <functional>

class DBGridDelegate;
class DBGridModel;
class QWidget;
class TDBGrid;
class TDataLink;
class TDataSet;

class DBGridCellEditor {
public:
    // Opening and closing an editor widget in a cell, which the view keeps to itself.
    struct EditorWidgets {
        // Opens the delegate's editor at the index; nullptr when the view opens none.
        std::function<QWidget*(const QModelIndex& index)> open;
        std::function<void(QWidget* editor)> close;
    };

    // The grid, its model and its link must outlive the cell editor.
    DBGridCellEditor(TDBGrid& grid, DBGridModel& model, TDataLink& link, EditorWidgets widgets);

    // The dataset whose current row is edited; nullptr while it is closed.
    TDataSet* dataSet() const;
    DBGridModel& model() const { return m_model; }
    // The delegate that edits a column.
    DBGridDelegate* delegateFor(int column) const;

    // The editor open in the current cell, or nullptr.
    QWidget* widget() const;
    // The cell the editor is open in.
    QModelIndex index() const { return m_index; }
    // Whether the user has changed the open editor's text since it was opened or reloaded.
    bool modified() const { return m_modified && widget(); }
    void setModified() { m_modified = true; }

    // Opens the editor in the current cell with its text selected; false when the cell cannot
    // be edited.
    bool open();
    // Closes the editor, dropping any change of its text.
    void close();
    // Writes modified editor text into the current row; throws the field's error and then
    // keeps the editor and its text.
    void commit();
    // Shows the field's value again in the editor, dropping any change of its text.
    void reload();
    // Whether the edited cell's field may be changed now: puts the row into edit mode through
    // the data source (AutoEdit). May throw the dataset's error.
    bool canModify();
    // Runs a user action: an error is shown and the editor, if still open, keeps the focus.
    void guarded(const std::function<void()>& action);

private:
    TDBGrid& m_grid;
    DBGridModel& m_model;
    TDataLink& m_link;
    EditorWidgets m_widgets;
    QPointer<QWidget> m_editor;
    QPersistentModelIndex m_index;
    bool m_modified = false;
};
