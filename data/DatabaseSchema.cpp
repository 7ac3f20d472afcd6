#include "DatabaseSchema.h"

#include "Exception.h"

#include <QFile>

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
    return builtIn(QStringLiteral(":/schema/schema-postgresql.sql"));
}

const std::vector<Table>& tables()
{
    static const std::vector<Table> all = {
        {QStringLiteral("Преподаватель"), {QStringLiteral("Код"), QStringLiteral("ФИО")}},
        {QStringLiteral("Дисциплина"),
         {QStringLiteral("Код"), QStringLiteral("Дисциплина"), QStringLiteral("Часы")}},
        {QStringLiteral("Тарвело"),
         {QStringLiteral("Код"), QStringLiteral("Год"), QStringLiteral("Семестр"),
          QStringLiteral("Дисциплина"), QStringLiteral("Преподаватель"),
          QStringLiteral("Проведено")}},
    };
    return all;
}

} // namespace DatabaseSchema
