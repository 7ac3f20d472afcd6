#pragma once
// A write that hands back its transaction's number with its own answer, as one more column of
// its result: "UPDATE … RETURNING a, b" is sent as "UPDATE … RETURNING a, b, txid_current()",
// a write without RETURNING gets "RETURNING txid_current()". The number then needs no statement
// of its own. Only a single UPDATE, DELETE or INSERT qualifies, whose RETURNING is its last
// clause.

#include "PostgresResult.h"

#include <QByteArray>
#include <QString>

namespace PostgresWriteWithId {

// `text` asking for the number as well; empty when `text` is not such a write.
QByteArray asked(const QByteArray& text);

// The result of a write sent as asked(): the number it gave (empty when no row came back, or
// the write failed) and, in `result`'s place, its result as the write alone gives it.
QString takeNumber(PostgresResult& result);

} // namespace PostgresWriteWithId
