#pragma once
// What the engine hands back for a statement: the columns described, then the rows.

#include "FieldType.h"

#include <QString>
#include <QVariant>
#include <vector>

struct ColumnInfo {
    QString name; // the result column's name
    QString declaredType; // as the schema declares it, e.g. "VARCHAR(255)"
    TFieldType type = TFieldType::ftUnknown;
    int size = 0; // characters, for text types; 0 otherwise
    QString baseTable; // empty for an expression
    QString baseColumn;
    bool primaryKey = false;
    bool autoIncrement = false;
    bool updatable = false; // a plain column of a table
};

// Null is an invalid QVariant; integers are qint64, text QString, reals double.
using RowValues = std::vector<QVariant>;

// Whether two values are the same: both empty, or equal.
inline bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a == b;
}

struct ResultSet {
    std::vector<ColumnInfo> columns;
    std::vector<RowValues> rows;
};
