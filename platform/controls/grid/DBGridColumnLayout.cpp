/*
 * Keeps a snapshot of the columns as last laid out, taken by laidOut(), and needed() compares the
 * model's present columns with it.
 */
#include "DBGridColumnLayout.h"

#include "DBGridModel.h"

bool DBGridColumnLayout::needed(const DBGridModel& model, bool dataSetActive) const
{
    if (!m_columns)
        return true;
    const std::vector<Column> now = columnsOf(model);
    // With an inactive dataset only count, names and stored widths are compared below. Losing the
    // field data on closing thus asks for no new layout, while a stored width changed from 80 to
    // 100 does.
    if (dataSetActive)
        return now != *m_columns;
    const std::vector<Column>& last = *m_columns;
    if (now.size() != last.size())
        return true;
    for (size_t i = 0; i < now.size(); ++i)
        if (now[i].name != last[i].name || now[i].storedWidth != last[i].storedWidth)
            return true;
    return false;
}

void DBGridColumnLayout::laidOut(const DBGridModel& model)
{
    m_columns = columnsOf(model);
}

std::vector<DBGridColumnLayout::Column> DBGridColumnLayout::columnsOf(const DBGridModel& model)
{
    std::vector<Column> columns;
    for (int c = 0; c < model.columnCount(); ++c) {
        Column column;
        column.name = model.column(c).FieldName;
        column.storedWidth = model.column(c).Width;
        column.title = model.title(c);
        // A column without a field keeps the defaults of Column for these values.
        if (const TField* field = model.field(c)) {
            column.bound = true;
            column.kind = field->FieldKind;
            column.displayWidth = field->displayWidth();
        }
        columns.push_back(column);
    }
    return columns;
}
