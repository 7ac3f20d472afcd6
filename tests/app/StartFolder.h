#pragma once
// A temporary working folder in which the program is started, with its db.mdb in one of the
// states a user may leave it in.

#include "TempDatabase.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

enum class DatabaseState { Missing, NotADatabase, Folder, Unreadable, Valid };

class StartFolder {
public:
    explicit StartFolder(DatabaseState state);
    ~StartFolder();
    QString path() const;
    QString databasePath() const { return path() + QStringLiteral("/db.mdb"); }
    // Empty when the state can be made here, else why not (root reads an unreadable file).
    QString unavailable() const { return m_unavailable; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TempDatabase> m_database; // a real database file, for the last two states
    DatabaseState m_state;
    QString m_unavailable;
};
