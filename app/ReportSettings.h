#pragma once
// The [report] group of the settings file tarvelo.conf (see DatabaseSettings): "department",
// the department's name that every printed page of a report carries.

#include <QString>

namespace ReportSettings {

// The name set in `folder`/tarvelo.conf; empty without the file or the key. Throws
// EDatabaseError when the file cannot be read.
QString department(const QString& folder);

} // namespace ReportSettings
