#pragma once
// A data module made as at start-up on a fresh database file in the working directory, with
// every box recorded instead of shown.

#include "CurrentDir.h"
#include "RecordingDialogs.h"
#include "StartedModule.h"
#include "TempDatabase.h"
#include "Unit2.h"

#include <gtest/gtest.h>
#include <memory>

class DataModuleFixture : public ::testing::Test {
protected:
    explicit DataModuleFixture(TempDatabase::Schema schema = TempDatabase::Schema::ours)
        : db(schema)
    {}

    // Makes the module in the database's folder as at start-up.
    void makeModule()
    {
        m_cwd = std::make_unique<CurrentDir>(db.folder());
        module = startDataModule();
    }

    void TearDown() override
    {
        module.reset();
        DataModule2 = nullptr;
    }

    qint64 addTeacher(const QString& name, std::optional<qint64> key = std::nullopt)
    {
        if (key)
            return db.insert(QStringLiteral("INSERT INTO Преподаватель(Код, ФИО) VALUES(?, ?)"),
                             {*key, name});
        return db.insert(QStringLiteral("INSERT INTO Преподаватель(ФИО) VALUES(?)"), {name});
    }
    qint64 addDiscipline(const QString& name, const QVariant& hours)
    {
        return db.insert(QStringLiteral("INSERT INTO Дисциплина(Дисциплина, Часы) VALUES(?, ?)"),
                         {name, hours});
    }
    qint64 addLoad(const QVariant& teacher, const QVariant& discipline,
                   const QVariant& conducted = {})
    {
        return db.insert(QStringLiteral("INSERT INTO Тарвело(Год, Семестр, Дисциплина, "
                                        "Преподаватель, Проведено) VALUES(2026, 1, ?, ?, ?)"),
                         {discipline, teacher, conducted});
    }
    // The load rows' keys as the load dataset lists them.
    std::vector<qint64> listedLoadKeys() const
    {
        std::vector<qint64> keys;
        for (int row = 0; row < module->Tarvelo->recordCount(); ++row)
            keys.push_back(module->Tarvelo->valueAt(row, module->TarveloКод).toLongLong());
        return keys;
    }

    TempDatabase db;
    RecordingDialogs dialogs;
    std::unique_ptr<TDataModule2> module;

private:
    std::unique_ptr<CurrentDir> m_cwd;
};
