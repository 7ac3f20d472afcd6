// Two copies of the program (two data modules, two connections) on one database, a file or a
// server: both save row by row without locks, and a save over the other copy's change of the
// same row fails with the conflict message and keeps the typed values, on either engine.

#include "CurrentDir.h"
#include "EngineMessages.h"
#include "RawDatabase.h"
#include "RecordingDialogs.h"
#include "StartedModule.h"
#include "Unit2.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

class TwoCopiesTest : public ::testing::TestWithParam<EngineKind> {
protected:
    void SetUp() override
    {
        const qint64 algebra = m_db->insert(
            QStringLiteral("INSERT INTO Дисциплина (Дисциплина, Часы) VALUES ('Алгебра', 72)"));
        const qint64 ivanov =
            m_db->insert(QStringLiteral("INSERT INTO Преподаватель (ФИО) VALUES ('Иванов Иван')"));
        m_load = m_db->insert(
            QStringLiteral(
                "INSERT INTO Тарвело (Год, Семестр, Дисциплина, Преподаватель, Проведено) "
                "VALUES (2026, 1, ?, ?, 30)"),
            {algebra, ivanov});
        m_first = makeModule();
        m_second = makeModule();
    }

    void TearDown() override
    {
        m_second.reset();
        m_first.reset();
        DataModule2 = nullptr;
    }

    // A copy's data module, made as at start-up.
    std::unique_ptr<TDataModule2> makeModule()
    {
        std::unique_ptr<TDataModule2> module = startDataModule();
        for (const QString& text : m_dialogs.texts())
            ADD_FAILURE() << "shown at start-up: " << text.toStdString();
        EXPECT_EQ(module->Tarvelo->recordCount(), 1);
        return module;
    }

    static void setConducted(TDataModule2& module, int value)
    {
        module.Tarvelo->edit();
        module.TarveloProvedeno->setValue(value);
    }

    qint64 storedConducted() const
    {
        return m_db->scalar(QStringLiteral("SELECT Проведено FROM Тарвело WHERE Код = ?"), {m_load})
            .toLongLong();
    }

    std::unique_ptr<RawDatabase> m_db = RawDatabase::make(GetParam());
    CurrentDir m_folder{m_db->folder()};
    RecordingDialogs m_dialogs;
    std::unique_ptr<TDataModule2> m_first;
    std::unique_ptr<TDataModule2> m_second;
    qint64 m_load = 0;
};

TEST_P(TwoCopiesTest, SecondSaveOfOneRowFailsAndKeepsItsValues)
{
    setConducted(*m_first, 31);
    m_first->Tarvelo->post();
    EXPECT_EQ(storedConducted(), 31);

    setConducted(*m_second, 40);
    try {
        m_second->Tarvelo->post();
        FAIL() << "saved over the other copy's change";
    } catch (const EEngineError& error) {
        EXPECT_EQ(error.message(), EngineMessages::conflictError().message());
    }
    EXPECT_EQ(m_second->Tarvelo->state(), TDataSetState::dsEdit);
    EXPECT_EQ(m_second->TarveloProvedeno->value().toLongLong(), 40);
    EXPECT_EQ(storedConducted(), 31);

    // Read again, the second copy sees the first one's save and saves over it knowingly.
    m_second->Tarvelo->cancel();
    m_second->Tarvelo->refresh();
    EXPECT_EQ(m_second->TarveloProvedeno->value().toLongLong(), 31);
    setConducted(*m_second, 40);
    m_second->Tarvelo->post();
    EXPECT_EQ(storedConducted(), 40);
}

TEST_P(TwoCopiesTest, SavesOfDifferentRowsBothArrive)
{
    m_first->Tarvelo->insert();
    m_first->TarveloГод->setValue(2027);
    m_first->Tarvelo->post();
    setConducted(*m_second, 12);
    m_second->Tarvelo->post();
    EXPECT_EQ(storedConducted(), 12);
    EXPECT_EQ(
        m_db->scalar(QStringLiteral("SELECT count(*) FROM Тарвело WHERE Год = 2027")).toLongLong(),
        1);
}

INSTANTIATE_TEST_SUITE_P(BothEngines, TwoCopiesTest, ::testing::ValuesIn(kBothEngines),
                         [](const auto& info) { return engineName(info.param); });

} // namespace
