#pragma once
// A copy of the program on a server database that it reaches through a relay (SocketProxy),
// which stands for the network: its data module started as at start-up in a folder of its own,
// whose tarvelo.conf names the database through the relay. The database holds one discipline,
// one teacher and one load row of that teacher, unless the test adds more before start().

#include "CurrentDir.h"
#include "DatabaseSettings.h"
#include "SocketProxy.h"
#include "StartedModule.h"
#include "TempServerDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

class ModuleThroughProxy {
public:
    // The rows every such test starts from.
    struct Seed {
        qint64 discipline = 0; // "Алгебра", 72 hours
        qint64 teacher = 0; // "Иванов Иван"
        qint64 load = 0; // 2026, semester 1, 30 hours conducted
    };

    static Seed seed(const TempServerDatabase& db)
    {
        Seed keys;
        keys.discipline = db.insert(QStringLiteral(
            "INSERT INTO Дисциплина (Дисциплина, Часы) VALUES ('Алгебра', 72) RETURNING Код"));
        keys.teacher = db.insert(
            QStringLiteral("INSERT INTO Преподаватель (ФИО) VALUES ('Иванов Иван') RETURNING Код"));
        keys.load = db.insert(
            QStringLiteral("INSERT INTO Тарвело (Год, Семестр, Дисциплина, Преподаватель, "
                           "Проведено) VALUES (2026, 1, $1, $2, 30) RETURNING Код"),
            {keys.discipline, keys.teacher});
        return keys;
    }

    // Starts the module on `db` through `proxy`.
    std::unique_ptr<TDataModule2> start(const SocketProxy& proxy, const TempServerDatabase& db)
    {
        if (!m_folder.isValid())
            throw std::runtime_error("cannot make the copy's folder");
        QFile settings(m_folder.filePath(DatabaseSettings::fileName()));
        if (!settings.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write tarvelo.conf");
        settings.write("[database]\npostgresql=\"" + proxy.conninfo(db.name()).toUtf8() + "\"\n");
        settings.close();
        m_cwd = std::make_unique<CurrentDir>(m_folder.path());
        return startDataModule();
    }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<CurrentDir> m_cwd;
};
