#pragma once
// The main window: the teacher search, the teacher list with its navigator and, under it, the
// load rows of the current teacher with theirs, of the year and semester chosen above them; its
// menu opens the disciplines window and the totals window, prints the current teacher's load
// sheet, saves a copy of the database, carries a year's load over into the next and undoes the
// window's last save.

#include "TDBGrid.h"
#include "TDBNavigator.h"
#include "TForm.h"
#include "TMenus.h"
#include "TStdCtrls.h"

#include <memory>

class DatabaseStatus;
class LoadPeriodChoice;
class TotalsWindow;

class TForm1 : public TForm {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;
    void readStoredForm() override;

    TLabel* Label1 = nullptr;
    TDBGrid* DBGrid1 = nullptr;
    TDBNavigator* DBNavigator1 = nullptr;
    TDBGrid* DBGrid2 = nullptr;
    TDBNavigator* DBNavigator2 = nullptr;
    TEdit* Edit1 = nullptr;
    TButton* Button1 = nullptr;
    TMainMenu* MainMenu1 = nullptr;
    TMenuItem* N1 = nullptr;
    TMenuItem* N2 = nullptr;
    TMenuItem* N3 = nullptr;
    TMenuItem* N4 = nullptr;
    TMenuItem* N5 = nullptr;
    TMenuItem* N6 = nullptr;
    TMenuItem* N7 = nullptr;
    TLabel* Label2 = nullptr;
    TComboBox* ComboBox1 = nullptr; // the year of the load rows shown
    TLabel* Label3 = nullptr;
    TComboBox* ComboBox2 = nullptr; // their semester

    // Narrows the teacher list to the names that contain the search text.
    void Button1Click(QObject* Sender);
    // The load navigator's Insert button: one new row with this year and the current teacher.
    void DBNavigator1Click(TDBNavigator* Sender, TNavigateBtn Button);
    // Shows the disciplines window.
    void N1Click(QObject* Sender);
    // Opens the department's totals window, read anew from the file.
    void N2Click(QObject* Sender);
    // Prints the current teacher's load sheet, or saves it as PDF from the print dialog.
    void N3Click(QObject* Sender);
    // Saves a consistent copy of the database file to a file the user chooses; the copy runs in
    // a thread of its own, its progress shown when it takes a while.
    void N4Click(QObject* Sender);
    // Copies the chosen year's load rows (this year's when none is chosen) into the next year.
    void N5Click(QObject* Sender);
    // The year or the semester chosen: the load list shows that period's rows; the choice is
    // remembered for the next start.
    void ComboBox1Change(QObject* Sender);
    // Offers the years that have load rows.
    void ComboBox1DropDown(QObject* Sender);
    // Undoes this window's last save: the teacher's or load row as it was before it.
    void N6Click(QObject* Sender);
    // Reads every list anew as stored now (F5): the current rows stay by key, a row in hand is
    // left as it is.
    void N7Click(QObject* Sender);
    // Says which database is open and whether others' changes show by themselves.
    void showDatabaseState();

    TotalsWindow* totalsWindow() const { return m_totalsWindow; }

protected:
    // Saves every pending change first; see settlePendingChanges().
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Saves every row in hand. For one that cannot be saved a box names the reason and the row's
    // window: the user goes back to it (the default, and false is returned) or closes without
    // that change. A row that another user changed or deleted meets the conflict box instead:
    // going back returns false, any other answer settles the row and the closing goes on.
    bool settlePendingChanges();
    // The dataset of this window whose save was the last, or nullptr when none is left to undo.
    TDataSet* lastSaved() const;
    void showUndoState();

    QWidget* m_client = nullptr; // the client area under the menu bar
    DatabaseStatus* m_status = nullptr; // in the menu bar's right corner
    bool m_focused = false;
    TotalsWindow* m_totalsWindow = nullptr;
    std::unique_ptr<LoadPeriodChoice> m_period;
};

extern TForm1* Form1;
