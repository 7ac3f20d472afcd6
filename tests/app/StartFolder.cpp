/*
 * Prepares a temporary folder whose db.mdb is absent, unusable or good, for one start of the
 * program. The constructor makes the state, and the destructor undoes the one that takes
 * permissions away. Two folders are possible, and path() picks the one of m_database as soon as
 * that is set.
 */
#include "StartFolder.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

StartFolder::StartFolder(DatabaseState state) : m_state(state)
{
    switch (state) {
    case DatabaseState::Missing:
        break;
    case DatabaseState::NotADatabase: {
        QFile file(databasePath());
        const QByteArray text = "Учебная нагрузка, 2024\nИванов;Математика;72\n";
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            throw std::runtime_error("cannot write " + databasePath().toStdString());
        break;
    }
    case DatabaseState::Folder:
        QDir(path()).mkdir(QStringLiteral("db.mdb"));
        break;
    case DatabaseState::Unreadable:
        // Set before databasePath() is used, which would otherwise still point into m_dir.
        m_database = std::make_unique<TempDatabase>();
        QFile::setPermissions(databasePath(), QFileDevice::Permissions());
        // Root can open the file even with no permissions, so a trial opening decides whether this
        // state exists here.
        if (QFile file(databasePath()); file.open(QIODevice::ReadOnly))
            m_unavailable = QStringLiteral("this user reads a file whatever its mode (root)");
        break;
    case DatabaseState::Valid:
        m_database = std::make_unique<TempDatabase>();
        m_database->exec(QStringLiteral("INSERT INTO Преподаватель (ФИО) VALUES (?)"),
                         {QStringLiteral("Иванов И. И.")});
        break;
    }
}

StartFolder::~StartFolder()
{
    // This body runs before the members are destroyed, so m_database still gives the right path.
    if (m_state == DatabaseState::Unreadable)
        QFile::setPermissions(databasePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString StartFolder::path() const
{
    return m_database ? m_database->folder() : m_dir.path();
}
