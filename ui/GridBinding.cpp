/*
 * Sets up a grid and its navigator and ties both to a data source known only by name. Options,
 * columns and buttons are set at once, while the data source is handed over in a callback given to
 * Application->bindByName().
 */
#include "GridBinding.h"

#include "TApplication.h"
#include "TDataSource.h"

namespace {

// Completes a control's data source once the data module exists.
template <class Control>
void bindDataSource(Control& control, const QString& reference)
{
    // The callback holds the control by reference, so the control must still exist when it runs. A
    // component that is not a TDataSource becomes nullptr in the cast, and that is what the
    // control is then given.
    Application->bindByName(reference, [&control](TComponent* component) {
        control.setDataSource(dynamic_cast<TDataSource*>(component));
    });
}

} // namespace

void bindGridAndNavigator(TDBGrid& grid, TDBNavigator& navigator, const QString& dataSource,
                          TDBGridOptions options, const std::vector<GridColumn>& columns)
{
    grid.setOptions(options);
    std::vector<TColumn> stored;
    for (const GridColumn& column : columns) {
        TColumn made;
        made.FieldName = QString::fromUtf8(column.fieldName);
        made.Title.Alignment = column.titleAlignment;
        made.Width = column.width;
        made.PickList = column.pickList;
        stored.push_back(std::move(made));
    }
    grid.setColumns(std::move(stored));
    bindDataSource(grid, dataSource);
    navigator.setVisibleButtons(kListNavigatorButtons);
    bindDataSource(navigator, dataSource);
}
