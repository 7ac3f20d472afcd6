#pragma once
// A fresh database with a few known rows and a connection of the program on it; the fixture's
// raw connection stands for another program (or another copy of this one) on the same file.

#include "Exception.h"
#include "JoinLinks.h"
#include "LoadRows.h"
#include "TADOConnection.h"
#include "TempDatabase.h"

#include <gtest/gtest.h>

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_connection.ConnectionString = m_db.connectionString();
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

    TempDatabase m_db;
    TADOConnection m_connection;
    qint64 m_teacher = 0;
    qint64 m_discipline = 0;
    qint64 m_load = 0;
};
