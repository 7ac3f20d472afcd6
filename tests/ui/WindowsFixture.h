#pragma once
// The program made in-process as at start-up (main window, data module, disciplines window) in
// the folder of a fresh database on either engine (a db.mdb, or a tarvelo.conf naming a database
// on the test server), with every box recorded instead of shown. `db` is another program's
// connection to that database. The user's settings live in a folder of the test's own.

#include "CurrentDir.h"
#include "EngineChoice.h"
#include "RawDatabase.h"
#include "RecordingDialogs.h"
#include "TApplication.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

// The databases a test of the windows runs on as a table: each engine with the project's schema,
// and a file of the bare tables alone (no indexes, no declared references).
struct DatabaseSetup {
    const char* name;
    EngineKind engine;
    bool bare = false;
};

inline const DatabaseSetup kDatabaseSetups[] = {
    {"Sqlite", EngineKind::Sqlite, false},
    {"Postgresql", EngineKind::Postgresql, false},
    {"SqliteBareTables", EngineKind::Sqlite, true},
};

inline void PrintTo(const DatabaseSetup& setup, std::ostream* out)
{
    *out << setup.name;
}

class WindowsFixture : public ::testing::Test {
protected:
    explicit WindowsFixture(EngineKind engine = EngineKind::Sqlite)
        : WindowsFixture(DatabaseSetup{"", engine, false})
    {}
    explicit WindowsFixture(const DatabaseSetup& setup)
        : m_database(setup.bare ? RawDatabase::makeBareFile() : RawDatabase::make(setup.engine)),
          db(*m_database)
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    }

    // Starts the program in the database's folder.
    void start() { start(db.folder()); }
    // Starts the program in `folder`, which must outlive the test.
    void start(const QString& folder)
    {
        m_cwd.reset(); // a second start: the first one's folder is left before it is entered again
        m_cwd = std::make_unique<CurrentDir>(folder);
        TADOConnection::setEngineOpener(EngineChoice::inFolder(folder));
        static int argc = 1;
        static char name[] = "Tarvelo";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<TApplication>(argc, argv);
        app->Initialize();
        app->MainFormOnTaskBar = true;
        app->CreateForm(Form1, QStringLiteral("Form1"));
        app->CreateForm(DataModule2, QStringLiteral("DataModule2"));
        app->CreateForm(Form3, QStringLiteral("Form3"));
        Form1->show();
        QApplication::setActiveWindow(Form1);
    }

    void TearDown() override
    {
        app.reset();
        Form1 = nullptr;
        Form3 = nullptr;
        DataModule2 = nullptr;
    }

    // The database file of a start on the SQLite engine.
    QString databaseFile() const { return QDir(db.folder()).filePath(QStringLiteral("db.mdb")); }

    qint64 addTeacher(const QVariant& name)
    {
        return db.insert(QStringLiteral("INSERT INTO Преподаватель(ФИО) VALUES(?)"), {name});
    }
    qint64 addDiscipline(const QString& name, const QVariant& hours)
    {
        return db.insert(QStringLiteral("INSERT INTO Дисциплина(Дисциплина, Часы) VALUES(?, ?)"),
                         {name, hours});
    }
    qint64 addLoad(qint64 teacher, qint64 discipline, const QVariant& conducted = {})
    {
        return db.insert(
            QStringLiteral(
                "INSERT INTO Тарвело(Год, Семестр, Дисциплина, Преподаватель, Проведено) "
                "VALUES(2025, 1, ?, ?, ?)"),
            {discipline, teacher, conducted});
    }
    qint64 count(const QString& table) const
    {
        return db.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toLongLong();
    }

    void click(TDBNavigator* navigator, TNavigateBtn button)
    {
        QTest::mouseClick(navigator->button(button), Qt::LeftButton);
    }
    void search(const QString& text)
    {
        Form1->Edit1->setText(text);
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    }
    // The teacher names the teacher grid shows, top to bottom.
    QStringList teacherNames() const
    {
        QStringList names;
        QAbstractItemModel* model = Form1->DBGrid2->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, 0).data().toString();
        return names;
    }

private:
    std::unique_ptr<RawDatabase> m_database; // made before `db`, which names it
    std::unique_ptr<CurrentDir> m_cwd;
    QTemporaryDir m_settings;

protected:
    const RawDatabase& db;
    RecordingDialogs dialogs;
    std::unique_ptr<TApplication> app;
};
