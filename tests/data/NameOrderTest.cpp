// The teacher list, the search's list and the disciplines that the drop-down offers come in the
// order a Russian reader expects (see RussianNames.h), with namesakes in key order: on a file of
// our schema, on a file of the bare tables (no index to walk) and on a server alike.

#include "CurrentDir.h"
#include "RawDatabase.h"
#include "RecordingDialogs.h"
#include "RussianNames.h"
#include "StartedModule.h"
#include "TempDatabase.h"
#include "Unit2.h"

#include <gtest/gtest.h>

namespace {

enum class Storage { File, BareFile, Server };

class NameOrderTest : public ::testing::TestWithParam<Storage> {
protected:
    NameOrderTest()
    {
        if (GetParam() == Storage::BareFile)
            m_bare = std::make_unique<TempDatabase>(TempDatabase::Schema::bare);
        else
            m_raw = RawDatabase::make(GetParam() == Storage::Server ? EngineKind::Postgresql
                                                                    : EngineKind::Sqlite);
    }

    qint64 insert(const QString& sql, const QVariantList& values) const
    {
        return m_bare ? m_bare->insert(sql, values) : m_raw->insert(sql, values);
    }
    QString folder() const { return m_bare ? m_bare->folder() : m_raw->folder(); }

    // Every name, backwards and with a namesake of "Ёж" added last, so that neither the order of
    // insertion nor that of the keys passes for the order of the names.
    void addNames(const QString& sql)
    {
        for (auto name = std::rbegin(kNamesInRussianOrder); name != std::rend(kNamesInRussianOrder);
             ++name)
            insert(sql, {QString::fromUtf8(*name)});
        insert(sql, {QStringLiteral("Ёж")});
    }

    static QStringList expectedNames()
    {
        QStringList names;
        for (const char* name : kNamesInRussianOrder)
            names << QString::fromUtf8(name);
        names.insert(names.indexOf(QStringLiteral("Ёж")), QStringLiteral("Ёж"));
        return names;
    }

    static QStringList listed(TADOQuery& query, const QString& field)
    {
        QStringList names;
        for (int row = 0; row < query.recordCount(); ++row)
            names << query.valueAt(row, query.fieldByName(field)).toString();
        return names;
    }

    std::unique_ptr<RawDatabase> m_raw;
    std::unique_ptr<TempDatabase> m_bare;
};

std::string storageName(const ::testing::TestParamInfo<Storage>& info)
{
    switch (info.param) {
    case Storage::File:
        return "File";
    case Storage::BareFile:
        return "BareFile";
    case Storage::Server:
        break;
    }
    return "Server";
}

INSTANTIATE_TEST_SUITE_P(Storages, NameOrderTest,
                         ::testing::Values(Storage::File, Storage::BareFile, Storage::Server),
                         storageName);

TEST_P(NameOrderTest, TeachersAndDisciplinesInRussianOrder)
{
    addNames(QStringLiteral("INSERT INTO Преподаватель(ФИО) VALUES(?)"));
    addNames(QStringLiteral("INSERT INTO Дисциплина(Дисциплина) VALUES(?)"));
    const CurrentDir cwd(folder());
    RecordingDialogs dialogs;
    std::unique_ptr<TDataModule2> module = startDataModule();
    ASSERT_TRUE(dialogs.texts().empty()) << dialogs.texts().front().toStdString();

    EXPECT_EQ(listed(*module->Prepod, QStringLiteral("ФИО")), expectedNames());
    EXPECT_EQ(listed(*module->Disciplina, QStringLiteral("Дисциплина")), expectedNames());
    const int firstЁж = int(expectedNames().indexOf(QStringLiteral("Ёж")));
    const TField* key = module->PrepodКод;
    EXPECT_LT(module->Prepod->valueAt(firstЁж, key).toLongLong(),
              module->Prepod->valueAt(firstЁж + 1, key).toLongLong());
    module.reset();
    DataModule2 = nullptr;
}

} // namespace
