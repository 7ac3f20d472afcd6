#pragma once
// A fresh database on the test server with the rows of LoadRows, and a connection of the
// program on it; the fixture's raw connection stands for another program on the same database.

#include "Exception.h"
#include "PostgresConnection.h"
#include "PostgresStatement.h"
#include "TempServerDatabase.h"

#include <gtest/gtest.h>

class PostgresFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_teacher = m_db.insert(
            "INSERT INTO Преподаватель (ФИО) VALUES ('Иванов Пётр Сергеевич') RETURNING Код");
        m_discipline = m_db.insert(
            "INSERT INTO Дисциплина (Дисциплина, Часы) VALUES ('Алгебра', 72) RETURNING Код");
        m_load =
            m_db.insert("INSERT INTO Тарвело (Год, Семестр, Дисциплина, Преподаватель, Проведено) "
                        "VALUES (2024, NULL, $1, $2, 30) RETURNING Код",
                        {m_discipline, m_teacher});
    }

    // The result of a statement as the program runs it, with values bound by name.
    ResultSet read(const QString& sql, const QVariantMap& values = {})
    {
        PostgresStatement statement(m_connection, sql);
        for (auto value = values.begin(); value != values.end(); ++value)
            statement.bind(value.key(), value.value());
        return statement.query();
    }

    TempServerDatabase m_db;
    PostgresConnection m_connection{m_db.conninfo()};
    qint64 m_teacher = 0;
    qint64 m_discipline = 0;
    qint64 m_load = 0;
};
