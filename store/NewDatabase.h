#pragma once
// Makes a new database file from the schema built into the program (DatabaseSchema), so it works
// from any folder.

#include "DemoRows.h"

#include <QString>
#include <optional>

namespace NewDatabase {

// Makes `path`, which must not exist yet, and the folders on its way that are missing, with the
// schema's empty tables and, when `demo` is given, demo rows of that size. Throws EDatabaseError
// when the file exists (it is left as it was) and EEngineError when the engine fails (the
// half-made file is removed).
void create(const QString& path, const std::optional<DemoSize>& demo = std::nullopt);

} // namespace NewDatabase
