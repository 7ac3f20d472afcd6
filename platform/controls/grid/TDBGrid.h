#pragma once
// A data grid: a table view over a model that mirrors the dataset of a data source. The view's
// current row is always the dataset's current row; keys and clicks that change the row move the
// dataset, and a cell is edited in place, its text written into the current row's field when the
// cell is left or the row is posted.
//
// The grid's parts: DBGridModel (the rows), its link (dataset notifications), DBGridCellEditor
// (the edit of the current cell), DBGridKeys (the keyboard), the delegates (editor widgets and
// drawing) and DBGridIndicator (the row marks).
// Errors of the grid's own actions are shown through ErrorDisplay; none leaves an event handler.

#include "DBGridColumnLayout.h"
#include "TComponent.h"
#include "TDBGridColumn.h"
#include "TSet.h"

#include <QTableView>
#include <memory>
#include <vector>

class DBGridCellEditor;
class DBGridDelegate;
class DBGridKeys;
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
    // The column of the current cell. Setting it closes the cell editor; its text must have been
    // written into the row before.
    int currentColumn() const { return m_column; }
    void setCurrentColumn(int column);
    // Whether a widget is the grid or a part of it (the cell editor, its list).
    bool holds(const QWidget* widget) const;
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
    class Link;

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

    TDataSet* activeDataSet() const;
    // Opens the delegate's editor widget in a cell for the cell editor; nullptr when none opens.
    QWidget* openEditorWidget(const QModelIndex& index);
    void syncCurrent();
    // Moves the dataset to a row of the grid, which an untouched new row above it leaves.
    void moveToRow(TDataSet& dataSet, int row);

    void applyOptions();
    // The model bound its columns anew: lays them out again only when that changes their layout.
    void columnsBound();
    void applyColumnLayout();
    void applyRowHeight();
    int defaultColumnWidth(int column) const;
    void columnResized(int column, int newSize);
    void focusChanged(QWidget* old, QWidget* now);

    std::unique_ptr<Link> m_link;
    DBGridModel* m_model;
    std::unique_ptr<DBGridCellEditor> m_cellEditor;
    std::unique_ptr<DBGridKeys> m_keys;
    DBGridDelegate* m_lookupDelegate;
    std::vector<DBGridDelegate*> m_pickListDelegates; // by stored column; nullptr without a list
    TDBGridOptions m_options = DefaultOptions;
    int m_column = 0;
    bool m_applyingLayout = false;
    DBGridColumnLayout m_columnLayout;
};
