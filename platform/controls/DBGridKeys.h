#pragma once
// The data grid's keyboard: arrows, pages, Tab, Ctrl+Tab, Insert, Ctrl+Delete, Esc, Enter, F2
// and typing.
// Row keys move the dataset (which first posts a changed row or drops an untouched new one);
// column keys first write the cell editor's text into the row.

class DBGridDelegate;
class QKeyEvent;
class TDBGrid;
class TDataSet;

class DBGridKeys {
public:
    explicit DBGridKeys(TDBGrid& grid) : m_grid(grid) {}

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
    void moveColumn(int visualStep, bool toEnd);
    void escape(TDataSet& dataSet);
    void enter();
    void deleteRow(TDataSet& dataSet);
    void dropDown();
    void type(const QKeyEvent& event);

    TDBGrid& m_grid;
};
