// The main window by keyboard alone: the menu reached with Alt and an item's letter, with F10 or
// with a lone Alt, then the arrows and Enter; Ctrl+S saving the row in hand of the grid that has
// the focus, on either engine, and a save that fails keeping what was typed. The totals window:
// Tab and Shift+Tab through its choices, table and buttons, Ctrl+Tab out of the table, a letter
// for every button, Esc closing it.

#include "TotalsWindow.h"
#include "WindowsFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace {

QWidget* focused()
{
    return QApplication::focusWidget();
}

// Alt and a Cyrillic letter, which QTest's key clicks cannot name by themselves.
void altLetter(QChar letter)
{
    QTest::sendKeyEvent(QTest::Click, focused(), Qt::Key(letter.unicode()), QString(letter),
                        Qt::AltModifier);
}

class KeyboardFixture : public WindowsFixture {
protected:
    explicit KeyboardFixture(EngineKind engine = EngineKind::Sqlite) : WindowsFixture(engine) {}

    void SetUp() override
    {
        teacher = addTeacher(QStringLiteral("Иванов"));
        discipline = addDiscipline(QStringLiteral("Алгебра"), 72);
        load = addLoad(teacher, discipline, 10);
        start();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    }

    qint64 teacher = 0, discipline = 0, load = 0;
};

// How the keyboard reaches a menu item, and which window the item then shows.
struct MenuWalk {
    const char* what;
    std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
    bool totals; // true: "Сводка"; false: "Дисциплины"
};

void PrintTo(const MenuWalk& walk, std::ostream* out)
{
    *out << walk.what;
}

const MenuWalk kMenuWalks[] = {
    {"AltAndTheLetterOfDisciplines", {{0x0414, Qt::AltModifier}}, false},
    {"AltAndTheLetterOfSummary", {{0x0421, Qt::AltModifier}}, true},
    {"F10ThenEnter", {{Qt::Key_F10, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}}, false},
    {"AltAloneThenRightThenEnter",
     {{Qt::Key_Alt, Qt::AltModifier},
      {Qt::Key_Right, Qt::NoModifier},
      {Qt::Key_Return, Qt::NoModifier}},
     true},
    {"F10ThenRightThenEnter",
     {{Qt::Key_F10, Qt::NoModifier},
      {Qt::Key_Right, Qt::NoModifier},
      {Qt::Key_Return, Qt::NoModifier}},
     true},
};

class MenuKeys : public KeyboardFixture, public ::testing::WithParamInterface<MenuWalk> {};

INSTANTIATE_TEST_SUITE_P(Walks, MenuKeys, ::testing::ValuesIn(kMenuWalks),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_P(MenuKeys, ReachTheItem)
{
    for (const auto& [key, modifiers] : GetParam().keys) {
        if (key > 0xff && key < Qt::Key_Escape)
            altLetter(QChar(key));
        else
            QTest::keyClick(focused(), Qt::Key(key), modifiers);
    }
    if (GetParam().totals) {
        ASSERT_NE(Form1->totalsWindow(), nullptr);
        EXPECT_TRUE(Form1->totalsWindow()->isVisible());
        EXPECT_TRUE(Form3->isHidden());
    } else {
        EXPECT_TRUE(Form3->isVisible());
        EXPECT_EQ(Form1->totalsWindow(), nullptr);
    }
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(KeyboardFixture, EachMenuItemHasALetterOfItsOwn)
{
    QList<QKeySequence> letters;
    for (QAction* item : Form1->MainMenu1->actions()) {
        const QKeySequence letter = QKeySequence::mnemonic(item->text());
        EXPECT_FALSE(letter.isEmpty()) << item->iconText().toStdString();
        EXPECT_FALSE(letters.contains(letter)) << item->iconText().toStdString();
        letters << letter;
    }
}

TEST_F(KeyboardFixture, F10TwiceOrEscLeavesTheMenuForTheGridThatHadTheFocus)
{
    for (const Qt::Key leave : {Qt::Key_F10, Qt::Key_Escape}) {
        Form1->DBGrid1->setFocus();
        QTest::keyClick(focused(), Qt::Key_F10);
        EXPECT_EQ(focused(), Form1->MainMenu1);
        EXPECT_EQ(Form1->MainMenu1->activeAction(), Form1->N1);
        QTest::keyClick(focused(), leave);
        EXPECT_EQ(focused(), Form1->DBGrid1) << leave;
    }
    EXPECT_TRUE(Form3->isHidden());
    EXPECT_EQ(Form1->totalsWindow(), nullptr);
}

// Where the row in hand is typed: a grid, the column reached, the text typed and the stored
// value read back.
struct SaveCase {
    const char* what;
    bool disciplinesWindow;
    bool teacherGrid;
    std::vector<Qt::Key> moves; // to the column, before typing
    const char* typed; // Latin and digits: what QTest types
    const char* stored; // the statement that reads the value back, "?" the row's key
    QVariant expected;
};

void PrintTo(const SaveCase& save, std::ostream* out)
{
    *out << save.what;
}

const SaveCase kSaves[] = {
    {"LoadGridConductedHours",
     false,
     false,
     {Qt::Key_End, Qt::Key_Left},
     "77",
     "SELECT Проведено FROM Тарвело WHERE Код = ?",
     77},
    {"TeacherGridName",
     false,
     true,
     {},
     "Smith",
     "SELECT ФИО FROM Преподаватель WHERE Код = ?",
     QStringLiteral("Smith")},
    {"DisciplinesWindowHours",
     true,
     false,
     {Qt::Key_Right},
     "90",
     "SELECT Часы FROM Дисциплина WHERE Код = ?",
     90},
};

class CtrlS : public KeyboardFixture,
              public ::testing::WithParamInterface<std::tuple<EngineKind, SaveCase>> {
protected:
    CtrlS() : KeyboardFixture(std::get<0>(GetParam())) {}

    const SaveCase& save() const { return std::get<1>(GetParam()); }
    TDBGrid* grid() const
    {
        if (save().disciplinesWindow)
            return Form3->DBGrid2;
        return save().teacherGrid ? Form1->DBGrid2 : Form1->DBGrid1;
    }
    TDataSet* dataSet() const
    {
        if (save().disciplinesWindow)
            return DataModule2->Disciplina;
        return save().teacherGrid ? static_cast<TDataSet*>(DataModule2->Prepod)
                                  : DataModule2->Tarvelo;
    }
    qint64 key() const
    {
        if (save().disciplinesWindow)
            return discipline;
        return save().teacherGrid ? teacher : load;
    }
    // Goes to the cell and types into it: the cell editor holds the text, the row is in hand.
    void type()
    {
        if (save().disciplinesWindow) {
            Form1->N1->trigger();
            QApplication::setActiveWindow(Form3);
            ASSERT_TRUE(QTest::qWaitForWindowActive(Form3));
        }
        grid()->setFocus();
        for (const Qt::Key move : save().moves)
            QTest::keyClick(focused(), move);
        QTest::keyClicks(focused(), QString::fromUtf8(save().typed));
        ASSERT_NE(grid()->cellEditor(), nullptr);
        ASSERT_TRUE(dataSet()->editing());
    }
    QVariant stored() const { return db.scalar(QString::fromUtf8(save().stored), {key()}); }
};

INSTANTIATE_TEST_SUITE_P(Grids, CtrlS,
                         ::testing::Combine(::testing::ValuesIn(kBothEngines),
                                            ::testing::ValuesIn(kSaves)),
                         [](const auto& info) {
                             return engineName(std::get<0>(info.param))
                                    + std::get<1>(info.param).what;
                         });

TEST_P(CtrlS, SavesTheRowInHandWithTheTextInTheCellEditor)
{
    ASSERT_NO_FATAL_FAILURE(type());
    QTest::keyClick(focused(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(stored(), save().expected);
    EXPECT_FALSE(dataSet()->editing());
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.texts().front().toStdString();
}

class CtrlSFailure : public KeyboardFixture, public ::testing::WithParamInterface<EngineKind> {
protected:
    CtrlSFailure() : KeyboardFixture(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(BothEngines, CtrlSFailure, ::testing::ValuesIn(kBothEngines),
                         [](const auto& info) { return engineName(info.param); });

// Another program deleted the row meanwhile: the save fails, the conflict box says why, and its
// default answer leaves the row in hand with what was typed, to be saved again or dropped.
TEST_P(CtrlSFailure, KeepsWhatWasTypedAndSaysWhy)
{
    Form1->DBGrid1->setFocus();
    QTest::keyClick(focused(), Qt::Key_End);
    QTest::keyClick(focused(), Qt::Key_Left);
    QTest::keyClicks(focused(), QStringLiteral("77"));
    db.exec(QStringLiteral("DELETE FROM Тарвело WHERE Код = ?"), {load});
    QTest::keyClick(focused(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, RecordingDialogs::Kind::Choice);
    EXPECT_TRUE(
        dialogs.boxes[0].text.startsWith(QStringLiteral("Строку удалил другой пользователь")))
        << dialogs.boxes[0].text.toStdString();
    EXPECT_TRUE(DataModule2->Tarvelo->editing());
    EXPECT_EQ(Form1->DBGrid1->model()->index(0, 5).data().toString(), QStringLiteral("77"));
}

class TotalsKeys : public KeyboardFixture {
protected:
    void SetUp() override
    {
        KeyboardFixture::SetUp();
        Form1->N2->trigger();
        window = Form1->totalsWindow();
        ASSERT_NE(window, nullptr);
        // The order below is the one of a window whose reading has ended.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !window->reading(); }, 10000));
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    template <class T>
    T* child(const char* name) const
    {
        return window->findChild<T*>(QString::fromUtf8(name));
    }

    TotalsWindow* window = nullptr;
};

TEST_F(TotalsKeys, TabAndShiftTabGoThroughChoicesTableAndButtons)
{
    const std::vector<QWidget*> order = {
        child<QComboBox>("yearBox"),         child<QComboBox>("semesterBox"),
        child<QPushButton>("refreshButton"), child<QTableView>("totalsView"),
        child<QPushButton>("csvButton"),     child<QPushButton>("pdfButton"),
        child<QPushButton>("printButton")};
    EXPECT_EQ(focused(), order.front()) << "the window opens on its first choice";
    for (size_t i = 1; i < order.size(); ++i) {
        QTest::keyClick(focused(), Qt::Key_Tab);
        EXPECT_EQ(focused(), order[i]) << i;
    }
    for (size_t i = order.size() - 1; i > 0; --i) {
        QTest::keyClick(focused(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(focused(), order[i - 1]) << i;
    }
}

TEST_F(TotalsKeys, CtrlTabLeavesTheTableBothWays)
{
    auto* table = child<QTableView>("totalsView");
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(focused(), child<QPushButton>("csvButton"));
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(focused(), child<QPushButton>("refreshButton"));
}

TEST_F(TotalsKeys, EveryButtonAndChoiceHasALetterOfItsOwn)
{
    QList<QKeySequence> letters;
    QStringList texts;
    for (const QPushButton* button : window->findChildren<QPushButton*>())
        texts << button->text();
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        texts << label->text();
        EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
    }
    EXPECT_EQ(texts.size(), 7); // "Отмена" among them, shown while the totals are read
    for (const QString& text : texts) {
        const QKeySequence letter = QKeySequence::mnemonic(text);
        EXPECT_FALSE(letter.isEmpty()) << text.toStdString();
        EXPECT_FALSE(letters.contains(letter)) << text.toStdString();
        letters << letter;
    }
}

TEST_F(TotalsKeys, AltAndALetterReachesTheChoiceAndEscCloses)
{
    altLetter(QChar(0x0421)); // "Семестр"
    EXPECT_EQ(focused(), child<QComboBox>("semesterBox"));
    QTest::keyClick(focused(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(dialogs.boxes.empty());
}

} // namespace
