#pragma once
// A data grid: a table view over a model that mirrors the dataset of a data source. The view's
// current row is always the dataset's current row; keys and clicks that change the row move the
// dataset, and a cell is edited in place, its text written into the current row's field when the
// cell is left or the row is posted.
//
// The grid's parts: DBGridModel (the rows), DBGridLink (dataset notifications), DBGridKeys (the
// keyboard), the delegates (cell editors and drawing) and DBGridIndicator (the row marks).
// Errors of the grid's own actions are shown through ErrorDisplay; none leaves an event handler.

#include "DBGridColumnLayout.h"
#include "TComponent.h"
#include "TDBGridColumn.h"
#include "TSet.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>
#include <functional>
#include <memory>
#include <vector>

class DBGridDelegate;
class DBGridKeys;
class DBGridLink;
class DBGridModel;
class TDataSet;
class TDataSource;

enum class TDBGridOption {
    dgEditing,
    dgTitles,
    dgIndicator,
    dgColumnResize,
    dgColLines,
    dgRowLines,
    dgTabs,
    dgConfirmDelete,
    dgCancelOnExit,
};
using TDBGridOptions = TSet<TDBGridOption>;

class TDBGrid : public QTableView, public TComponent {
    Q_OBJECT
public:
    // Every option.
    static const TDBGridOptions DefaultOptions;
    static constexpr int IndicatorWidth = 11;

    explicit TDBGrid(QWidget* parent = nullptr);
    ~TDBGrid() override;

    // The data source is not owned; it may be set at any time, also after the grid is shown.
    TDataSource* dataSource() const;
    void setDataSource(TDataSource* source);
    TDBGridOptions options() const { return m_options; }
    void setOptions(TDBGridOptions options);
    // The stored columns; without any the grid shows one column per field of the dataset.
    const std::vector<TColumn>& columns() const;
    void setColumns(std::vector<TColumn> columns);

    // The editor open in the current cell, or nullptr.
    QWidget* cellEditor() const;
    // The number of whole rows the grid has room for: the step of Page Up and Page Down.
    int visibleRowCount() const;

    enum class RowMark { none, current, editing, inserting };
    // The mark the indicator column shows at a row.
    RowMark rowMark(int row) const;
    // A click on a cell: moves the dataset to the row and the current cell to the column; a
    // click on the current cell opens its editor.
    void goToCell(int row, int column);
    // A click on the indicator column: moves the dataset to the row.
    void goToRow(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyboardSearch(const QString&) override {}
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // The current cell moves only with the dataset and through the grid's own keys.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void changeEvent(QEvent* event) override;

private:
    friend class DBGridLink;
    friend class DBGridKeys;
    friend class DBGridDelegate;

    // From the link.
    void dataSetChanged();
    void dataSetScrolled();
    void editingChanged();
    void recordChanged(TField* field);
    void rowInserted(int row);
    void rowRemoved(int row);
    // Stored values of a row changed under it: the row is drawn again, an open editor keeps its
    // text.
    void rowChanged(int row);

    // The cell editor.
    TDataSet* activeDataSet() const;
    DBGridDelegate* delegateFor(int column) const;
    bool showEditor();
    void hideEditor();
    // Writes modified editor text into the current row; throws the field's error and then
    // keeps the editor and its text.
    void writeEditorText();
    // Shows the field's value again in the editor, dropping any change of its text.
    void reloadEditor();
    // Whether the current cell's field may be changed now: puts the row into edit mode through
    // the data source (AutoEdit). May throw the dataset's error.
    bool canEditModify();
    void setEditorModified() { m_editorModified = true; }
    bool editorModified() const { return m_editorModified && cellEditor(); }
    QModelIndex editorIndex() const { return m_editIndex; }

    // The current cell.
    int currentColumn() const { return m_column; }
    void setCurrentColumn(int column);
    bool isTabStop(int column) const;
    // Gives the focus to the next (or previous) control of the window that Tab would reach,
    // passing over the grid's own editor; the focus leaving writes the editor's text as usual.
    void focusNeighbour(bool next);
    void syncCurrent();
    // Moves the dataset to a row of the grid, which an untouched new row above it leaves.
    void moveToRow(TDataSet& dataSet, int row);
    // Runs a user action: an error is shown and the editor, if still open, keeps the focus.
    void guarded(const std::function<void()>& action);

    void applyOptions();
    // The model bound its columns anew: lays them out again only when that changes their layout.
    void columnsBound();
    void applyColumnLayout();
    void applyRowHeight();
    int defaultColumnWidth(int column) const;
    void columnResized(int column, int newSize);
    void focusChanged(QWidget* old, QWidget* now);
    bool holds(const QWidget* widget) const;

    std::unique_ptr<DBGridLink> m_link;
    std::unique_ptr<DBGridKeys> m_keys;
    DBGridModel* m_model;
    DBGridDelegate* m_textDelegate;
    DBGridDelegate* m_lookupDelegate;
    std::vector<DBGridDelegate*> m_pickListDelegates; // by stored column; nullptr without a list
    TDBGridOptions m_options = DefaultOptions;
    int m_column = 0;
    QPointer<QWidget> m_editor;
    QPersistentModelIndex m_editIndex;
    bool m_editorModified = false;
    bool m_applyingLayout = false;
    DBGridColumnLayout m_columnLayout;
};
