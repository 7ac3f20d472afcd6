/*
 * Fills a SQLite file with benchmark rows whose values are computed from the row number, so two
 * files made with the same counts hold the same rows. makeBenchDatabase() creates the tables and
 * their rows, addHeavyTeacher() adds one more teacher to such a file, and moveToServer() passes a
 * finished file to PostgresDatabase::create() and points a folder's settings at the server. Load
 * rows refer to teachers and disciplines by keys counted from 1, so those two tables are filled
 * first. SQLite errors come out as std::runtime_error.
 */
#include "BenchDatabase.h"

#include "DatabaseSettings.h"
#include "PostgresConnection.h"
#include "PostgresDatabase.h"

#include <QFile>
#include <QStringList>
#include <sqlite3.h>
#include <stdexcept>

namespace {

// A step reports success as SQLITE_ROW or SQLITE_DONE rather than SQLITE_OK, so those two pass as
// well. Other codes throw with the connection's latest error text.
void check(sqlite3* db, int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

void exec(sqlite3* db, const QString& sql)
{
    check(db, sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr));
}

// Runs one prepared INSERT `count` times, `bind` filling its parameters for row i.
template <class Bind>
void insertMany(sqlite3* db, const char* sql, int count, Bind bind)
{
    sqlite3_stmt* stmt = nullptr;
    check(db, sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr));
    for (int i = 0; i < count; ++i) {
        bind(stmt, i);
        check(db, sqlite3_step(stmt));
        // A stepped statement takes new bindings only after a reset. The reset keeps the old
        // values, so `bind` has to set every parameter again, or the previous row's value would be
        // inserted.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
}

const QStringList kSurnames = {"Иванов",  "Петров",   "Сидоров", "Смирнов",  "Кузнецов",
                               "Попов",   "Васильев", "Соколов", "Михайлов", "Новиков",
                               "Фёдоров", "Морозов",  "Волков",  "Алексеев"};
const QStringList kNames = {"Алексей", "Борис",   "Виктор", "Григорий",
                            "Дмитрий", "Евгений", "Игорь",  "Кирилл"};
const QStringList kSubjects = {
    "Математический анализ", "Физика",    "История",         "Философия", "Химия",
    "Программирование",      "Экономика", "Английский язык", "Сопромат"};

sqlite3* openDatabase(const QString& path, int flags)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails, and it still has to be
        // closed; closing a null one does nothing.
        sqlite3_close(db);
        throw std::runtime_error("cannot open the benchmark database");
    }
    return db;
}

} // namespace

void makeBenchDatabase(const QString& path, const BenchSize& size)
{
    QFile schema(QStringLiteral(":/schema.sql"));
    if (!schema.open(QIODevice::ReadOnly))
        throw std::runtime_error("the schema resource is missing");
    sqlite3* db = openDatabase(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    exec(db, QString::fromUtf8(schema.readAll()));
    // The indexes of the load rows are filled out of order; held in memory while the file is
    // made, they are written once instead of read and written again for every few rows.
    exec(db, QStringLiteral("PRAGMA cache_size = -2000000"));
    // Without a transaction around them the INSERTs would commit one by one, each waiting for the
    // disk.
    exec(db, QStringLiteral("BEGIN"));
    insertMany(db, "INSERT INTO Преподаватель(ФИО) VALUES(?)", size.teachers,
               [](sqlite3_stmt* s, int i) {
                   // The row number keeps the names distinct although surnames and first names
                   // repeat.
                   const QByteArray name =
                       QStringLiteral("%1 %2 №%3")
                           .arg(kSurnames[(i * 7) % kSurnames.size()], kNames[i % kNames.size()])
                           .arg(i)
                           .toUtf8();
                   // SQLITE_TRANSIENT makes SQLite copy the text now: `name` is gone when the
                   // lambda returns, and the step comes after that.
                   sqlite3_bind_text(s, 1, name.constData(), static_cast<int>(name.size()),
                                     SQLITE_TRANSIENT);
               });
    insertMany(db, "INSERT INTO Дисциплина(Дисциплина, Часы) VALUES(?, ?)", size.disciplines,
               [](sqlite3_stmt* s, int i) {
                   const QByteArray name =
                       QStringLiteral("%1 %2").arg(kSubjects[i % kSubjects.size()]).arg(i).toUtf8();
                   sqlite3_bind_text(s, 1, name.constData(), static_cast<int>(name.size()),
                                     SQLITE_TRANSIENT);
                   // Hours go 36, 54, 72, 90, 108 and start over.
                   sqlite3_bind_int(s, 2, 36 + (i % 5) * 18);
               });
    const int teachers = size.teachers;
    const int disciplines = size.disciplines;
    insertMany(db,
               "INSERT INTO Тарвело(Год, Семестр, Дисциплина, Преподаватель, Проведено) VALUES(?, "
               "?, ?, ?, ?)",
               size.loadRows, [&](sqlite3_stmt* s, int i) {
                   sqlite3_bind_int(s, 1, 2020 + i % 7);
                   sqlite3_bind_int(s, 2, 1 + i % 2);
                   // Relies on keys running from 1 to the row count. With 100 disciplines, row 5
                   // gets 1 + 155 % 100 = 56. The count is a divisor, so it must not be zero once
                   // there are load rows; the same holds for teachers.
                   sqlite3_bind_int(s, 3, 1 + (i * 31) % disciplines);
                   // Teachers take turns, so their row counts differ by at most one: 1000 rows
                   // over 300 teachers give 4 rows to the first 100 and 3 to the others.
                   sqlite3_bind_int(s, 4, 1 + i % teachers);
                   sqlite3_bind_int(s, 5, i % 40);
               });
    exec(db, QStringLiteral("COMMIT"));
    sqlite3_close(db);
}

qint64 addHeavyTeacher(const QString& path, int loadRows)
{
    // Opened without SQLITE_OPEN_CREATE, so a wrong path throws instead of leaving a new empty
    // file behind.
    sqlite3* db = openDatabase(path, SQLITE_OPEN_READWRITE);
    exec(db, QStringLiteral("BEGIN"));
    exec(db, QStringLiteral(
                 "INSERT INTO Преподаватель(ФИО) VALUES('Иванов Алексей, ставка 200 000 строк')"));
    // Has to be read before the load rows go in, because the next insert on this connection
    // replaces the value.
    const qint64 teacher = sqlite3_last_insert_rowid(db);
    sqlite3_stmt* count = nullptr;
    check(db, sqlite3_prepare_v2(db, "SELECT count(*) FROM Дисциплина", -1, &count, nullptr));
    check(db, sqlite3_step(count));
    // The count stands in for the highest discipline key, which holds while the keys run from 1
    // without gaps.
    const int disciplines = sqlite3_column_int(count, 0);
    sqlite3_finalize(count);
    insertMany(db,
               "INSERT INTO Тарвело(Год, Семестр, Дисциплина, Преподаватель, Проведено) VALUES(?, "
               "?, ?, ?, ?)",
               loadRows, [&](sqlite3_stmt* s, int i) {
                   sqlite3_bind_int(s, 1, 2000 + i % 26);
                   sqlite3_bind_int(s, 2, 1 + i % 2);
                   sqlite3_bind_int(s, 3, 1 + (i * 17) % disciplines);
                   sqlite3_bind_int64(s, 4, teacher);
                   sqlite3_bind_int(s, 5, i % 50);
               });
    exec(db, QStringLiteral("COMMIT"));
    sqlite3_close(db);
    return teacher;
}

void moveToServer(const QString& file, const QString& conninfo, const QString& folder)
{
    {
        PostgresConnection server(conninfo);
        // Lets the same server database be used again for the next size. The inner scope ends this
        // connection before the tables are created.
        server.executeScript(
            QStringLiteral("DROP TABLE IF EXISTS Тарвело, Дисциплина, Преподаватель"));
    }
    PostgresDatabase::create(conninfo, std::nullopt, file);
    // The server's own upkeep of the fresh rows is done before the timing starts, so that it
    // does not run in the middle of it.
    PostgresConnection(conninfo).executeScript(QStringLiteral("VACUUM ANALYZE"));
    QFile settings(folder + QLatin1Char('/') + DatabaseSettings::fileName());
    // Replaces a tarvelo.conf already in the folder. It is written last, so a move that throws
    // leaves the earlier settings untouched.
    if (!settings.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write tarvelo.conf");
    settings.write("[database]\npostgresql=\"" + conninfo.toUtf8() + "\"\n");
}
