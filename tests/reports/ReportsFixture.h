#pragma once
// A fresh database with the awkward load, a file or a database on the test server, read through
// the program's own connection in the database's folder, as the windows read it.

#include "AwkwardLoad.h"
#include "CurrentDir.h"
#include "RawDatabase.h"
#include "TADOConnection.h"

#include <QDir>
#include <gtest/gtest.h>
#include <memory>

class ReportsFixture : public ::testing::Test {
protected:
    explicit ReportsFixture(EngineKind kind = EngineKind::Sqlite)
        : m_raw(RawDatabase::make(kind)), db(*m_raw), load(db, kind), m_workFolder(db.folder())
    {
        m_connection.ConnectionString = QStringLiteral("Data Source=db.mdb");
    }

    // Connects at first use.
    Engine& engine()
    {
        m_connection.open();
        return *m_connection.engine();
    }
    // The database file, on the file engine.
    QString filePath() const { return QDir(db.folder()).filePath(QStringLiteral("db.mdb")); }

    std::unique_ptr<RawDatabase> m_raw;
    const RawDatabase& db;
    AwkwardLoad load;
    CurrentDir m_workFolder;
    TADOConnection m_connection;
};
