// Both schema files, made into real databases, declare exactly the tables and columns of the
// program's one description of its schema: the copy of a database, the check of a file and the
// data module's field sizes follow that description, so a file that drifts from it makes
// databases that the program copies or reads wrongly.

#include "DatabaseSchema.h"
#include "RawDatabase.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

// One column as a line of text, "Таблица.Столбец TYPE key|null|not null", so that a failure
// lists what differs.
std::string declaration(const QString& table, const QString& column, const QString& type, bool key,
                        bool nullable)
{
    const QString role = key ? QStringLiteral("key")
                             : (nullable ? QStringLiteral("null") : QStringLiteral("not null"));
    return QStringLiteral("%1.%2 %3 %4").arg(table, column, type, role).toStdString();
}

// Tables by name, each with its columns in declared order.
using Declarations = std::map<QString, std::vector<std::string>>;

Declarations described()
{
    Declarations tables;
    for (const DatabaseSchema::Table& table : DatabaseSchema::tables()) {
        std::vector<std::string>& columns = tables[table.name];
        for (const DatabaseSchema::Column& column : table.columns) {
            const QString type = column.type == DatabaseSchema::ColumnType::Integer
                                     ? QStringLiteral("INTEGER")
                                     : QStringLiteral("VARCHAR(%1)").arg(column.size);
            columns.push_back(
                declaration(table.name, column.name, type, column.key, column.nullable));
        }
    }
    return tables;
}

// The SQLite file's own tables as its catalogue lists them. SQLite reports its INTEGER PRIMARY
// KEY as nullable, but the engine gives every row a key.
Declarations declaredInFile(const RawDatabase& db)
{
    Declarations tables;
    const auto rows =
        db.rows(QStringLiteral("SELECT m.name, c.name, c.type, c.pk, c.\"notnull\" "
                               "FROM sqlite_schema AS m JOIN pragma_table_info(m.name) AS c "
                               "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite\\_%' ESCAPE "
                               "'\\' ORDER BY m.name, c.cid"));
    for (const QVariantList& row : rows) {
        const bool key = row[3].toInt() != 0;
        tables[row[0].toString()].push_back(declaration(row[0].toString(), row[1].toString(),
                                                        row[2].toString(), key,
                                                        !key && row[4].toInt() == 0));
    }
    return tables;
}

// The server database's tables as its information schema lists them, the server's type names
// written as the SQLite file writes them.
Declarations declaredOnServer(const RawDatabase& db)
{
    Declarations tables;
    const auto rows = db.rows(QStringLiteral(
        "SELECT c.table_name, c.column_name, c.data_type, c.character_maximum_length, "
        "  CASE WHEN EXISTS (SELECT 1 FROM information_schema.table_constraints AS t "
        "    JOIN information_schema.key_column_usage AS k "
        "      ON k.constraint_schema = t.constraint_schema "
        "      AND k.constraint_name = t.constraint_name "
        "    WHERE t.constraint_type = 'PRIMARY KEY' AND k.table_schema = c.table_schema "
        "      AND k.table_name = c.table_name AND k.column_name = c.column_name) "
        "  THEN 1 ELSE 0 END, "
        "  CASE WHEN c.is_nullable = 'YES' THEN 1 ELSE 0 END "
        "FROM information_schema.columns AS c WHERE c.table_schema = current_schema() "
        "ORDER BY c.table_name, c.ordinal_position"));
    for (const QVariantList& row : rows) {
        QString type = row[2].toString();
        if (type == QLatin1String("integer"))
            type = QStringLiteral("INTEGER");
        else if (type == QLatin1String("character varying"))
            type = QStringLiteral("VARCHAR(%1)").arg(row[3].toString());
        tables[row[0].toString()].push_back(declaration(row[0].toString(), row[1].toString(), type,
                                                        row[4].toInt() != 0, row[5].toInt() != 0));
    }
    return tables;
}

class SchemaFilesTest : public ::testing::TestWithParam<EngineKind> {};

TEST_P(SchemaFilesTest, DeclareExactlyTheDescribedTablesColumnsTypesAndSizes)
{
    const std::unique_ptr<RawDatabase> db = RawDatabase::make(GetParam());
    const Declarations declared =
        GetParam() == EngineKind::Sqlite ? declaredInFile(*db) : declaredOnServer(*db);
    const Declarations expected = described();

    const auto tableNames = [](const Declarations& tables) {
        std::vector<std::string> names;
        for (const auto& [table, columns] : tables)
            names.push_back(table.toStdString());
        return names;
    };
    ASSERT_EQ(tableNames(declared), tableNames(expected));
    for (const auto& [table, columns] : expected)
        EXPECT_EQ(declared.at(table), columns) << table.toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothEngines, SchemaFilesTest, ::testing::ValuesIn(kBothEngines),
                         [](const auto& info) { return engineName(info.param); });

} // namespace
