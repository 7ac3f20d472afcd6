#pragma once
// The main window: the teacher search, the teacher list with its navigator and, under it, the
// load rows of the current teacher with theirs; its menu opens the disciplines window.

#include "TDBGrid.h"
#include "TDBNavigator.h"
#include "TForm.h"
#include "TMenus.h"
#include "TStdCtrls.h"

class TForm1 : public TForm {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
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

    // Narrows the teacher list to the names that contain the search text.
    void Button1Click(QObject* Sender);
    // The load navigator's Insert button: one new row with this year and the current teacher.
    void DBNavigator1Click(TDBNavigator* Sender, TNavigateBtn Button);
    // Shows the disciplines window.
    void N1Click(QObject* Sender);

protected:
    // Saves every pending change first; see settlePendingChanges().
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Saves every row in hand. For one that cannot be saved a box names the reason and the row's
    // window: the user goes back to it (the default, and false is returned) or closes without
    // that change.
    bool settlePendingChanges();

    QWidget* m_client = nullptr; // the client area under the menu bar
    bool m_focused = false;
};

extern TForm1* Form1;
