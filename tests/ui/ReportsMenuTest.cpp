// The menu items after "Дисциплины": the totals window "Сводка нагрузки" with its choices, its
// refresh and its outputs, the current teacher's load sheet and a copy of the database, on
// either engine, and the backup at start. File and print dialogs are answered by the test.

#include "ModelCells.h"
#include "ReportActions.h"
#include "ReportDestinations.h"
#include "ReportTableModel.h"
#include "RunProgram.h"
#include "SmallFileSystem.h"
#include "StartupBackup.h"
#include "TempDatabase.h"
#include "TotalsWindow.h"
#include "WindowsFixture.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QCryptographicHash>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace {

// Answers a save dialog with a file in a folder of the test's, or cancels; a print dialog with a
// PDF file in place of a printer.
class AnsweringDestinations : public ReportDestinations {
public:
    // The object installs itself for its whole lifetime and the destructor installs nullptr, so no
    // pointer to a destroyed object stays behind. Because there is one installed pointer to
    // replace, keep one such object alive at a time.
    AnsweringDestinations() { install(this); }
    ~AnsweringDestinations() override { install(nullptr); }

    QString saveFileName(QWidget*, const QString&, const QString& suggested,
                         const QString&) override
    {
        // The suggestion is noted before the answer is looked at, so a cancelled save dialog is
        // recorded as well.
        suggestions << suggested;
        return answer.isEmpty() ? QString() : path();
    }
    bool choosePrinter(QWidget*, QPrinter& printer) override
    {
        // A cancelled print dialog returns before anything is noted, so documentNames grows for
        // accepted dialogs only.
        if (answer.isEmpty())
            return false;
        documentNames << printer.docName();
        // With a PDF file as its output the printer object needs no real printer, and the pages
        // can be read back by pdfText().
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path());
        return true;
    }
    // Computed from the present value of `answer`, so set `answer` before the click that opens the
    // dialog, and read the result before giving the next answer. QDir::filePath() returns an
    // absolute `answer` unchanged.
    QString path() const { return QDir(folder.path()).filePath(answer); }

    QString answer; // empty: the user cancels
    QStringList suggestions;
    QStringList documentNames; // as each print dialog was opened
    QTemporaryDir folder;
};

// The PDF's text, each table row on a line of its own.
QString pdfText(const QString& path)
{
    // "-layout" keeps the columns of a row side by side and the last "-" sends the text to
    // standard output, which becomes run.output. The machine running the tests needs pdftotext.
    const ProgramRun run =
        runProgram({.program = QStringLiteral("pdftotext"),
                    .arguments = {QStringLiteral("-layout"), path, QStringLiteral("-")}});
    // EXPECT and not ASSERT, because ASSERT macros return without a value and so cannot stand in a
    // function that returns one. After a failure the callers go on with whatever output there was.
    EXPECT_TRUE(run.succeeded()) << run.report;
    return run.output;
}

QByteArray fileHash(const QString& path)
{
    QFile file(path);
    // If the file does not open, the test is marked failed here, and the hash returned is that of
    // no bytes at all.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

class ReportsMenuFixture : public WindowsFixture {
protected:
    // The engine comes as an argument so that the parameterized tests and the ones for a database
    // file alone share the same rows and helpers.
    explicit ReportsMenuFixture(EngineKind engine) : WindowsFixture(engine) {}

    void SetUp() override
    {
        physics = addDiscipline(QStringLiteral("Физика"), 72);
        analysis = addDiscipline(QStringLiteral("Анализ"), 144);
        // Петров is added before Иванов on purpose for the checks below: the totals list Иванов
        // first, by name, while the database copy read by key lists Петров first.
        petrov = addTeacher(QStringLiteral("Петров Пётр"));
        ivanov = addTeacher(QStringLiteral("Иванов Иван"));
        addTeacher(QStringLiteral("Без нагрузки"));
        addLoad(ivanov, physics, 30);
        // The empty value leaves the conducted hours unset. The totals count the row's plan but no
        // conducted hours: Иванов has 72 + 144 = 216 planned, 30 conducted and 186 left.
        addLoad(ivanov, analysis, QVariant());
        addLoad(petrov, physics, 100); // more conducted than planned
        // The one row of 2024 has no discipline, hence no planned hours: its 5 conducted hours
        // leave 0 - 5 = -5. It also gives the year choices a second year to offer.
        db.insert(QStringLiteral("INSERT INTO Тарвело(Год, Семестр, Преподаватель, Проведено) "
                                 "VALUES(2024, 2, ?, 5)"),
                  {petrov});
        // Comes last, so the windows open on rows that are already in the database. The expected
        // values in the tests below all rest on this set of rows.
        start();
    }

    // Clicks the item in the menu bar, as a user does.
    void clickMenu(TMenuItem* item)
    {
        // The click lands in the middle of the item's rectangle in the menu bar, so it also goes
        // through the bar's own mouse handling, which trigger() would skip.
        QTest::mouseClick(Form1->MainMenu1, Qt::LeftButton, {},
                          Form1->MainMenu1->actionGeometry(item).center());
    }
    // Opens the totals window and waits for its rows.
    TotalsWindow* openTotals()
    {
        clickMenu(Form1->N2);
        TotalsWindow* window = Form1->totalsWindow();
        // A null window is passed on to the caller instead of being dereferenced here, so a test
        // can report it with its own assertion.
        if (window)
            waitForRows(*window);
        return window;
    }
    // The reading runs away from the window's thread; its rows come within a bounded wait.
    static void waitForRows(const TotalsWindow& window)
    {
        // qWaitFor() keeps the event loop running while it waits, which lets a result from another
        // thread reach the window. A plain sleep would block that delivery. After 10 seconds the
        // check fails instead of hanging.
        EXPECT_TRUE(QTest::qWaitFor([&window] { return !window.reading(); }, 10000));
    }

    qint64 physics = 0, analysis = 0, petrov = 0, ivanov = 0;
    // Being a member, it is installed while the fixture is constructed, before SetUp() runs, so no
    // dialog in a test can open without an answer. Its empty `answer` means that cancelling is the
    // default.
    AnsweringDestinations destinations;
};

class ReportsMenuTest : public ReportsMenuFixture,
                        public ::testing::WithParamInterface<EngineKind> {
protected:
    ReportsMenuTest() : ReportsMenuFixture(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(BothEngines, ReportsMenuTest, ::testing::ValuesIn(kBothEngines),
                         [](const auto& info) { return engineName(info.param); });

// What is the menu's own, or the database file's alone, runs once, on a database file.
class ReportsMenuFileTest : public ReportsMenuFixture {
protected:
    ReportsMenuFileTest() : ReportsMenuFixture(EngineKind::Sqlite) {}
};

TEST_F(ReportsMenuFileTest, NewItemsStandAfterDisciplines)
{
    QStringList texts;
    for (QAction* action : Form1->MainMenu1->actions())
        texts << action->iconText(); // the text as shown, without the mnemonic's "&"
    EXPECT_EQ(texts, (QStringList{"Дисциплины", "Сводка", "Лист нагрузки…", "Сохранить копию…",
                                  "Перенести нагрузку…", "Отменить", "Обновить"}));
}

TEST_P(ReportsMenuTest, SummaryOpensWithOneRowPerTeacherWithLoadAndTheTotals)
{
    TotalsWindow* window = openTotals();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Сводка нагрузки"));
    EXPECT_TRUE(dialogs.boxes.empty());
    // The tester checks the model's consistency as soon as it is attached and aborts the test at a
    // breach. It takes a non-const pointer, hence the const_cast.
    QAbstractItemModelTester tester(const_cast<ReportTableModel*>(&window->model()),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);

    // Петров has 72 planned and 100 + 5 = 105 conducted, so 72 - 105 = -33 and the row is marked.
    // The totals are 288 - 135 = 153, still above zero, so the last row has no mark. The teacher
    // without load is left out.
    const std::vector<QStringList> expected = {
        {"Иванов Иван", "2", "216", "30", "186", "0", ""},
        {"Петров Пётр", "2", "72", "105", "-33", "1", "сверх плана"},
        {"Итого", "4", "288", "135", "153", "1", ""},
    };
    EXPECT_EQ(cellsOf(window->model()), expected);
    // The overrun row stands out on screen too.
    EXPECT_TRUE(window->model().index(1, 0).data(Qt::ForegroundRole).isValid());
    EXPECT_FALSE(window->model().index(0, 0).data(Qt::ForegroundRole).isValid());
    EXPECT_FALSE(window->model().flags(window->model().index(0, 2)) & Qt::ItemIsEditable);
}

TEST_P(ReportsMenuTest, ChoicesNarrowThePeriodAndRefreshReadsTheDatabaseAgain)
{
    TotalsWindow* window = openTotals();
    auto* year = window->findChild<QComboBox*>(QStringLiteral("yearBox"));
    auto* semester = window->findChild<QComboBox*>(QStringLiteral("semesterBox"));
    // Both pointers are dereferenced below, so a renamed or missing box has to stop the test here.
    ASSERT_TRUE(year && semester);
    EXPECT_EQ(year->count(), 3); // all years, 2024, 2025

    year->setCurrentIndex(year->findText(QStringLiteral("2024")));
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the test emits it itself.
    emit year->activated(year->currentIndex());
    waitForRows(*window);
    EXPECT_EQ(cellsOf(window->model()),
              (std::vector<QStringList>{{"Петров Пётр", "1", "0", "5", "-5", "1", "сверх плана"},
                                        {"Итого", "1", "0", "5", "-5", "1", "сверх плана"}}));

    // Another program adds a row; the window shows it after "Обновить", the chosen year kept.
    addLoad(ivanov, physics, 1);
    // This row falls in the chosen year 2024, in semester 1, while the addLoad() row just before
    // it belongs to 2025 and must stay out of the result.
    db.exec(
        QStringLiteral("INSERT INTO Тарвело(Год, Семестр, Дисциплина, Преподаватель, Проведено) "
                       "VALUES(2024, 1, ?, ?, 2)"),
        {analysis, ivanov});
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("refreshButton")),
                      Qt::LeftButton);
    waitForRows(*window);
    EXPECT_EQ(year->currentText(), QStringLiteral("2024"));
    // Иванов, Петров and the total line. The planned total is 144 from the new row of Анализ plus
    // 0 from the row without a discipline.
    EXPECT_EQ(cellsOf(window->model()).size(), 3u);
    EXPECT_EQ(cellsOf(window->model()).back()[2], QStringLiteral("144"));

    // Semester 2 of 2024 leaves out the row just added in semester 1, so Петров and the total line
    // remain.
    semester->setCurrentIndex(semester->findText(QStringLiteral("2")));
    emit semester->activated(semester->currentIndex());
    waitForRows(*window);
    EXPECT_EQ(cellsOf(window->model()).size(), 2u);
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(ReportsMenuFileTest, SummaryNeverWritesTheFile)
{
    // The hash is taken after start(), so whatever opening the database does to the file is not
    // counted against the summary. Comparing the content catches a changed byte even if the size
    // stays the same.
    const QByteArray before = fileHash(databaseFile());
    TotalsWindow* window = openTotals();
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("refreshButton")),
                      Qt::LeftButton);
    window->close();
    clickMenu(Form1->N2);
    EXPECT_EQ(fileHash(databaseFile()), before);
}

TEST_P(ReportsMenuTest, SummarySavedAsCsvAndPdf)
{
    TotalsWindow* window = openTotals();
    // Clicking the button opens the dialog and gets its answer at once, so the answer must be in
    // place before the click.
    destinations.answer = QStringLiteral("сводка.csv");
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("csvButton")), Qt::LeftButton);
    QFile csv(destinations.path());
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(QString::fromUtf8(lines[2]).trimmed(),
              QStringLiteral("Петров Пётр;2;72;105;-33;1;сверх плана"));

    destinations.answer = QStringLiteral("сводка.pdf");
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("pdfButton")), Qt::LeftButton);
    const QString text = pdfText(destinations.path());
    EXPECT_TRUE(text.contains(QStringLiteral("Иванов Иван"))) << text.toStdString();
    // The number of spaces between columns depends on the page layout, so the pattern accepts any
    // run of them.
    EXPECT_TRUE(
        text.contains(QRegularExpression(QStringLiteral("Итого\\s+4\\s+288\\s+135\\s+153\\s+1"))))
        << text.toStdString();
    // All years are chosen, so the names carry no period. There is one suggestion for each save,
    // in the order of the clicks.
    EXPECT_EQ(destinations.suggestions, (QStringList{"сводка.csv", "сводка.pdf"}));
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(ReportsMenuFileTest, PagesCarryTheDepartmentTheProgramReadsAndTheDay)
{
    int asked = 0;
    // The source counts its calls through a reference to a local variable, so it must be taken
    // away again before this test returns.
    ReportActions::setDepartmentSource([&asked] {
        ++asked;
        return QStringLiteral("Кафедра общей физики");
    });
    TotalsWindow* window = openTotals();
    destinations.answer = QStringLiteral("сводка.pdf");
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("pdfButton")), Qt::LeftButton);
    destinations.answer = QStringLiteral("печать.pdf");
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("printButton")),
                      Qt::LeftButton);
    ReportActions::setDepartmentSource(nullptr);

    // Once for the PDF and once for the print: the department is read anew for each output, not
    // remembered from the first.
    EXPECT_EQ(asked, 2);
    for (const QString& name : {QStringLiteral("сводка.pdf"), QStringLiteral("печать.pdf")}) {
        const QString text = pdfText(QDir(destinations.folder.path()).filePath(name));
        EXPECT_TRUE(text.contains(QStringLiteral("Кафедра общей физики"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Напечатано ")
                                  + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))));
        EXPECT_TRUE(text.contains(QStringLiteral("Страница 1 из 1")));
    }
    // Saving as PDF goes through the save dialog, so the print alone leaves a document name.
    EXPECT_EQ(destinations.documentNames, QStringList{"сводка"});
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(ReportsMenuFileTest, CancelledSaveWritesNothingAndSaysNothing)
{
    // `answer` is never set here, so both the save dialog and the print dialog are cancelled.
    TotalsWindow* window = openTotals();
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("csvButton")), Qt::LeftButton);
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("printButton")),
                      Qt::LeftButton);
    EXPECT_TRUE(QDir(destinations.folder.path()).isEmpty());
    EXPECT_TRUE(dialogs.boxes.empty());
}

// The CSV button's file refused by the disk or standing as a folder: a box names the file and
// the reason, the window stays open, and no file is left.
TEST_F(ReportsMenuFileTest, CsvThatCannotBeWrittenIsShownInABox)
{
    TotalsWindow* window = openTotals();
    const SmallFileSystem disk(SmallFileSystem::State::full);
    const QString folder = QDir(destinations.folder.path()).filePath(QStringLiteral("папка.csv"));
    ASSERT_TRUE(QDir().mkpath(folder));
    std::vector<std::pair<QString, QString>> cases = {{folder, "это папка, а не файл"}};
    // Where the small disk could not be mounted, the case of the full disk is left out and the
    // folder case still runs.
    if (disk.mounted())
        cases.emplace_back(disk.path() + QStringLiteral("/сводка.csv"),
                           "на диске не осталось места");
    for (const auto& [path, reason] : cases) {
        // Each case counts its own boxes, so the one from the case before must go.
        dialogs.boxes.clear();
        destinations.answer = path; // an absolute path wins over the folder's
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("csvButton")),
                          Qt::LeftButton);
        ASSERT_EQ(dialogs.boxes.size(), 1u) << path.toStdString();
        EXPECT_EQ(dialogs.boxes[0].kind, RecordingDialogs::Kind::Error);
        // Giving both values to one arg() call fills the two places in a single pass, so a percent
        // sign in the path cannot be taken for a place to fill.
        EXPECT_EQ(dialogs.boxes[0].text,
                  QStringLiteral("Не удалось записать файл «%1»: %2.").arg(path, reason));
        EXPECT_TRUE(window->isVisible());
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
    if (disk.mounted()) {
        // Even a partly written or temporary file would show up in this list.
        EXPECT_EQ(disk.entries(), QStringList());
    }
}

TEST_P(ReportsMenuTest, LoadSheetOfTheCurrentTeacherPrintedToPdf)
{
    // The sheet is made for the record the teacher list stands on, so the test moves there first
    // and stops if the teacher is not found.
    ASSERT_TRUE(DataModule2->Prepod->locate(QStringLiteral("Код"), ivanov));
    destinations.answer = QStringLiteral("лист.pdf");
    clickMenu(Form1->N3);
    // The text after << is evaluated only when the assertion fails, that is, when there is a box,
    // so front() is never called on an empty list.
    ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.texts().front().toStdString();
    const QString text = pdfText(destinations.path());
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Лист нагрузки\\s+Иванов Иван"))))
        << text.toStdString();
    EXPECT_TRUE(
        text.contains(QRegularExpression(QStringLiteral("2025\\s+1\\s+Физика\\s+72\\s+30\\s+42"))));
    // The dot does not match a line break, so the label and its numbers must stand on the same
    // printed line: 216 - 30 = 186.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Итого.*216\\s+30\\s+186"))))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Петров")));
    EXPECT_TRUE(
        text.contains(QRegularExpression(QStringLiteral("Преподаватель\\s+_+\\s+/ Иванов Иван /\\s+"
                                                        "Заведующий кафедрой\\s+_+"))))
        << text.toStdString();
    EXPECT_EQ(destinations.documentNames, QStringList{"лист-нагрузки-Иванов Иван"});
}

// Ctrl+P prints the sheet of the period chosen above the load list, and says which period.
TEST_P(ReportsMenuTest, CtrlPPrintsTheLoadSheetOfThePeriodChosen)
{
    // Петров has rows in both years, so a sheet that ignored the period would show his Физика row
    // of 2025.
    ASSERT_TRUE(DataModule2->Prepod->locate(QStringLiteral("Код"), petrov));
    Form1->ComboBox1->setFocus(Qt::TabFocusReason); // the years with load rows are offered
    const int year = Form1->ComboBox1->findText(QStringLiteral("2024"));
    // findText() gives -1 when the year is not offered, and choosing -1 would clear the box
    // instead of setting a period.
    ASSERT_GE(year, 0);
    Form1->ComboBox1->setCurrentIndex(year);
    emit Form1->ComboBox1->activated(year);
    destinations.answer = QStringLiteral("лист.pdf");
    // The key goes to the teacher grid and not to the period box, as when the user has returned to
    // the list after choosing.
    Form1->DBGrid1->setFocus();
    QTest::keyClick(Form1->DBGrid1, Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.texts().front().toStdString();
    const QString text = pdfText(destinations.path());
    EXPECT_TRUE(text.contains(QStringLiteral("2024 год"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("2024\\s+2\\s+"))))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Физика"))) << "a row of 2025 is printed";
}

TEST_P(ReportsMenuTest, LoadSheetWithoutATeacherSaysSo)
{
    // A search that matches nobody empties the teacher list, which leaves no current teacher.
    search(QStringLiteral("никого такого"));
    // A file is offered as the answer, so its absence at the end shows that nothing was printed,
    // not that the dialog was cancelled.
    destinations.answer = QStringLiteral("лист.pdf");
    clickMenu(Form1->N3);
    EXPECT_EQ(dialogs.texts(), std::vector<QString>{QStringLiteral("Нет текущего преподавателя.")});
    EXPECT_FALSE(QFile::exists(destinations.path()));
}

TEST_P(ReportsMenuTest, CopyOfTheDatabaseHoldsWhatIsTyped)
{
    // The new teacher is typed but not posted by the test. The copy can hold the name only if the
    // menu item saves the open edit before copying.
    DataModule2->Prepod->insert();
    DataModule2->PrepodФИО->setText(QStringLiteral("Набранный Не Сохранённый"));
    destinations.answer = QStringLiteral("копия.mdb");
    clickMenu(Form1->N4);
    ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.texts().front().toStdString();

    sqlite3* copy = nullptr;
    // The copy is an SQLite file on either engine, so it is read here with sqlite3 itself. Opening
    // read-only also fails on a missing file instead of creating an empty one.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(destinations.path()).constData(), &copy,
                              SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    QStringList names;
    sqlite3_stmt* stmt = nullptr;
    // Keys follow the order of adding, so the typed teacher comes last. If the query cannot be
    // prepared, stmt stays null, the loop ends at once and the comparison of names fails.
    sqlite3_prepare_v2(copy, "SELECT ФИО FROM Преподаватель ORDER BY Код", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    // The statement goes before the connection, since sqlite3_close() refuses to close while one
    // is still open.
    sqlite3_finalize(stmt);
    sqlite3_close(copy);
    EXPECT_EQ(names, (QStringList{"Петров Пётр", "Иванов Иван", "Без нагрузки",
                                  "Набранный Не Сохранённый"}));
}

TEST_F(ReportsMenuFileTest, CopyOverTheOpenFileItselfIsRefused)
{
    const QByteArray before = fileHash(databaseFile());
    destinations.folder.remove();
    destinations.answer = databaseFile(); // an absolute path wins over the folder's
    clickMenu(Form1->N4);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.texts().front().contains(QStringLiteral("копируемый файл")));
    // The box alone would not prove the refusal came in time; the unchanged hash shows the open
    // database was not overwritten first.
    EXPECT_EQ(fileHash(databaseFile()), before);
}

class StartupBackupTest : public ::testing::Test {
protected:
    // The day's backup of `path`, started as at start-up and waited for to its end, its
    // failure box included.
    void backUp(const QString& path)
    {
        StartupBackup backup(path, day);
        // The wait runs the event loop while `backup` is still in scope. A failed ASSERT leaves
        // this helper only, and the calling test goes on, already marked as failed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !backup.running(); }, 30000));
    }

    TempDatabase db;
    RecordingDialogs dialogs;
    // A fixed day makes the name of the copy predictable: 15 December 2026 gives
    // db-2026-12-15.mdb.
    const QDate day{2026, 12, 15};
};

TEST_F(StartupBackupTest, MakesTodaysCopyQuietly)
{
    backUp(db.path());
    EXPECT_TRUE(QFile::exists(db.folder() + QStringLiteral("/backups/db-2026-12-15.mdb")));
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(StartupBackupTest, AFailedCopyIsShownOnceAndTheStartGoesOn)
{
    // A plain file takes the name of the backup folder, so the folder cannot be created. Unlike
    // removed permissions, this also stops a privileged user.
    QFile blocker(db.folder() + QStringLiteral("/backups"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    backUp(db.path());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes.front().kind, RecordingDialogs::Kind::Error);
    EXPECT_TRUE(dialogs.texts().front().startsWith(
        QStringLiteral("Резервная копия базы данных не сделана")));
}

TEST_F(StartupBackupTest, AMissingFileIsLeftToTheConnection)
{
    backUp(db.folder() + QStringLiteral("/none.mdb"));
    EXPECT_TRUE(dialogs.boxes.empty());
    // The folder must not appear either: a missing database leaves no trace on the disk as well as
    // no box.
    EXPECT_FALSE(QDir(db.folder() + QStringLiteral("/backups")).exists());
}

} // namespace
