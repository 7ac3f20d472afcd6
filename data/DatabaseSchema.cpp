/*
 * Supplies the schema as SQL texts from the program's Qt resources and as a table description in
 * memory. The two are separate sources: nothing here derives one from the other, so a changed
 * column has to be changed in the SQL files and in tables() alike. column() and columnNames() work
 * from the description only.
 */
#include "DatabaseSchema.h"

#include "Exception.h"

#include <QFile>
#include <stdexcept>

namespace {

QString builtIn(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EDatabaseError(
            QStringLiteral("Схема базы данных «%1» не встроена в программу").arg(path));
    return QString::fromUtf8(file.readAll());
}

} // namespace

namespace DatabaseSchema {

QString sqlite()
{
    return builtIn(QStringLiteral(":/schema/schema.sql"));
}

QString postgresql()
{
    // The tables come first because the triggers refer to them; the line break keeps the last line
    // of one text apart from the first of the next.
    return builtIn(QStringLiteral(":/schema/schema-postgresql.sql")) + QLatin1Char('\n')
           + postgresqlChangeAnnouncements();
}

QString postgresqlChangeAnnouncements()
{
    return builtIn(QStringLiteral(":/schema/changes-postgresql.sql"));
}

QStringList Table::columnNames() const
{
    QStringList names;
    for (const Column& column : columns)
        names << column.name;
    return names;
}

const std::vector<Table>& tables()
{
    // The shorthands fill Column in its declared order: a key has size 0, key true and nullable
    // false, while the other two keep the defaults and so may be NULL.
    const auto key = [](const char* name) {
        return Column{QString::fromUtf8(name), ColumnType::Integer, 0, true, false};
    };
    const auto integer = [](const char* name) {
        return Column{QString::fromUtf8(name), ColumnType::Integer};
    };
    const auto text = [](const char* name, int size) {
        return Column{QString::fromUtf8(name), ColumnType::Text, size};
    };
    // Тарвело refers to the other two tables and therefore stands last. Being static, the list is
    // built once, and references returned by column() stay valid.
    static const std::vector<Table> all = {
        {QStringLiteral("Преподаватель"), {key("Код"), text("ФИО", 255)}},
        {QStringLiteral("Дисциплина"), {key("Код"), text("Дисциплина", 255), integer("Часы")}},
        {QStringLiteral("Тарвело"),
         {key("Код"), integer("Год"), integer("Семестр"), integer("Дисциплина"),
          integer("Преподаватель"), integer("Проведено")}},
    };
    return all;
}

const Column& column(const QString& table, const QString& column)
{
    for (const Table& described : tables()) {
        // The table has to match first, because column names repeat: Дисциплина is text of 255
        // characters in the table Дисциплина but an integer in Тарвело.
        if (described.name != table)
            continue;
        for (const Column& found : described.columns)
            if (found.name == column)
                return found;
    }
    throw std::out_of_range(
        QStringLiteral("Столбца «%1» таблицы «%2» нет в схеме").arg(column, table).toStdString());
}

} // namespace DatabaseSchema
