#pragma once
// The texts of engine errors that mean the same on every engine, in the user's words: a row
// changed meanwhile, a delete refused by references, a reference to a missing row, a text that no
// engine takes.

#include "EngineError.h"

#include <QString>
#include <QStringList>

namespace EngineMessages {

// Without trailing blanks, control characters and periods.
QString cleaned(const QString& text);

// The stored row no longer holds the values it was read with.
EEngineError conflictError();
// A write whose every answer was lost on its way proved not stored once its session ended.
EEngineError lostWriteNotStoredError();
// A delete refused by a foreign key; `referringTables` are the tables whose rows refer.
EEngineError referencedRowError(const QStringList& referringTables, const QString& nativeCode = {},
                                const QString& nativeText = {});
// An insert or update naming a row that does not exist; `parentTable` may be unknown (empty).
EEngineError missingParentError(const QString& parentTable, const QString& nativeCode = {},
                                const QString& nativeText = {});
// A text value holding the character of code 0, which the server cannot store nor compare: both
// engines refuse it alike.
EEngineError nulCharacterError();
// A failure of our own making, e.g. a write the result cannot express.
EEngineError ownError(const QString& text);

} // namespace EngineMessages
