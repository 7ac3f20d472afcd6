// A query opened again with other columns saves its rows as its new columns say: nothing that
// its writes built for the columns it had before is taken for the new ones.

#include "TADOConnection.h"
#include "TADOQuery.h"
#include "TField.h"
#include "TempDatabase.h"

#include <gtest/gtest.h>

namespace {

TEST(ReopenedQueryTest, SaveAfterTheColumnsChangedShowsTheRowAsStored)
{
    TempDatabase db;
    const qint64 algebra =
        db.insert(QStringLiteral("INSERT INTO Дисциплина(Дисциплина, Часы) VALUES('Алгебра', 72)"));
    TADOConnection connection;
    connection.ConnectionString = db.connectionString();
    TADOQuery disciplines;
    disciplines.Connection = &connection;
    const struct {
        const char* select;
        int hours;
    } opens[] = {
        {"SELECT Код, Дисциплина, Часы FROM Дисциплина", 40},
        {"SELECT Часы, Дисциплина, Код FROM Дисциплина", 50},
    };
    for (const auto& open : opens) {
        disciplines.SQL.setText({QString::fromUtf8(open.select)});
        disciplines.open();
        disciplines.edit();
        disciplines.fieldByName(QStringLiteral("Часы"))->setValue(open.hours);
        disciplines.post();
        EXPECT_EQ(disciplines.fieldByName(QStringLiteral("Код"))->value().toLongLong(), algebra)
            << open.select;
        EXPECT_EQ(disciplines.fieldByName(QStringLiteral("Дисциплина"))->value().toString(),
                  QStringLiteral("Алгебра"))
            << open.select;
        EXPECT_EQ(disciplines.fieldByName(QStringLiteral("Часы"))->value().toLongLong(), open.hours)
            << open.select;
    }
}

} // namespace
