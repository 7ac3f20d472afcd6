#pragma once
// Names of tables and columns written into SQL text, as both engines read them.

#include <QString>

namespace SqlName {

// An identifier quoted for SQL text: "name", inner quotes doubled.
QString quoted(const QString& identifier);

} // namespace SqlName
