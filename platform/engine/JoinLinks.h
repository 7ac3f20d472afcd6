#pragma once
// The links that a statement's joins make between its tables: "JOIN B ON A.x = B.y" says that a
// row of A belongs with the row of B whose y equals its x. Read from the statement's own text, so
// a joined table's row is found the same way whatever the database file declares.

#include <QString>
#include <vector>

struct JoinLink {
    QString leftTable;
    QString leftColumn;
    QString rightTable;
    QString rightColumn;
};

namespace JoinLinks {

// Each "JOIN table [[AS] alias] ON a.x = b.y" of the text, aliases replaced by their tables.
std::vector<JoinLink> parse(const QString& sql);

} // namespace JoinLinks
