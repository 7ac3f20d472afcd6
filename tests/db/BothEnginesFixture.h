#pragma once
// The rows of EngineFixture on either engine (see RawDatabase), with the program's connection
// working in the database's folder.

#include "CurrentDir.h"
#include "Exception.h"
#include "JoinLinks.h"
#include "RawDatabase.h"
#include "TADOConnection.h"

#include <gtest/gtest.h>
#include <memory>

// Parameterised tests pass the engine of their parameter.
class BothEnginesFixture : public ::testing::Test {
protected:
    explicit BothEnginesFixture(EngineKind kind)
        : m_kind(kind), m_raw(RawDatabase::make(kind)), m_db(*m_raw), m_workFolder(m_raw->folder())
    {
        m_connection.ConnectionString = QStringLiteral("Data Source=db.mdb");
        m_teacher = m_db.insert("INSERT INTO Преподаватель (ФИО) VALUES ('Иванов Пётр Сергеевич')");
        m_discipline =
            m_db.insert("INSERT INTO Дисциплина (Дисциплина, Часы) VALUES ('Алгебра', 72)");
        m_load =
            m_db.insert("INSERT INTO Тарвело (Год, Семестр, Дисциплина, Преподаватель, Проведено) "
                        "VALUES (2024, NULL, ?, ?, 30)",
                        {m_discipline, m_teacher});
    }

    // The result of a query, read as the datasets read it.
    ResultSet read(const QString& sql)
    {
        const auto statement = m_connection.prepare(sql);
        ResultSet result;
        result.rows = statement->fetchAll();
        result.columns = statement->columns();
        return result;
    }

    // The load rows of the fixture's teacher with their discipline's hours.
    ResultSet readLoad() { return read(loadStatement()); }
    QString loadStatement() const
    {
        return QStringLiteral("SELECT Тарвело.*, Дисциплина.Часы FROM Тарвело LEFT JOIN Дисциплина "
                              "ON Дисциплина.Код = Тарвело.Дисциплина WHERE Преподаватель=%1")
            .arg(m_teacher);
    }
    // How the load statement's join links a load row to its discipline.
    std::vector<JoinLink> loadLinks() const { return JoinLinks::parse(loadStatement()); }

    static size_t indexOf(const ResultSet& result, const QString& name)
    {
        for (size_t i = 0; i < result.columns.size(); ++i) {
            if (result.columns[i].name == name)
                return i;
        }
        ADD_FAILURE() << "no column " << name.toStdString();
        return 0;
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
