#pragma once
// Simple Unicode case folding on the server, the folding that the embedded engine's LIKE applies
// (QString::toCaseFolded), so that a search finds the same rows on both engines. Made of the
// server's built-in functions alone, so that it works on any database, also one made by an
// older version of the program.

#include <QString>

namespace PostgresCaseFold {

// An SQL expression of type text: the value of the SQL expression `operand` folded. `operand`
// stands in it more than once; a NULL value gives NULL.
QString expression(const QString& operand);

} // namespace PostgresCaseFold
