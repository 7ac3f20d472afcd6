/*
 * Fills a database with invented teachers, disciplines and load rows inside one transaction.
 * Teachers and disciplines go in first, and the keys the database gives them are collected,
 * because the load rows refer to them. Names are computed from the row's index and the other
 * values come from a generator with a fixed seed, so the same size gives the same rows on every
 * run.
 */
#include "DemoRows.h"

#include "SqliteEngine.h"

#include <QStringList>
#include <algorithm>
#include <random>

namespace {

// Men's surnames; a woman's adds "а".
const QStringList surnames = {
    "Иванов",   "Смирнов", "Кузнецов", "Попов",   "Васильев", "Петров",   "Соколов",
    "Михайлов", "Новиков", "Фёдоров",  "Морозов", "Волков",   "Алексеев", "Лебедев",
    "Семёнов",  "Егоров",  "Павлов",   "Козлов",  "Степанов", "Николаев",
};
const QStringList menNames = {"Александр", "Сергей",  "Дмитрий",  "Андрей", "Алексей",
                              "Михаил",    "Николай", "Владимир", "Игорь",  "Юрий"};
const QStringList womenNames = {"Елена",    "Ольга", "Татьяна", "Наталья", "Ирина",
                                "Светлана", "Мария", "Анна",    "Галина",  "Людмила"};
// Patronymics without their ending: "ич" for a man, "на" for a woman.
const QStringList patronymics = {"Александрови", "Сергееви",  "Дмитриеви", "Андрееви",
                                 "Алексееви",    "Михайлови", "Николаеви", "Владимирови",
                                 "Игореви",      "Юрьеви"};

struct Discipline {
    const char* name;
    int hours;
};
const Discipline disciplines[] = {
    {"Математический анализ", 144},
    {"Линейная алгебра", 108},
    {"Дискретная математика", 72},
    {"Программирование", 144},
    {"Базы данных", 108},
    {"Операционные системы", 72},
    {"Компьютерные сети", 72},
    {"Физика", 144},
    {"Теория вероятностей", 108},
    {"Иностранный язык", 72},
    {"История", 36},
    {"Философия", 72},
    {"Экономика", 54},
    {"Численные методы", 72},
    {"Алгоритмы и структуры данных", 108},
    {"Теория графов", 54},
};

// Even indexes give men and odd ones women, both counting through the lists with n. Index 0 is
// "Иванов Александр Александрович"; index 1 has n = 0 and shift 11, which gives "Волкова Елена
// Сергеевна". Names start to repeat at index 400, where n = 200.
QString teacherName(int index)
{
    const bool woman = index % 2 == 1;
    const qsizetype n = index / 2;
    // Women's names start elsewhere in the lists, so neighbours do not read as siblings.
    const qsizetype shift = woman ? 11 : 0;
    QString surname = surnames[(n + shift) % surnames.size()];
    // Each full pass through the 20 surnames moves the first name on by one, so n = 20 gives
    // Иванов Сергей, not Иванов Александр again. Both name lists are indexed by the size of
    // menNames, so womenNames must not be shorter.
    const QString first =
        (woman ? womenNames : menNames)[(n + n / surnames.size()) % menNames.size()];
    // The step of 7 has no common factor with the 10 patronymics, so all of them get used.
    QString patronymic = patronymics[(n * 7 + shift + n / surnames.size()) % patronymics.size()];
    if (woman) {
        surname += QStringLiteral("а");
        // The stem's last letter goes before the ending is added: "Сергееви" becomes "Сергеев" and
        // then "Сергеевна".
        patronymic = patronymic.chopped(1) + QStringLiteral("на");
    } else {
        patronymic += QStringLiteral("ч");
    }
    return surname + QLatin1Char(' ') + first + QLatin1Char(' ') + patronymic;
}

} // namespace

void addDemoRows(SqliteEngine& db, const DemoSize& size)
{
    db.executeScript(QStringLiteral("BEGIN"));
    try {
        std::vector<qint64> teacherKeys;
        const std::unique_ptr<EngineStatement> teacher =
            db.prepare(QStringLiteral("INSERT INTO Преподаватель (ФИО) VALUES (?)"));
        for (int i = 0; i < size.teachers; ++i) {
            teacher->bind(1, teacherName(i));
            teacher->execute();
            // The key has to be read before the next insert replaces it.
            teacherKeys.push_back(db.lastInsertKey());
        }

        std::vector<qint64> disciplineKeys;
        std::vector<QVariant> disciplineHours;
        const int known = int(std::size(disciplines));
        const std::unique_ptr<EngineStatement> discipline =
            db.prepare(QStringLiteral("INSERT INTO Дисциплина (Дисциплина, Часы) VALUES (?, ?)"));
        for (int i = 0; i < size.disciplines; ++i) {
            QString name = QString::fromUtf8(disciplines[i % known].name);
            // Past the end of the list the names start over with a number: with 16 known
            // disciplines, index 16 becomes "Математический анализ 2".
            if (i >= known)
                name += QStringLiteral(" %1").arg(i / known + 1);
            const QVariant hours =
                i == size.disciplines - 1 ? QVariant() : QVariant(disciplines[i % known].hours);
            discipline->bind(1, name);
            discipline->bind(2, hours);
            discipline->execute();
            disciplineKeys.push_back(db.lastInsertKey());
            disciplineHours.push_back(hours);
        }

        // The last teacher is left without load rows.
        const int loaded = std::max(1, size.teachers - 1);
        // The standard fixes this generator's sequence, so the rows do not depend on the library.
        // Adding, removing or reordering a draw below changes the rows that follow.
        std::minstd_rand random(20240901);
        const std::unique_ptr<EngineStatement> load = db.prepare(QStringLiteral(
            "INSERT INTO Тарвело (Год, Семестр, Дисциплина, Преподаватель, Проведено) "
            "VALUES (?, ?, ?, ?, ?)"));
        // With a single teacher, who must stay without load, or with no disciplines to draw from,
        // no load rows are made.
        for (int i = 0; i < size.loadRows && size.teachers > 1 && size.disciplines > 0; ++i) {
            const size_t d = random() % disciplineKeys.size();
            // A discipline without hours still needs an upper bound for the hours conducted.
            const int hours = disciplineHours[d].isValid() ? disciplineHours[d].toInt() : 36;
            const bool notStarted = random() % 8 == 0;
            load->bind(1, 2022 + int(random() % 3));
            load->bind(2, 1 + int(random() % 2));
            load->bind(3, disciplineKeys[d]);
            load->bind(4, teacherKeys[size_t(i % loaded)]);
            // The remainder by hours + 1 makes the full number of hours possible: 36 hours give 0
            // to 36. About one row in eight has no value instead.
            load->bind(5, notStarted ? QVariant() : QVariant(int(random() % unsigned(hours + 1))));
            load->execute();
        }
        db.executeScript(QStringLiteral("COMMIT"));
    } catch (...) {
        db.rollBack();
        throw;
    }
}
