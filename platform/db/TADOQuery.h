#pragma once
// A query over the SQLite database: its SQL lines are executed on the connection and the whole
// result is fetched into memory; saves and deletes go to the engine one row at a time.

#include "TDataSet.h"
#include "TStrings.h"

#include <QVariantMap>

class TADOConnection;

enum class TCursorType { ctUnspecified, ctOpenForwardOnly, ctKeyset, ctDynamic, ctStatic };

class TADOQuery : public TDataSet {
public:
    TADOQuery();

    TADOConnection* Connection = nullptr;
    TCursorType CursorType = TCursorType::ctStatic;
    // The statement's lines; any change closes the query.
    TStrings SQL;

    // Value for a named parameter of the statement (":name"); kept until changed.
    void setParameter(const QString& name, const QVariant& value);

protected:
    bool openCursor(ResultSet& result) override;
    void writeInsert(RowValues& row) override;
    void writeUpdate(const RowValues& original, const RowValues& current) override;
    void writeDelete(const RowValues& original) override;

private:
    QVariantMap m_parameters;
};
