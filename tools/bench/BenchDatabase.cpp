#include "BenchDatabase.h"

#include "DatabaseSchema.h"
#include "SqliteEngine.h"

#include <QFileInfo>
#include <QStringList>

namespace {

// Runs one prepared INSERT `count` times, `bind` filling its parameters for row i.
template <class Bind>
void insertMany(SqliteEngine& db, const QString& sql, int count, Bind bind)
{
    const std::unique_ptr<EngineStatement> insert = db.prepare(sql);
    for (int i = 0; i < count; ++i) {
        bind(*insert, i);
        insert->execute();
    }
}

const QStringList kSurnames = {"Иванов",  "Петров",   "Сидоров", "Смирнов",  "Кузнецов",
                               "Попов",   "Васильев", "Соколов", "Михайлов", "Новиков",
                               "Фёдоров", "Морозов",  "Волков",  "Алексеев"};
const QStringList kNames = {"Алексей", "Борис",   "Виктор", "Григорий",
                            "Дмитрий", "Евгений", "Игорь",  "Кирилл"};
const QStringList kSubjects = {
    "Математический анализ", "Физика",    "История",         "Философия", "Химия",
    "Программирование",      "Экономика", "Английский язык", "Сопромат"};

const QString kInsertLoadRow = QStringLiteral("INSERT INTO Тарвело(Год, Семестр, Дисциплина, "
                                              "Преподаватель, Проведено) VALUES(?, ?, ?, ?, ?)");

} // namespace

void makeBenchDatabase(const QString& path, const BenchSize& size)
{
    const std::unique_ptr<SqliteEngine> db =
        SqliteEngine::create(QFileInfo(path).absoluteFilePath());
    db->executeScript(DatabaseSchema::sqlite());
    db->executeScript(QStringLiteral("BEGIN"));
    insertMany(*db, QStringLiteral("INSERT INTO Преподаватель(ФИО) VALUES(?)"), size.teachers,
               [](EngineStatement& s, int i) {
                   s.bind(1,
                          QStringLiteral("%1 %2 №%3")
                              .arg(kSurnames[(i * 7) % kSurnames.size()], kNames[i % kNames.size()])
                              .arg(i));
               });
    insertMany(*db, QStringLiteral("INSERT INTO Дисциплина(Дисциплина, Часы) VALUES(?, ?)"),
               size.disciplines, [](EngineStatement& s, int i) {
                   s.bind(1, QStringLiteral("%1 %2").arg(kSubjects[i % kSubjects.size()]).arg(i));
                   s.bind(2, 36 + (i % 5) * 18);
               });
    const int teachers = size.teachers;
    const int disciplines = size.disciplines;
    insertMany(*db, kInsertLoadRow, size.loadRows, [&](EngineStatement& s, int i) {
        s.bind(1, 2020 + i % 7);
        s.bind(2, 1 + i % 2);
        s.bind(3, 1 + (i * 31) % disciplines);
        s.bind(4, 1 + i % teachers);
        s.bind(5, i % 40);
    });
    db->executeScript(QStringLiteral("COMMIT"));
}

qint64 addHeavyTeacher(const QString& path, int loadRows)
{
    const std::unique_ptr<SqliteEngine> db =
        SqliteEngine::create(QFileInfo(path).absoluteFilePath());
    db->executeScript(QStringLiteral("BEGIN"));
    db->executeScript(QStringLiteral(
        "INSERT INTO Преподаватель(ФИО) VALUES('Иванов Алексей, ставка 200 000 строк')"));
    const qint64 teacher = db->lastInsertKey();
    const int disciplines = db->prepare(QStringLiteral("SELECT count(*) FROM Дисциплина"))
                                ->fetchAll()
                                .at(0)
                                .at(0)
                                .toInt();
    insertMany(*db, kInsertLoadRow, loadRows, [&](EngineStatement& s, int i) {
        s.bind(1, 2000 + i % 26);
        s.bind(2, 1 + i % 2);
        s.bind(3, 1 + (i * 17) % disciplines);
        s.bind(4, teacher);
        s.bind(5, i % 50);
    });
    db->executeScript(QStringLiteral("COMMIT"));
    return teacher;
}
