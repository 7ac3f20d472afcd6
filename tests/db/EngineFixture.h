#pragma once
// A fresh database with a few known rows and a connection of the program on it; the fixture's
// raw connection stands for another program (or another copy of this one) on the same file.

#include "Exception.h"
#include "JoinLinks.h"
#include "TADOConnection.h"
#include "TempDatabase.h"

#include <gtest/gtest.h>

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_connection.ConnectionString = m_db.connectionString();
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
        Statement statement = m_connection.prepare(sql);
        ResultSet result;
        result.columns = statement.columns();
        result.rows = statement.fetchAll();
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

    TempDatabase m_db;
    TADOConnection m_connection;
    qint64 m_teacher = 0;
    qint64 m_discipline = 0;
    qint64 m_load = 0;
};
