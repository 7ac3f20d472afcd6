// Start-up with a tarvelo.conf whose server cannot be reached, or which holds a password: the
// connection and the three queries each show their failure, in Russian, naming the server (or
// socket) and the reason, and the data module is made with its datasets closed. A server that
// restarts while the program runs: the next save arrives; a save while it is away fails aloud
// and keeps the typed value for the save after its return.

#include "CurrentDir.h"
#include "DatabaseSettings.h"
#include "EngineMessages.h"
#include "PostgresServer.h"
#include "RawDatabase.h"
#include "RecordingDialogs.h"
#include "StartedModule.h"
#include "Unit2.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ServerStartTest, ServerOutOfReachShowsFourClearMessagesAndClosedDatasets)
{
    QTemporaryDir folder;
    const QString socketFolder = folder.filePath(QStringLiteral("нет-сервера"));
    const struct {
        const char* name;
        QByteArray settings;
        QStringList parts; // each message holds all of them
    } cases[] = {
        {"no server",
         "[database]\npostgresql=\"host=" + socketFolder.toUtf8() + " dbname=tarvelo\"\n",
         {QStringLiteral("Не удаётся подключиться к серверу базы данных"),
          QStringLiteral("сокет «%1/.s.PGSQL.5432»").arg(socketFolder),
          QStringLiteral("сервер не запущен")}},
        {"password in the file",
         "[database]\npostgresql=\"host=db dbname=tarvelo password=секрет\"\n",
         {QStringLiteral("записан пароль"), QStringLiteral("~/.pgpass")}},
    };
    for (const auto& test : cases) {
        QFile settings(folder.filePath(DatabaseSettings::fileName()));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(test.settings);
        settings.close();
        const CurrentDir cwd(folder.path());
        RecordingDialogs dialogs;
        std::unique_ptr<TDataModule2> module = startDataModule();
        const std::vector<QString> texts = dialogs.texts();
        EXPECT_EQ(texts.size(), 4u) << test.name;
        for (const QString& text : texts) {
            for (const QString& part : test.parts)
                EXPECT_TRUE(text.contains(part)) << test.name << ": " << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("секрет"))) << test.name;
        }
        EXPECT_FALSE(module->Tarvelo->active()) << test.name;
        EXPECT_FALSE(module->Prepod->active()) << test.name;
        EXPECT_FALSE(module->Disciplina->active()) << test.name;
        module.reset();
        DataModule2 = nullptr;
    }
}

TEST(ServerStartTest, SaveAfterARestartArrivesAndASaveWhileAwayKeepsTheTypedValue)
{
    const std::unique_ptr<RawDatabase> db = RawDatabase::make(EngineKind::Postgresql);
    const qint64 algebra = db->insert(
        QStringLiteral("INSERT INTO Дисциплина (Дисциплина, Часы) VALUES ('Алгебра', 72)"));
    const qint64 ivanov =
        db->insert(QStringLiteral("INSERT INTO Преподаватель (ФИО) VALUES ('Иванов Иван')"));
    const qint64 load =
        db->insert(QStringLiteral("INSERT INTO Тарвело (Год, Семестр, Дисциплина, Преподаватель, "
                                  "Проведено) VALUES (2026, 1, ?, ?, 30)"),
                   {algebra, ivanov});
    const CurrentDir cwd(db->folder());
    RecordingDialogs dialogs;
    std::unique_ptr<TDataModule2> module = startDataModule();
    ASSERT_EQ(module->Tarvelo->recordCount(), 1);
    const auto stored = [&] {
        return db->scalar(QStringLiteral("SELECT Проведено FROM Тарвело WHERE Код = ?"), {load})
            .toLongLong();
    };

    PostgresServer::shared().restart();
    module->Tarvelo->edit();
    module->TarveloProvedeno->setValue(31);
    module->Tarvelo->post();
    EXPECT_EQ(stored(), 31);

    PostgresServer::shared().stop();
    module->Tarvelo->edit();
    module->TarveloProvedeno->setValue(32);
    try {
        module->Tarvelo->post();
        ADD_FAILURE() << "saved while the server was stopped";
    } catch (const EEngineError& error) {
        EXPECT_TRUE(error.message().contains(PostgresServer::shared().socketFolder()))
            << error.message().toStdString();
    }
    EXPECT_EQ(module->Tarvelo->state(), TDataSetState::dsEdit);
    EXPECT_EQ(module->TarveloProvedeno->value().toLongLong(), 32);

    PostgresServer::shared().start();
    module->Tarvelo->post();
    EXPECT_EQ(stored(), 32);
    EXPECT_TRUE(dialogs.boxes.empty());
    module.reset();
    DataModule2 = nullptr;
}

} // namespace
