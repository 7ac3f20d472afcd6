#pragma once
// Which engine the program works on: the PostgreSQL database that tarvelo.conf in the working
// folder names (see DatabaseSettings), else the SQLite database file that the connection string
// names, opened read-write and never created.

#include "TADOConnection.h"

#include <QString>

namespace EngineChoice {

// The engine of a program working in `folder`, decided from its tarvelo.conf each time a
// connection opens, so that a settings file that cannot serve fails as the connection's error.
TADOConnection::EngineOpener inFolder(const QString& folder);
// The database file that the connection string names.
TADOConnection::EngineOpener databaseFile();
// The PostgreSQL database that `conninfo` names.
TADOConnection::EngineOpener server(const QString& conninfo);

} // namespace EngineChoice
