// Start-up with a tarvelo.conf whose server cannot be reached, or which holds a password: the
// connection and the three queries each show their failure, in Russian, naming the server (or
// socket) and the reason, and the data module is made with its datasets closed.

#include "CurrentDir.h"
#include "DatabaseSettings.h"
#include "Dialogs.h"
#include "ErrorDisplay.h"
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
        {"no server", "[database]\npostgresql=\"host=" + socketFolder.toUtf8() + " dbname=tarvelo\"\n",
         {QStringLiteral("Не удаётся подключиться к серверу базы данных"),
          QStringLiteral("сокет «%1/.s.PGSQL.5432»").arg(socketFolder), QStringLiteral("сервер не запущен")}},
        {"password in the file", "[database]\npostgresql=\"host=db dbname=tarvelo password=секрет\"\n",
         {QStringLiteral("записан пароль"), QStringLiteral("~/.pgpass")}},
    };
    for (const auto& test : cases) {
        QFile settings(folder.filePath(DatabaseSettings::fileName()));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(test.settings);
        settings.close();
        const CurrentDir cwd(folder.path());
        RecordingDialogs dialogs;
        auto module = std::make_unique<TDataModule2>();
        DataModule2 = module.get();
        module->readStoredForm();
        for (TComponent* component : module->components()) {
            try {
                component->loaded();
            } catch (const Exception& error) {
                ErrorDisplay::show(error);
            }
        }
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

} // namespace
