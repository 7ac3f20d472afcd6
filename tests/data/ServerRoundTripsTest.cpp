// What the everyday actions cost on a server in round trips, each one a wait for the server's
// answer that a slow network makes the user feel: the start of the data module as the program
// starts it, a move to another teacher, a search, a save of a changed load row and of a new one,
// and a delete. Each action is counted
// twice: by the engine's own count and by a relay on the socket that counts the server's
// answers, so a wait the engine forgets to count shows as well as one too many. A new session's
// set-up is a part of its own in the session's first round trip (so that nothing the request
// does can undo it), and the server answers that part apart. Every action is
// also checked to have done its work, on our own schema and on the bare tables.

#include "CurrentDir.h"
#include "DatabaseSettings.h"
#include "PostgresRoundTrips.h"
#include "RecordingDialogs.h"
#include "SocketProxy.h"
#include "StartedModule.h"
#include "TempServerDatabase.h"
#include "Unit2.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Our schema without the references between the tables and without the indexes on them.
const char* const kBareTables =
    "CREATE TABLE Преподаватель (Код INTEGER GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
    "ФИО VARCHAR(255) COLLATE \"C\");"
    "CREATE TABLE Дисциплина (Код INTEGER GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
    "Дисциплина VARCHAR(255) COLLATE \"C\", Часы INTEGER);"
    "CREATE TABLE Тарвело (Код INTEGER GENERATED ALWAYS AS IDENTITY PRIMARY KEY, Год INTEGER, "
    "Семестр INTEGER, Дисциплина INTEGER, Преподаватель INTEGER, Проведено INTEGER);";

enum class Tables { ours, bare };

void PrintTo(Tables tables, std::ostream* out)
{
    *out << (tables == Tables::ours ? "our schema" : "bare tables");
}

class ServerRoundTripsTest : public ::testing::TestWithParam<Tables> {
protected:
    ServerRoundTripsTest() : m_db(GetParam() == Tables::ours)
    {
        if (GetParam() == Tables::bare)
            m_db.exec(QString::fromUtf8(kBareTables));
        const qint64 algebra = m_db.insert(QStringLiteral(
            "INSERT INTO Дисциплина (Дисциплина, Часы) VALUES ('Алгебра', 72) RETURNING Код"));
        for (const char* name : {"Иванов Иван", "Петров Пётр", "Сидоров Сидор"}) {
            const qint64 teacher = m_db.insert(
                QStringLiteral("INSERT INTO Преподаватель (ФИО) VALUES ($1) RETURNING Код"),
                {QString::fromUtf8(name)});
            m_teachers.push_back(teacher);
            for (int year : {2025, 2026})
                m_db.exec(QStringLiteral("INSERT INTO Тарвело (Год, Семестр, Дисциплина, "
                                         "Преподаватель, Проведено) VALUES ($1, 1, $2, $3, 10)"),
                          {year, algebra, teacher});
        }
        QFile settings(m_folder.filePath(DatabaseSettings::fileName()));
        if (!settings.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write tarvelo.conf");
        settings.write("[database]\npostgresql=\"" + m_proxy.conninfo(m_db.name()).toUtf8()
                       + "\"\n");
    }

    ~ServerRoundTripsTest() override
    {
        m_module.reset();
        DataModule2 = nullptr;
    }

    // The round trips that `action` costs, by the engine's count and by the relay's.
    struct Cost {
        long long counted = 0;
        int relayed = 0;
        int sessions = 0;
    };
    Cost cost(const std::function<void()>& action)
    {
        const long long counted = PostgresRoundTrips::total();
        const int relayed = m_proxy.answers();
        const int sessions = m_proxy.sessions();
        action();
        return {PostgresRoundTrips::total() - counted, m_proxy.answers() - relayed,
                m_proxy.sessions() - sessions};
    }

    // The teachers whose load rows the load list shows.
    std::vector<qint64> loadTeachers() const
    {
        std::vector<qint64> teachers;
        TADOQuery& loads = *m_module->Tarvelo;
        for (int row = 0; row < loads.recordCount(); ++row)
            teachers.push_back(loads.valueAt(row, m_module->TarveloПреподаватель).toLongLong());
        return teachers;
    }

    TempServerDatabase m_db;
    SocketProxy m_proxy;
    QTemporaryDir m_folder;
    RecordingDialogs m_dialogs;
    std::unique_ptr<TDataModule2> m_module;
    std::vector<qint64> m_teachers;
};

TEST_P(ServerRoundTripsTest, EverydayActionsWaitForTheServerAsFewTimesAsTheyMust)
{
    const CurrentDir cwd(m_folder.path());
    struct Step {
        const char* name;
        long long budget;
        std::function<void()> action;
        std::function<void()> check;
        int laterParts = 0; // parts of its round trips that the server answers apart
    };
    const Step steps[] = {
        {"start-up", 3, [&] { m_module = startDataModule(); },
         [&] {
             ASSERT_TRUE(m_module->Prepod->active());
             EXPECT_EQ(m_module->Prepod->recordCount(), 3);
             EXPECT_EQ(m_module->Disciplina->recordCount(), 1);
             EXPECT_EQ(loadTeachers(), std::vector<qint64>(2, m_teachers[0]));
         }},
        {"move to the next teacher", 1, [&] { m_module->Prepod->next(); },
         [&] { EXPECT_EQ(loadTeachers(), std::vector<qint64>(2, m_teachers[1])); }},
        // The teachers found and the load of the first of them, read along with the list as
        // the list shown finds that teacher first.
        {"search", 1, [&] { m_module->findTeachers(QStringLiteral("СИДОР")); },
         [&] {
             EXPECT_EQ(m_module->Prepod->recordCount(), 1);
             EXPECT_EQ(loadTeachers(), std::vector<qint64>(2, m_teachers[2]));
         },
         1},
        // The write and its transaction's id go in a part of their own that the server commits
        // at its end, after it has sent their answers, so that a commit whose answer is lost can
        // still be settled.
        {"save of a load row", 1,
         [&] {
             m_module->Tarvelo->edit();
             m_module->TarveloProvedeno->setValue(44);
             m_module->Tarvelo->post();
         },
         [&] {
             EXPECT_EQ(m_db.scalar(QStringLiteral("SELECT count(*) FROM Тарвело WHERE "
                                                  "Проведено = 44 AND Преподаватель = $1"),
                                   {m_teachers[2]})
                           .toLongLong(),
                       1);
             EXPECT_EQ(m_module->Tarvelo->state(), TDataSetState::dsBrowse);
         }},
        // A new row's commit waits apart: its transaction's id must be known before it commits,
        // as nothing else tells the row from another user's.
        {"save of a new load row", 2,
         [&] {
             m_module->Tarvelo->append();
             m_module->TarveloГод->setValue(2027);
             m_module->TarveloProvedeno->setValue(45);
             m_module->Tarvelo->post();
         },
         [&] {
             EXPECT_EQ(m_db.scalar(QStringLiteral("SELECT count(*) FROM Тарвело WHERE "
                                                  "Проведено = 45 AND Год = 2027"))
                           .toLongLong(),
                       1);
             EXPECT_EQ(m_module->Tarvelo->state(), TDataSetState::dsBrowse);
         }},
        {"delete of a load row", 1, [&] { m_module->Tarvelo->Delete(); },
         [&] {
             EXPECT_EQ(m_db.scalar(QStringLiteral("SELECT count(*) FROM Тарвело WHERE "
                                                  "Проведено = 45"))
                           .toLongLong(),
                       0);
         }},
        // The list shown holds Сидоров alone, whom it takes for the first found: the load read
        // along is another teacher's, so the first one's is read after the list.
        {"search that the list shown cannot foresee", 2,
         [&] { m_module->findTeachers(QStringLiteral("ов")); },
         [&] {
             EXPECT_EQ(m_module->Prepod->recordCount(), 3);
             EXPECT_EQ(loadTeachers(), std::vector<qint64>(2, m_teachers[0]));
         },
         1},
    };
    for (const Step& step : steps) {
        const Cost spent = cost(step.action);
        EXPECT_EQ(spent.counted, step.budget) << step.name;
        EXPECT_EQ(spent.relayed, spent.counted + spent.sessions + step.laterParts) << step.name;
        step.check();
        ASSERT_TRUE(m_dialogs.boxes.empty())
            << step.name << ": " << m_dialogs.texts().front().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(BothSchemas, ServerRoundTripsTest,
                         ::testing::Values(Tables::ours, Tables::bare));

} // namespace
