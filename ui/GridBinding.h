#pragma once
// What the windows' lists share: a grid with its stored columns and options and the navigator
// that works on it, both showing one data source of the data module. The data source is named
// ("DataModule2.Tarvelo_DS") and bound once the data module has been made, which may be after
// the window.

#include "TDBGrid.h"
#include "TDBNavigator.h"

#include <QString>
#include <QStringList>
#include <vector>

// The navigator buttons of every list: moving, a new row, deleting and saving.
inline constexpr TButtonSet kListNavigatorButtons = {
    TNavigateBtn::nbFirst,  TNavigateBtn::nbPrior,  TNavigateBtn::nbNext, TNavigateBtn::nbLast,
    TNavigateBtn::nbInsert, TNavigateBtn::nbDelete, TNavigateBtn::nbPost};

// Every grid option but the row indicator.
inline constexpr TDBGridOptions kGridOptionsWithoutIndicator = {
    TDBGridOption::dgEditing,       TDBGridOption::dgTitles,      TDBGridOption::dgColumnResize,
    TDBGridOption::dgColLines,      TDBGridOption::dgRowLines,    TDBGridOption::dgTabs,
    TDBGridOption::dgConfirmDelete, TDBGridOption::dgCancelOnExit};

// One stored column of a grid: the field it shows, its title's alignment, its width in pixels
// (0: from the field's display width) and the entries of its pick list.
struct GridColumn {
    const char* fieldName;
    TAlignment titleAlignment;
    int width = 0;
    QStringList pickList = {};
};

// Gives the grid its options and columns and the navigator the buttons of every list, then binds
// the grid and then the navigator to `dataSource` as soon as it exists.
void bindGridAndNavigator(TDBGrid& grid, TDBNavigator& navigator, const QString& dataSource,
                          TDBGridOptions options, const std::vector<GridColumn>& columns);
