#pragma once
// The data grid's link to its data source: passes each dataset notification on to the grid.

#include "TDataSource.h"

class TDBGrid;

class DBGridLink : public TDataLink {
public:
    explicit DBGridLink(TDBGrid& grid) : m_grid(grid) {}

protected:
    void activeChanged() override;
    void editingChanged() override;
    void dataSetChanged() override;
    void dataSetScrolled() override;
    void recordChanged(TField* field) override;
    void layoutChanged() override;
    // Writes text still open in the cell editor into the row; throws when the field refuses it.
    void updateData() override;
    void rowInserted(int row) override;
    void rowRemoved(int row) override;
    void rowChanged(int row) override;

private:
    TDBGrid& m_grid;
};
