/*
 * Builds the program's main window in code and connects its menu, grids, search box and period
 * choice to the shared data module. readStoredForm() creates the controls; the first showEvent()
 * then sets the focus and applies the remembered period. The handlers work on DataModule2's
 * datasets, and the load sheet, the copy and the carry-over post what is typed before they read
 * the database. Changes in the save histories switch the undo item, which undoes the newest save
 * of the load or teacher rows. Closing goes through settlePendingChanges(), which can keep the
 * window open.
 */
#include "Unit1.h"

#include "CopyOfDatabase.h"
#include "CopyWithProgress.h"
#include "DatabaseStatus.h"
#include "Dialogs.h"
#include "ErrorDisplay.h"
#include "GridBinding.h"
#include "LoadCarryOver.h"
#include "LoadPeriodChoice.h"
#include "LoadSheetQuery.h"
#include "ReportActions.h"
#include "ReportDestinations.h"
#include "ReportError.h"
#include "ReportFileNames.h"
#include "SaveUndo.h"
#include "TApplication.h"
#include "TotalsQuery.h"
#include "TotalsWindow.h"
#include "Unit2.h"
#include "Unit3.h"

#include <QCloseEvent>
#include <QDate>
#include <QGuiApplication>
#include <QShortcut>

TForm1* Form1 = nullptr;

namespace {

constexpr int kClientWidth = 678;
constexpr int kClientHeight = 474;
// The most the database status may take of the menu bar's width: all seven items still fit
// beside it at the window's width.
constexpr int kStatusTextWidth = 56;

// The load rows' columns.
const std::vector<GridColumn> kLoadColumns = {
    {"Год", TAlignment::taCenter},
    {"Семестр", TAlignment::taCenter, 0, {QStringLiteral("1"), QStringLiteral("2")}},
    {"Disciolina", TAlignment::taCenter},
    {"Prepod", TAlignment::taCenter},
    {"Часы", TAlignment::taLeftJustify},
    {"Проведено", TAlignment::taCenter},
    {"Ostaloc", TAlignment::taCenter, 94},
};

// The teachers' columns.
const std::vector<GridColumn> kTeacherColumns = {
    {"ФИО", TAlignment::taCenter, 313},
};

// An unset year or semester stays unset, so "all years" in the window means all years in the
// reports, too.
ReportPeriod reportPeriod(const LoadPeriod& period)
{
    return {period.year, period.semester};
}

} // namespace

TForm1::TForm1(QWidget* parent) : TForm(parent) {}

TForm1::~TForm1() = default;

void TForm1::readStoredForm()
{
    setWindowTitle(QStringLiteral("Тарвело преподавателей"));
    Position = TPosition::poDesktopCenter;
    setFormFont(11);

    MainMenu1 = add(new TMainMenu(this), QStringLiteral("MainMenu1"));
    N1 = add(new TMenuItem(MainMenu1), QStringLiteral("N1"));
    N1->setText(QStringLiteral("&Дисциплины"));
    N1->OnClick = [this](QObject* sender) { N1Click(sender); };
    MainMenu1->addItem(N1);
    N2 = add(new TMenuItem(MainMenu1), QStringLiteral("N2"));
    N2->setText(QStringLiteral("&Сводка"));
    N2->OnClick = [this](QObject* sender) { N2Click(sender); };
    MainMenu1->addItem(N2);
    N3 = add(new TMenuItem(MainMenu1), QStringLiteral("N3"));
    N3->setText(QStringLiteral("&Лист нагрузки…"));
    N3->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    N3->OnClick = [this](QObject* sender) { N3Click(sender); };
    MainMenu1->addItem(N3);
    N4 = add(new TMenuItem(MainMenu1), QStringLiteral("N4"));
    N4->setText(QStringLiteral("Сохранить &копию…"));
    N4->OnClick = [this](QObject* sender) { N4Click(sender); };
    MainMenu1->addItem(N4);
    N5 = add(new TMenuItem(MainMenu1), QStringLiteral("N5"));
    N5->setText(QStringLiteral("&Перенести нагрузку…"));
    N5->OnClick = [this](QObject* sender) { N5Click(sender); };
    MainMenu1->addItem(N5);
    N6 = add(new TMenuItem(MainMenu1), QStringLiteral("N6"));
    N6->setText(QStringLiteral("&Отменить"));
    // Disabled until showUndoState(), called when a save history changes, finds something to undo.
    N6->setEnabled(false);
    N6->OnClick = [this](QObject* sender) { N6Click(sender); };
    MainMenu1->addItem(N6);
    N7 = add(new TMenuItem(MainMenu1), QStringLiteral("N7"));
    N7->setText(QStringLiteral("Об&новить"));
    N7->setShortcut(QKeySequence(Qt::Key_F5));
    N7->OnClick = [this](QObject* sender) { N7Click(sender); };
    MainMenu1->addItem(N7);
    // Both datasets report to the same handler, because the undo item depends on which of them was
    // saved last. A component that is not a TDataSet fails the cast and is passed over.
    for (const QString& dataSet :
         {QStringLiteral("DataModule2.Tarvelo"), QStringLiteral("DataModule2.Prepod")})
        Application->bindByName(dataSet, [this](TComponent* component) {
            if (auto* saved = dynamic_cast<TDataSet*>(component))
                saved->saveHistory().OnChange = [this] { showUndoState(); };
        });
    m_status = new DatabaseStatus(kStatusTextWidth, MainMenu1);
    MainMenu1->setCornerWidget(m_status, Qt::TopRightCorner);
    // The menu bar's height depends on font and style, so it is measured and added to the window's
    // height; the client area keeps its full 474 pixels, and the positions below count from its
    // own top left corner.
    const int menuHeight = MainMenu1->sizeHint().height();
    MainMenu1->setGeometry(0, 0, kClientWidth, menuHeight);
    m_client = new QWidget(this);
    m_client->setGeometry(0, menuHeight, kClientWidth, kClientHeight);
    resize(kClientWidth, menuHeight + kClientHeight);
    // Back in front of the user, the program looks at once whether other copies changed the data.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState state) {
        // The state can change while there is no data module, so the pointer is tested each time.
        if (state == Qt::ApplicationActive && DataModule2)
            DataModule2->ADOConnection1->checkOthersChanges();
    });

    Label1 = add(new TLabel(m_client), QStringLiteral("Label1"));
    Label1->setGeometry(8, 8, 112, 13);
    Label1->setText(QStringLiteral("Поиск преподавателя"));

    DBGrid1 = add(new TDBGrid(m_client), QStringLiteral("DBGrid1"));
    DBGrid1->setGeometry(8, 274, 662, 197);
    DBNavigator1 = add(new TDBNavigator(m_client), QStringLiteral("DBNavigator1"));
    DBNavigator1->setGeometry(8, 243, 217, 25);
    DBNavigator1->OnClick = [this](TDBNavigator* sender, TNavigateBtn button) {
        DBNavigator1Click(sender, button);
    };
    bindGridAndNavigator(*DBGrid1, *DBNavigator1, QStringLiteral("DataModule2.Tarvelo_DS"),
                         TDBGrid::DefaultOptions, kLoadColumns);

    DBGrid2 = add(new TDBGrid(m_client), QStringLiteral("DBGrid2"));
    DBGrid2->setGeometry(8, 64, 338, 173);
    DBNavigator2 = add(new TDBNavigator(m_client), QStringLiteral("DBNavigator2"));
    DBNavigator2->setGeometry(8, 33, 217, 25);
    bindGridAndNavigator(*DBGrid2, *DBNavigator2, QStringLiteral("DataModule2.Prepod_DS"),
                         kGridOptionsWithoutIndicator, kTeacherColumns);

    Edit1 = add(new TEdit(m_client), QStringLiteral("Edit1"));
    Edit1->setGeometry(126, 5, 139, 21);

    Button1 = add(new TButton(m_client), QStringLiteral("Button1"));
    Button1->setGeometry(271, 3, 75, 25);
    Button1->setText(QStringLiteral("Поиск"));
    Button1->OnClick = [this](QObject* sender) { Button1Click(sender); };

    // The period's choice, right of the load navigator.
    Label2 = add(new TLabel(m_client), QStringLiteral("Label2"));
    Label2->setGeometry(240, 249, 24, 13);
    Label2->setText(QStringLiteral("&Год:"));
    ComboBox1 = add(new TComboBox(m_client), QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(266, 245, 64, 21);
    Label2->setBuddy(ComboBox1);
    Label3 = add(new TLabel(m_client), QStringLiteral("Label3"));
    Label3->setGeometry(340, 249, 48, 13);
    Label3->setText(QStringLiteral("Се&местр:"));
    ComboBox2 = add(new TComboBox(m_client), QStringLiteral("ComboBox2"));
    ComboBox2->setGeometry(390, 245, 56, 21);
    Label3->setBuddy(ComboBox2);
    // Wraps both boxes, so it can be made only after they exist; the handlers set below work
    // through it.
    m_period = std::make_unique<LoadPeriodChoice>(*ComboBox1, *ComboBox2);
    ComboBox1->OnChange = [this](QObject* sender) { ComboBox1Change(sender); };
    ComboBox1->OnDropDown = [this](QObject* sender) { ComboBox1DropDown(sender); };
    // Copies the handler, so it has to follow the assignment to ComboBox1. One handler serves both
    // boxes because it reads the whole period from m_period and ignores the sender.
    ComboBox2->OnChange = ComboBox1->OnChange;

    // Each call places its second control right after its first, so the calls form a chain and
    // must stay in this order: load grid, teachers' grid, search box, button, year, semester.
    setTabOrder(DBGrid1, DBGrid2);
    setTabOrder(DBGrid2, Edit1);
    setTabOrder(Edit1, Button1);
    setTabOrder(Button1, ComboBox1);
    setTabOrder(ComboBox1, ComboBox2);

    // Ctrl+F reaches the search box from anywhere in the window; the search still runs only
    // from the button.
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        Edit1->setFocus(Qt::ShortcutFocusReason);
        // Selects the old text, so typing replaces it at once.
        Edit1->selectAll();
    });
}

void TForm1::Button1Click(QObject*)
{
    TADOQuery* teachers = DataModule2->Prepod;
    // The rows in hand are saved first; if that fails the search stops, so they can be corrected.
    DataModule2->saveLoadRowInHand();
    if (teachers->editing())
        teachers->checkBrowseMode();
    // Reached only when both rows are saved, as a failed save leaves the method by its exception.
    DataModule2->findTeachers(Edit1->text());
}

void TForm1::DBNavigator1Click(TDBNavigator*, TNavigateBtn Button)
{
    // Only the insert button gets extra work here; for the others this handler does nothing.
    if (Button != TNavigateBtn::nbInsert)
        return;
    TDataModule2* dm = DataModule2;
    // insert() comes before the assignments, since a dataset takes field values only while a row
    // is being inserted or edited.
    dm->Tarvelo->insert();
    // A chosen year is the new row's already; without one it is this year.
    if (!dm->loadPeriod().year)
        dm->TarveloГод->setText(QDate::currentDate().toString(QStringLiteral("yyyy")));
    // Ties the new load row to the teacher who is current in the other grid.
    dm->TarveloПреподаватель->setValue(dm->PrepodКод->value());
    // Posts at once, so the row exists with its year and teacher before the user fills in the
    // other columns.
    dm->Tarvelo->post();
}

void TForm1::N1Click(QObject*)
{
    Form3->show();
    Form3->raise();
    Form3->activateWindow();
}

void TForm1::N2Click(QObject*)
{
    // Takes the period in force in the data module, so the totals open on what the load grid
    // shows.
    const ReportPeriod period = reportPeriod(DataModule2->loadPeriod());
    // The window is made once and then reused. Its constructor already starts a reading, so
    // showPeriod() is called only for a window that exists; calling it in both cases would read
    // twice.
    if (!m_totalsWindow)
        m_totalsWindow = new TotalsWindow(*DataModule2->ADOConnection1, period, this);
    else
        m_totalsWindow->showPeriod(period);
    m_totalsWindow->show();
    m_totalsWindow->raise();
    m_totalsWindow->activateWindow();
}

void TForm1::N3Click(QObject*)
{
    TDataModule2* dm = DataModule2;
    // What is typed goes to the file first, so the sheet shows the rows as the grid does.
    dm->postPendingChanges();
    // The sheet is read by the teacher's key, so a closed list or a null key stops here, before
    // any query.
    if (!dm->Prepod->active() || dm->PrepodКод->isNull())
        throw EReportError(QStringLiteral("Нет текущего преподавателя"));
    // Has to come before engine() is dereferenced below.
    dm->ADOConnection1->open();
    const LoadSheet sheet =
        LoadSheetQuery::read(*dm->ADOConnection1->engine(), dm->PrepodКод->value().toLongLong(),
                             reportPeriod(dm->loadPeriod()));
    // Name and period come from the sheet that was read, so the suggested file name matches the
    // printed content.
    ReportActions::print(this, loadSheetTable(sheet),
                         ReportFileNames::loadSheet(sheet.teacherName, sheet.period));
}

void TForm1::N4Click(QObject*)
{
    TDataModule2* dm = DataModule2;
    // Asks for the path before anything is posted, so cancelling leaves the typed rows as they
    // were. On 5 March 2024 the suggested name is db-2024-03-05.mdb.
    const QString path = ReportDestinations::current().saveFileName(
        this, QStringLiteral("Сохранить копию базы данных"),
        QStringLiteral("db-%1.mdb").arg(QDate::currentDate().toString(Qt::ISODate)),
        QStringLiteral("База данных (*.mdb)"));
    if (path.isEmpty())
        return;
    // The copy holds what is typed, too.
    dm->postPendingChanges();
    // prepare() is an argument, so it finishes before run() begins; if it throws, the copying does
    // not start.
    CopyWithProgress::run(this, path, CopyOfDatabase::prepare(*dm->ADOConnection1, path));
}

void TForm1::N5Click(QObject*)
{
    TDataModule2* dm = DataModule2;
    // With 2023 chosen, the rows go from 2023 to 2024. With no year chosen, the current one is the
    // source: during 2025 that means from 2025 to 2026.
    const int fromYear = m_period->period().year.value_or(QDate::currentDate().year());
    // Tested before the question is put; a year that is not accepted ends the command without a
    // message.
    if (!LoadCarryOver::acceptsYear(fromYear))
        return;
    const QString caption = QStringLiteral("Перенести нагрузку");
    // The question comes before posting and copying, so declining it changes nothing in the
    // database.
    if (!Dialogs::current().ask(
            caption,
            QStringLiteral("Скопировать нагрузку %1 года в %2 год: каждую строку с её "
                           "преподавателем, дисциплиной и семестром, без проведённых часов? "
                           "Строки, которые в %2 году уже есть, не копируются.\n\nДругой год "
                           "выбирается в поле «Год» над нагрузкой.")
                .arg(fromYear)
                .arg(fromYear + 1),
            QStringLiteral("Перенести"), QStringLiteral("Отмена")))
        return;
    // What is typed goes to the file first, so the copies hold it.
    dm->postPendingChanges();
    dm->ADOConnection1->open();
    const CarryOverCount count = LoadCarryOver::run(*dm->ADOConnection1->engine(), fromYear);
    // Puts the target year in the list at once, so the user can go to the copied rows without the
    // list being read again.
    m_period->offerYears({fromYear + 1});
    // The copying works on the engine and not through the Tarvelo dataset, so the data module's
    // change handler is called by hand; the null field says that no single field changed.
    dm->Prepod_DSDataChange(dm->Prepod_DS, nullptr);
    Dialogs::current().inform(caption, QStringLiteral("Скопировано в %1 год строк: %2.\nПропущено "
                                                      "(в %1 году уже есть): %3.")
                                           .arg(fromYear + 1)
                                           .arg(count.copied)
                                           .arg(count.skipped));
}

void TForm1::ComboBox1Change(QObject*)
{
    try {
        // The boxes already show the new choice when this runs, while the data module still holds
        // the old period. That is why a failure can restore them from loadPeriod().
        DataModule2->setLoadPeriod(m_period->period());
    } catch (...) {
        // The row in hand could not be saved: the list and the choice stay as they were.
        m_period->show(DataModule2->loadPeriod());
        throw;
    }
    // Comes after the change has succeeded, so a period that was refused is not the one brought
    // back at the next start.
    m_period->remember();
}

void TForm1::ComboBox1DropDown(QObject*)
{
    DataModule2->ADOConnection1->open();
    // The years are read each time the list drops down, so years added since the last time appear
    // without a restart.
    m_period->offerYears(TotalsQuery::years(*DataModule2->ADOConnection1->engine()));
}

void TForm1::N6Click(QObject*)
{
    // A null result means there is nothing to undo, and the command then does nothing.
    if (TDataSet* dataSet = lastSaved())
        SaveUndo::undoLast(*dataSet);
}

TDataSet* TForm1::lastSaved() const
{
    TDataSet* latest = nullptr;
    // With a last load save numbered 7 and a last teacher save numbered 9, the teachers' dataset
    // wins; if its save cannot be undone, the load's is taken, and if neither can, the result is
    // null. possible() is tested before last() is read, and `latest` has passed the same test in
    // an earlier round.
    for (TDataSet* dataSet : {DataModule2->Tarvelo, DataModule2->Prepod})
        if (SaveUndo::possible(*dataSet)
            && (!latest
                || dataSet->saveHistory().last().sequence > latest->saveHistory().last().sequence))
            latest = dataSet;
    return latest;
}

void TForm1::N7Click(QObject*)
{
    DataModule2->refreshShownLists();
    // Follows the refresh, so the status shows the connection as the refresh left it.
    showDatabaseState();
}

void TForm1::showDatabaseState()
{
    if (DataModule2)
        m_status->show(*DataModule2->ADOConnection1);
}

void TForm1::showUndoState()
{
    // The history's callback can run while there is no data module, and lastSaved() dereferences
    // it, so the pointer is tested first.
    N6->setEnabled(DataModule2 && lastSaved());
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // An ignored event keeps the window open, with the unsaved row still in hand.
    if (DataModule2 && !settlePendingChanges()) {
        event->ignore();
        return;
    }
    TForm::closeEvent(event);
}

// Tries to save each row in hand before closing. False means the user goes back to a row and the
// window must stay; true means each one was saved or given up. Rows saved before a later one stops
// the closing stay saved.
bool TForm1::settlePendingChanges()
{
    // Pairs each dataset with the window where its row is edited, so the user is brought to the
    // right one.
    const std::pair<TDataSet*, QWidget*> rowsInHand[] = {{DataModule2->Tarvelo, this},
                                                         {DataModule2->Disciplina, Form3},
                                                         {DataModule2->Prepod, this}};
    const auto bringBack = [](QWidget* shown) {
        shown->show();
        shown->raise();
        shown->activateWindow();
    };
    for (const auto& [dataSet, window] : rowsInHand) {
        if (!dataSet->editing())
            continue;
        QString reason;
        // Form3 may be null; the main window then stands in for the messages and for going back.
        QWidget* shown = window ? window : this;
        try {
            // Returns when the row is saved and throws when it is not. EAbort is caught ahead of
            // Exception because the user has already answered by then and must not be asked a
            // second time.
            dataSet->checkBrowseMode();
            continue;
        } catch (const EAbort&) {
            // The save met another user's change and the user answered. Going back keeps the row
            // in hand: the window stays open. Taking the stored row of one that another user
            // deleted leaves nothing to save, and the closing goes on.
            if (!dataSet->editing())
                continue;
            bringBack(shown);
            return false;
        } catch (const Exception& error) {
            // Only keeps the text; the question follows after the handlers, so both kinds of
            // exception share it.
            reason = error.message();
        } catch (const std::exception& error) {
            reason = QString::fromUtf8(error.what());
        }
        const QString text = QStringLiteral("Изменение в окне «%1» не сохранено: %2\n\nВернуться к "
                                            "нему или закрыть программу без этого изменения?")
                                 .arg(shown->windowTitle(), ErrorDisplay::withPeriod(reason));
        if (Dialogs::current().ask(ErrorDisplay::title(), text, QStringLiteral("Вернуться"),
                                   QStringLiteral("Закрыть без сохранения"),
                                   Dialogs::Escape::yes)) {
            bringBack(shown);
            return false;
        }
        // Discards the edit, so this row no longer counts as pending and the loop goes on to the
        // next dataset.
        dataSet->cancel();
    }
    return true;
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    // The menu bar spans the window as a frame's menu does; the controls keep their place.
    if (MainMenu1)
        MainMenu1->resize(width(), MainMenu1->height());
    TForm::resizeEvent(event);
}

void TForm1::showEvent(QShowEvent* event)
{
    TForm::showEvent(event);
    // Runs at each showing, while the part below runs only once.
    showDatabaseState();
    if (!m_focused && DBGrid1) {
        // Without this flag, a later showing would move the focus again, connect the signal a
        // second time and replace the user's period with the remembered one.
        m_focused = true;
        DBGrid1->setFocus(); // the first control in tab order
        // The period chosen at the last start.
        if (DataModule2) {
            // The status follows the server's reach: lost, back, and everything shown again.
            connect(&DataModule2->ADOConnection1->othersChanges(),
                    &OthersChangesSignal::reachChanged, this, [this] { showDatabaseState(); });
            // Read when the window is first shown, because it needs both the boxes from
            // readStoredForm() and the data module.
            const LoadPeriod period = LoadPeriodChoice::remembered();
            m_period->show(period);
            // Guarded because an exception must not leave an event handler; a failure is reported
            // and the window still opens.
            ErrorDisplay::guard([&] { DataModule2->setLoadPeriod(period); });
        }
    }
}
