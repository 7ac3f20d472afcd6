/*
 * Turns dataset notifications into calls on the grid; activation and layout changes take the same
 * path as a changed dataset, so the model, an open editor and the current cell are all brought up
 * to date.
 */
#include "DBGridLink.h"

#include "TDBGrid.h"

void DBGridLink::activeChanged()
{
    m_grid.dataSetChanged();
}

void DBGridLink::editingChanged()
{
    m_grid.editingChanged();
}

void DBGridLink::dataSetChanged()
{
    m_grid.dataSetChanged();
}

void DBGridLink::dataSetScrolled()
{
    m_grid.dataSetScrolled();
}

void DBGridLink::recordChanged(TField* field)
{
    m_grid.recordChanged(field);
}

void DBGridLink::layoutChanged()
{
    m_grid.dataSetChanged();
}

void DBGridLink::updateData()
{
    m_grid.writeEditorText();
}

void DBGridLink::rowInserted(int row)
{
    m_grid.rowInserted(row);
}

void DBGridLink::rowRemoved(int row)
{
    m_grid.rowRemoved(row);
}

void DBGridLink::rowChanged(int row)
{
    m_grid.rowChanged(row);
}
