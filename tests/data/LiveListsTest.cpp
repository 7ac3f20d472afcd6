// Two copies of the program on one database, a file or a server: what the other copy (or another
// program) stores shows in this copy's lists by itself, within the feed's time and without a
// user action. New, changed and deleted rows; lookups and the remaining hours; the teacher list
// with its search in force; the current rows kept by key; a row in hand never touched, its save
// then meeting the conflict with its typed values kept. Also a server whose tables do not
// announce their changes (read on "Обновить"), and a file made of the bare tables.

#include "CurrentDir.h"
#include "DataModuleFixture.h"
#include "EngineMessages.h"
#include "RawDatabase.h"
#include "RecordingDialogs.h"
#include "StartedModule.h"
#include "Unit2.h"

#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The feed's time: a file is looked at every few hundred milliseconds, a server tells at once,
// and a burst is folded for a tenth of a second; this leaves room for a loaded machine.
constexpr int kWithinMs = 5000;

bool within(const std::function<bool()>& shown)
{
    return QTest::qWaitFor(shown, kWithinMs);
}

// The keys a list holds, in its order.
std::vector<qint64> keysOf(const TDataSet& list, const TField* key)
{
    std::vector<qint64> keys;
    for (int row = 0; row < list.recordCount(); ++row)
        keys.push_back(list.valueAt(row, key).toLongLong());
    return keys;
}

bool holds(const std::vector<qint64>& keys, qint64 key)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Counts how often a list was read anew (opened or refreshed) through one of its data sources.
class ReadCount : public TDataLink {
public:
    explicit ReadCount(TDataSource* source) { setDataSource(source); }
    int reads = 0;

protected:
    void dataSetChanged() override { ++reads; }
};

class LiveListsTest : public ::testing::TestWithParam<EngineKind> {
protected:
    void SetUp() override
    {
        m_algebra = m_db->insert(
            QStringLiteral("INSERT INTO Дисциплина (Дисциплина, Часы) VALUES ('Алгебра', 72)"));
        m_ivanov =
            m_db->insert(QStringLiteral("INSERT INTO Преподаватель (ФИО) VALUES ('Иванов Иван')"));
        m_first = addLoad(10);
        m_second = addLoad(20);
        m_module = startDataModule();
        for (const QString& text : m_dialogs.texts())
            ADD_FAILURE() << "shown at start-up: " << text.toStdString();
        std::vector<qint64> listed = loadKeys();
        std::sort(listed.begin(), listed.end());
        ASSERT_EQ(listed, (std::vector<qint64>{m_first, m_second}));
    }

    void TearDown() override
    {
        m_other.reset();
        m_module.reset();
        DataModule2 = nullptr;
        for (const QString& text : m_dialogs.texts())
            ADD_FAILURE() << "shown: " << text.toStdString();
    }

    qint64 addLoad(int conducted) const
    {
        return m_db->insert(
            QStringLiteral(
                "INSERT INTO Тарвело (Год, Семестр, Дисциплина, Преподаватель, Проведено) "
                "VALUES (2026, 1, ?, ?, ?)"),
            {m_algebra, m_ivanov, conducted});
    }
    std::vector<qint64> loadKeys() const
    {
        return keysOf(*m_module->Tarvelo, m_module->TarveloКод);
    }
    std::vector<qint64> teacherKeys() const
    {
        return keysOf(*m_module->Prepod, m_module->PrepodКод);
    }
    // A load row's value as the list shows it; null when the row is not listed.
    QVariant shownLoad(qint64 key, const TField* field) const
    {
        const std::vector<qint64> keys = loadKeys();
        const auto at = std::find(keys.begin(), keys.end(), key);
        return at == keys.end() ? QVariant()
                                : m_module->Tarvelo->valueAt(int(at - keys.begin()), field);
    }
    qint64 storedConducted(qint64 key) const
    {
        return m_db->scalar(QStringLiteral("SELECT Проведено FROM Тарвело WHERE Код = ?"), {key})
            .toLongLong();
    }

    std::unique_ptr<RawDatabase> m_db = RawDatabase::make(GetParam());
    CurrentDir m_folder{m_db->folder()};
    RecordingDialogs m_dialogs;
    std::unique_ptr<TDataModule2> m_module;
    std::unique_ptr<TDataModule2> m_other; // the second copy, where a test makes one
    qint64 m_algebra = 0;
    qint64 m_ivanov = 0;
    qint64 m_first = 0;
    qint64 m_second = 0;
};

TEST_P(LiveListsTest, AnotherProgramsChangesShowByThemselves)
{
    TDataModule2& dm = *m_module;
    EXPECT_TRUE(dm.ADOConnection1->followsOthersChanges());
    // The second load row listed is current: a re-read that forgot it would land on the first.
    dm.Tarvelo->moveTo(1);
    const qint64 current = dm.TarveloКод->value().toLongLong();
    qint64 added = 0;
    const struct {
        const char* what;
        std::function<void()> change;
        std::function<bool()> shown;
    } cases[] = {
        {"a new load row of the current teacher appears", [&] { added = addLoad(5); },
         [&] { return holds(loadKeys(), added); }},
        {"a changed value shows, with its remaining hours",
         [&] {
             m_db->exec(QStringLiteral("UPDATE Тарвело SET Проведено = 50 WHERE Код = ?"),
                        {m_first});
         },
         [&] {
             return shownLoad(m_first, dm.TarveloProvedeno).toLongLong() == 50
                    && shownLoad(m_first, dm.TarveloOstaloc).toLongLong() == 22;
         }},
        {"a discipline renamed shows in the load rows' lookup",
         [&] {
             m_db->exec(QStringLiteral("UPDATE Дисциплина SET Дисциплина = 'Геометрия', Часы = 80 "
                                       "WHERE Код = ?"),
                        {m_algebra});
         },
         [&] {
             return shownLoad(m_second, dm.TarveloDisciolina).toString()
                        == QStringLiteral("Геометрия")
                    && shownLoad(m_second, dm.TarveloOstaloc).toLongLong() == 60;
         }},
        {"a deleted load row goes",
         [&] { m_db->exec(QStringLiteral("DELETE FROM Тарвело WHERE Код = ?"), {added}); },
         [&] { return !holds(loadKeys(), added) && dm.Tarvelo->recordCount() == 2; }},
        {"a new teacher appears in the list, before the current one",
         [&] {
             m_db->insert(
                 QStringLiteral("INSERT INTO Преподаватель (ФИО) VALUES ('Абрамов Андрей')"));
         },
         [&] { return dm.Prepod->recordCount() == 2; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_TRUE(within(c.shown));
        // The current rows stay by key: the teacher (now second in name order) and the load row.
        EXPECT_EQ(dm.PrepodКод->value().toLongLong(), m_ivanov);
        EXPECT_EQ(dm.TarveloКод->value().toLongLong(), current);
    }
}

// A change is followed by reading the lists it concerns, each once: a burst of changes to load
// rows must not read the whole teacher list each time, and the teacher list read anew reads the
// current teacher's load rows with it, not a second time.
TEST_P(LiveListsTest, OnlyTheListsAChangeConcernsAreReadOnce)
{
    TDataModule2& dm = *m_module;
    const struct {
        const char* what;
        QString sql;
        std::function<bool()> shown;
        int teacherReads;
        int disciplineReads;
    } cases[] = {
        {"a load row changed",
         QStringLiteral("UPDATE Тарвело SET Проведено = 51 WHERE Код = %1").arg(m_first),
         [&] { return shownLoad(m_first, dm.TarveloProvedeno).toLongLong() == 51; }, 0, 0},
        {"a discipline's hours changed",
         QStringLiteral("UPDATE Дисциплина SET Часы = 90 WHERE Код = %1").arg(m_algebra),
         [&] { return shownLoad(m_first, dm.TarveloOstaloc).toLongLong() == 39; }, 0, 1},
        {"a teacher renamed",
         QStringLiteral("UPDATE Преподаватель SET ФИО = 'Иванов Илья' WHERE Код = %1")
             .arg(m_ivanov),
         [&] { return dm.PrepodФИО->value().toString() == QStringLiteral("Иванов Илья"); }, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReadCount teachers(dm.Prepod_DS);
        ReadCount disciplines(dm.Disciplina_DS);
        ReadCount loads(dm.Tarvelo_DS);
        m_db->exec(c.sql);
        EXPECT_TRUE(within(c.shown));
        QTest::qWait(1000); // any look or read still due after the change
        EXPECT_EQ(teachers.reads, c.teacherReads);
        EXPECT_EQ(disciplines.reads, c.disciplineReads);
        EXPECT_EQ(loads.reads, 1);
    }
}

TEST_P(LiveListsTest, SecondCopysSavesShowInTheFirst)
{
    m_other = startDataModule();
    TDataModule2& other = *m_other;
    ASSERT_TRUE(other.Tarvelo->locate(QStringLiteral("Код"), m_first));
    other.Tarvelo->edit();
    other.TarveloProvedeno->setValue(44);
    other.Tarvelo->post();
    EXPECT_TRUE(within([&] { return shownLoad(m_first, m_module->TarveloProvedeno) == 44; }));

    other.Tarvelo->append();
    other.TarveloГод->setValue(2027);
    other.Tarvelo->post();
    const qint64 added = other.TarveloКод->value().toLongLong();
    EXPECT_TRUE(within([&] { return holds(loadKeys(), added); }));

    other.Tarvelo->Delete();
    EXPECT_TRUE(within([&] { return !holds(loadKeys(), added); }));
}

TEST_P(LiveListsTest, RowInHandIsLeftAndItsSaveMeetsTheConflict)
{
    TDataModule2& dm = *m_module;
    ASSERT_TRUE(dm.Tarvelo->locate(QStringLiteral("Код"), m_first));
    dm.Tarvelo->edit();
    dm.TarveloProvedeno->setValue(40);
    m_db->exec(QStringLiteral("UPDATE Тарвело SET Проведено = 31 WHERE Код = ?"), {m_first});
    m_db->insert(QStringLiteral("INSERT INTO Дисциплина (Дисциплина, Часы) VALUES ('Физика', 36)"));
    // The other lists follow; the row in hand knows its stored row moved on.
    EXPECT_TRUE(within([&] { return dm.Disciplina->recordCount() == 2; }));
    EXPECT_TRUE(within([&] { return dm.Tarvelo->storedRowMovedOn(); }));
    EXPECT_EQ(dm.Tarvelo->state(), TDataSetState::dsEdit);
    EXPECT_EQ(dm.TarveloКод->value().toLongLong(), m_first);
    EXPECT_EQ(dm.TarveloProvedeno->value().toLongLong(), 40);

    try {
        dm.Tarvelo->post();
        ADD_FAILURE() << "saved over the other program's change";
    } catch (const EEngineError& error) {
        EXPECT_EQ(error.message(), EngineMessages::conflictError().message());
    }
    EXPECT_EQ(dm.Tarvelo->state(), TDataSetState::dsEdit);
    EXPECT_EQ(dm.TarveloProvedeno->value().toLongLong(), 40);
    EXPECT_EQ(storedConducted(m_first), 31);

    // Given up, the row shows what is stored, by itself.
    dm.Tarvelo->cancel();
    EXPECT_TRUE(within([&] { return shownLoad(m_first, dm.TarveloProvedeno) == 31; }));
    EXPECT_FALSE(dm.Tarvelo->storedRowMovedOn());
}

TEST_P(LiveListsTest, TeacherListKeepsItsSearch)
{
    TADOQuery* teachers = m_module->Prepod;
    teachers->SQL.clear();
    teachers->SQL.add(QStringLiteral("SELECT Преподаватель.*"));
    teachers->SQL.add(QStringLiteral("FROM Преподаватель"));
    teachers->SQL.add(QStringLiteral("WHERE Преподаватель.ФИО LIKE :pattern"));
    teachers->SQL.add(
        QStringLiteral("ORDER BY Преподаватель.ФИО COLLATE RUSSIAN, Преподаватель.Код;"));
    teachers->setParameter(QStringLiteral("pattern"), QStringLiteral("%ив%"));
    teachers->open();
    const qint64 smirnova =
        m_db->insert(QStringLiteral("INSERT INTO Преподаватель (ФИО) VALUES ('Смирнова Анна')"));
    const qint64 ivlev =
        m_db->insert(QStringLiteral("INSERT INTO Преподаватель (ФИО) VALUES ('Ивлев Пётр')"));
    EXPECT_TRUE(within([&] { return holds(teacherKeys(), ivlev); }));
    EXPECT_FALSE(holds(teacherKeys(), smirnova));
    EXPECT_EQ(m_module->PrepodКод->value().toLongLong(), m_ivanov);
}

// "Обновить" reads every list anew, keeping the current rows by key, and leaves a row in hand
// as it is.
TEST_P(LiveListsTest, RefreshByHandLeavesTheRowInHand)
{
    TDataModule2& dm = *m_module;
    dm.Tarvelo->moveTo(1);
    const qint64 current = dm.TarveloКод->value().toLongLong();
    dm.Tarvelo->edit();
    dm.TarveloProvedeno->setValue(41);
    const qint64 physics = m_db->insert(
        QStringLiteral("INSERT INTO Дисциплина (Дисциплина, Часы) VALUES ('Физика', 36)"));
    dm.refreshShownLists();
    EXPECT_TRUE(
        holds(keysOf(*dm.Disciplina, dm.Disciplina->fieldByName(QStringLiteral("Код"))), physics));
    EXPECT_EQ(dm.Tarvelo->state(), TDataSetState::dsEdit);
    EXPECT_EQ(dm.TarveloКод->value().toLongLong(), current);
    EXPECT_EQ(dm.TarveloProvedeno->value().toLongLong(), 41);
    dm.Tarvelo->post();
    EXPECT_EQ(storedConducted(current), 41);
}

INSTANTIATE_TEST_SUITE_P(BothEngines, LiveListsTest, ::testing::ValuesIn(kBothEngines),
                         [](const auto& info) { return engineName(info.param); });

// A server database made by an earlier version, its tables without the triggers: the program
// works as before, says that it does not follow, and "Обновить" shows others' rows.
TEST(ServerWithoutAnnouncementsTest, RefreshByHandShowsOthersRows)
{
    const std::unique_ptr<RawDatabase> db = RawDatabase::make(EngineKind::Postgresql);
    for (const char* table : {"Преподаватель", "Дисциплина", "Тарвело"})
        db->exec(QStringLiteral("DROP TRIGGER announce_changed_row ON %1")
                     .arg(QString::fromUtf8(table)));
    const qint64 teacher =
        db->insert(QStringLiteral("INSERT INTO Преподаватель (ФИО) VALUES ('Иванов Иван')"));
    CurrentDir folder(db->folder());
    RecordingDialogs dialogs;
    std::unique_ptr<TDataModule2> module = startDataModule();
    EXPECT_FALSE(module->ADOConnection1->followsOthersChanges());
    const qint64 load = db->insert(
        QStringLiteral("INSERT INTO Тарвело (Год, Преподаватель) VALUES (2026, ?)"), {teacher});
    module->refreshShownLists();
    ASSERT_EQ(module->Tarvelo->recordCount(), 1);
    EXPECT_EQ(module->TarveloКод->value().toLongLong(), load);
    EXPECT_TRUE(dialogs.texts().empty());
    module.reset();
    DataModule2 = nullptr;
}

// A file of the bare tables (no declared keys or references) follows another program as well.
class BareFileLiveTest : public DataModuleFixture {
protected:
    BareFileLiveTest() : DataModuleFixture(TempDatabase::Schema::bare) {}
};

TEST_F(BareFileLiveTest, AnotherProgramsRowsShowByThemselves)
{
    const qint64 teacher = addTeacher(QStringLiteral("Иванов Иван"));
    const qint64 discipline = addDiscipline(QStringLiteral("Алгебра"), 72);
    const qint64 first = addLoad(teacher, discipline, 10);
    const qint64 second = addLoad(teacher, discipline, 20);
    makeModule();
    module->Tarvelo->moveTo(1);
    const qint64 added = addLoad(teacher, discipline, 30);
    EXPECT_TRUE(within([&] { return listedLoadKeys().size() == 3; }));
    EXPECT_EQ(listedLoadKeys(), (std::vector<qint64>{first, second, added}));
    EXPECT_EQ(module->TarveloКод->value().toLongLong(), second);
    db.exec(QStringLiteral("DELETE FROM Тарвело WHERE Код = ?"), {first});
    EXPECT_TRUE(within([&] { return listedLoadKeys().size() == 2; }));
    EXPECT_EQ(module->TarveloКод->value().toLongLong(), second);
    EXPECT_TRUE(dialogs.texts().empty());
}

} // namespace
