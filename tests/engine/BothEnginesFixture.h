#pragma once
// A fresh database on either engine (see RawDatabase) with a few known rows (LoadRows) and a
// connection of the program on it, working in the database's folder; the fixture's raw
// connection stands for another program (or another copy of this one) on the same database.

#include "CurrentDir.h"
#include "Exception.h"
#include "JoinLinks.h"
#include "LoadRows.h"
#include "RawDatabase.h"
#include "TADOConnection.h"
#include "TempDatabase.h"

#include <gtest/gtest.h>
#include <memory>

// Parameterised tests pass the engine of their parameter.
class BothEnginesFixture : public ::testing::Test {
protected:
    explicit BothEnginesFixture(EngineKind kind)
        : m_kind(kind), m_raw(RawDatabase::make(kind)), m_db(*m_raw), m_workFolder(m_raw->folder())
    {
        m_connection.ConnectionString = QStringLiteral("Data Source=db.mdb");
        const LoadRows rows = LoadRows::arrange(m_db);
        m_teacher = rows.teacher;
        m_discipline = rows.discipline;
        m_load = rows.load;
    }

    ResultSet read(const QString& sql) { return readResult(m_connection, sql); }
    // The load rows of the fixture's teacher with their discipline's hours.
    ResultSet readLoad() { return read(loadStatement()); }
    QString loadStatement() const
    {
        return LoadRows{m_teacher, m_discipline, m_load}.loadStatement();
    }
    // How the load statement's join links a load row to its discipline.
    std::vector<JoinLink> loadLinks() const { return JoinLinks::parse(loadStatement()); }
    static size_t indexOf(const ResultSet& result, const QString& name)
    {
        return columnIndex(result, name);
    }

    const EngineKind m_kind;
    std::unique_ptr<RawDatabase> m_raw;
    const RawDatabase& m_db;
    CurrentDir m_workFolder;
    TADOConnection m_connection;
    qint64 m_teacher = 0;
    qint64 m_discipline = 0;
    qint64 m_load = 0;
};

// What only the embedded engine has (its file, its locks, its pragmas, its codes) is tested on a
// file alone.
class SqliteFixture : public BothEnginesFixture {
protected:
    SqliteFixture() : BothEnginesFixture(EngineKind::Sqlite) {}

    // The database file, with the raw connection on it.
    const TempDatabase& file() const { return *m_raw->file(); }
};
