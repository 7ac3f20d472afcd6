#pragma once
// The data grid's keyboard: arrows, pages, Tab, Ctrl+Tab, Insert, Ctrl+Delete, Esc, Enter, F2,
// Ctrl+S, Ctrl+Z (undoes the dataset's last save; in the cell editor it stays the editor's own
// undo) and typing.
// Row keys move the dataset (which first posts a changed row or drops an untouched new one);
// column keys first write the cell editor's text into the row.

class DBGridCellEditor;
class DBGridDelegate;
class QKeyEvent;
class TDBGrid;
class TDataSet;

class DBGridKeys {
public:
    // The grid and its cell editor must outlive the key handling.
    DBGridKeys(TDBGrid& grid, DBGridCellEditor& editor) : m_grid(grid), m_editor(editor) {}

    // A key pressed in the grid; false when the grid does not use it (it then goes on to the
    // grid's parent, and Tab to the next control). An error is shown, not thrown.
    bool keyPress(const QKeyEvent& event);
    // A key pressed in the cell editor; true when the editor must not see it: the grid used it,
    // or it was refused (with a beep for a character that the field does not take).
    bool editorKeyPress(const QKeyEvent& event, const DBGridDelegate& delegate);

private:
    bool dispatch(const QKeyEvent& event, TDataSet& dataSet);
    bool untouchedNewRow(const TDataSet& dataSet) const;
    void nextRow(TDataSet& dataSet);
    void priorRow(TDataSet& dataSet);
    void tab(TDataSet& dataSet, bool forward);
    bool isTabStop(int column) const;
    // Gives the focus to the next (or previous) control of the window that Tab would reach,
    // passing over the grid's own editor; the focus leaving writes the editor's text as usual.
    void focusNeighbour(bool next);
    void moveColumn(int visualStep, bool toEnd);
    void escape(TDataSet& dataSet);
    void enter();
    void deleteRow(TDataSet& dataSet);
    void dropDown();
    void type(const QKeyEvent& event);

    TDBGrid& m_grid;
    DBGridCellEditor& m_editor;
};
