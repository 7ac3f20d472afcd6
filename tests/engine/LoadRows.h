#pragma once
// The rows that the engine fixtures arrange (a teacher, a discipline, one load row of both) and
// the reads they share, whatever holds the rows: `Db` is anything with insert(sql, values).

#include "JoinLinks.h"
#include "TADOConnection.h"

#include <gtest/gtest.h>

struct LoadRows {
    qint64 teacher = 0;
    qint64 discipline = 0;
    qint64 load = 0;

    template <class Db>
    static LoadRows arrange(const Db& db)
    {
        LoadRows rows;
        rows.teacher =
            db.insert("INSERT INTO Преподаватель (ФИО) VALUES ('Иванов Пётр Сергеевич')");
        rows.discipline =
            db.insert("INSERT INTO Дисциплина (Дисциплина, Часы) VALUES ('Алгебра', 72)");
        rows.load =
            db.insert("INSERT INTO Тарвело (Год, Семестр, Дисциплина, Преподаватель, Проведено) "
                      "VALUES (2024, NULL, ?, ?, 30)",
                      {rows.discipline, rows.teacher});
        return rows;
    }

    // The load rows of the teacher with their discipline's hours.
    QString loadStatement() const
    {
        return QStringLiteral("SELECT Тарвело.*, Дисциплина.Часы FROM Тарвело LEFT JOIN Дисциплина "
                              "ON Дисциплина.Код = Тарвело.Дисциплина WHERE Преподаватель=%1")
            .arg(teacher);
    }
};

// The result of a query, read as the datasets read it.
inline ResultSet readResult(TADOConnection& connection, const QString& sql)
{
    const auto statement = connection.prepare(sql);
    ResultSet result;
    result.rows = statement->fetchAll();
    result.columns = statement->columns();
    return result;
}

inline size_t columnIndex(const ResultSet& result, const QString& name)
{
    for (size_t i = 0; i < result.columns.size(); ++i) {
        if (result.columns[i].name == name)
            return i;
    }
    ADD_FAILURE() << "no column " << name.toStdString();
    return 0;
}
