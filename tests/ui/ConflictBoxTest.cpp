// The main window's load row typed over while another program changed it: every way of saving
// the row meets the conflict box, going back keeps what was typed, and the real box answers
// real keys and clicks, with the database read afterwards, on either engine.

#include "WhenBoxIsUp.h"
#include "WindowsFixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <functional>

namespace {

const QString kGoBack = QStringLiteral("Вернуться");
const QString kTakeStored = QStringLiteral("Взять сохранённое");
const QString kWriteMine = QStringLiteral("Записать моё");

QWidget* focused()
{
    return QApplication::focusWidget();
}

QAbstractButton* buttonNamed(QMessageBox& box, const QString& text)
{
    for (QAbstractButton* button : box.buttons())
        if (button->text() == text)
            return button;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

// The program's own Qt boxes in place of the recorded ones while it lives.
class RealBoxes {
public:
    RealBoxes() : m_previous(&Dialogs::current()) { Dialogs::install(nullptr); }
    ~RealBoxes() { Dialogs::install(m_previous); }
    RealBoxes(const RealBoxes&) = delete;
    RealBoxes& operator=(const RealBoxes&) = delete;

private:
    Dialogs* m_previous;
};

class ConflictWindowFixture : public WindowsFixture {
protected:
    explicit ConflictWindowFixture(EngineKind engine) : WindowsFixture(engine) {}

    void SetUp() override
    {
        const qint64 ivanov = addTeacher(QStringLiteral("Иванов"));
        addTeacher(QStringLiteral("Петров"));
        const qint64 algebra = addDiscipline(QStringLiteral("Алгебра"), 72);
        addLoad(ivanov, algebra, 10);
        addLoad(ivanov, algebra, 20);
        start();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
        ASSERT_EQ(DataModule2->Tarvelo->recordCount(), 2);
    }

    // Types 77 into the current load row's conducted hours, then another program stores 31
    // there.
    void typeOverAnotherChange()
    {
        Form1->DBGrid1->setFocus();
        load = DataModule2->TarveloКод->value().toLongLong();
        QTest::keyClick(focused(), Qt::Key_End);
        QTest::keyClick(focused(), Qt::Key_Left);
        QTest::keyClicks(focused(), QStringLiteral("77"));
        ASSERT_TRUE(DataModule2->Tarvelo->editing());
        db.exec(QStringLiteral("UPDATE Тарвело SET Проведено = 31 WHERE Код = ?"), {load});
    }
    // The conducted hours of the row typed into, as the grid shows them.
    QString shownConducted() const
    {
        QAbstractItemModel* model = Form1->DBGrid1->model();
        int column = 0;
        while (column < model->columnCount()
               && model->headerData(column, Qt::Horizontal).toString()
                      != QStringLiteral("Проведено"))
            ++column;
        for (int row = 0; row < model->rowCount(); ++row)
            if (DataModule2->Tarvelo->valueAt(row, DataModule2->TarveloКод).toLongLong() == load)
                return model->index(row, column).data().toString();
        return QStringLiteral("(no row)");
    }
    int storedConducted() const
    {
        return db.scalar(QStringLiteral("SELECT Проведено FROM Тарвело WHERE Код = ?"), {load})
            .toInt();
    }

    qint64 load = 0;
};

// Every way the window saves a row in hand.
struct SaveWay {
    const char* what;
    std::function<void()> save;
};

const SaveWay kSaveWays[] = {
    {"CtrlS", [] { QTest::keyClick(focused(), Qt::Key_S, Qt::ControlModifier); }},
    {"DownToAnotherRow", [] { QTest::keyClick(focused(), Qt::Key_Down); }},
    {"NavigatorPost",
     [] { QTest::mouseClick(Form1->DBNavigator1->button(TNavigateBtn::nbPost), Qt::LeftButton); }},
    {"ClickOnAnotherTeacher",
     [] {
         TDBGrid* teachers = Form1->DBGrid2;
         const QRect second = teachers->visualRect(teachers->model()->index(1, 0));
         QTest::mouseClick(teachers->viewport(), Qt::LeftButton, {}, second.center());
     }},
    {"ClosingTheWindow", [] { Form1->close(); }},
};

void PrintTo(const SaveWay& way, std::ostream* out)
{
    *out << way.what;
}

class SaveWayTest : public ConflictWindowFixture,
                    public ::testing::WithParamInterface<std::tuple<EngineKind, SaveWay>> {
protected:
    SaveWayTest() : ConflictWindowFixture(std::get<0>(GetParam())) {}
};

INSTANTIATE_TEST_SUITE_P(BothEngines, SaveWayTest,
                         ::testing::Combine(::testing::ValuesIn(kBothEngines),
                                            ::testing::ValuesIn(kSaveWays)),
                         [](const auto& info) {
                             return engineName(std::get<0>(info.param))
                                    + std::get<1>(info.param).what;
                         });

// The recorded box answers with its default, "Вернуться": the user is back at the row with what
// was typed, the other program's value stays stored, and whatever the save was for did not go on.
TEST_P(SaveWayTest, MeetsTheBoxAndGoingBackKeepsWhatWasTyped)
{
    ASSERT_NO_FATAL_FAILURE(typeOverAnotherChange());
    const QVariant teacher = DataModule2->PrepodКод->value();
    std::get<1>(GetParam()).save();
    ASSERT_EQ(dialogs.boxes.size(), 1u) << dialogs.texts().back().toStdString();
    EXPECT_EQ(dialogs.boxes[0].kind, RecordingDialogs::Kind::Choice);
    EXPECT_EQ(dialogs.boxes[0].buttons, (QStringList{kGoBack, kTakeStored, kWriteMine}));
    EXPECT_TRUE(DataModule2->Tarvelo->editing());
    EXPECT_EQ(shownConducted(), QStringLiteral("77"));
    EXPECT_EQ(storedConducted(), 31);
    EXPECT_EQ(DataModule2->PrepodКод->value(), teacher);
    EXPECT_TRUE(Form1->isVisible());
}

// The real box: its answers given by keys and clicks.
struct BoxAnswer {
    const char* what;
    std::function<void(QMessageBox&)> answer;
    bool stillInEdit;
    const char* shown;
    int stored;
};

const BoxAnswer kBoxAnswers[] = {
    {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, true, "77", 31},
    {"Enter", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, true, "77", 31},
    {"TakeStoredClicked",
     [](QMessageBox& box) { QTest::mouseClick(buttonNamed(box, kTakeStored), Qt::LeftButton); },
     false, "31", 31},
    {"WriteMineClicked",
     [](QMessageBox& box) { QTest::mouseClick(buttonNamed(box, kWriteMine), Qt::LeftButton); },
     false, "77", 77},
};

void PrintTo(const BoxAnswer& answer, std::ostream* out)
{
    *out << answer.what;
}

class RealBoxTest : public ConflictWindowFixture,
                    public ::testing::WithParamInterface<std::tuple<EngineKind, BoxAnswer>> {
protected:
    RealBoxTest() : ConflictWindowFixture(std::get<0>(GetParam())) {}
};

INSTANTIATE_TEST_SUITE_P(BothEngines, RealBoxTest,
                         ::testing::Combine(::testing::ValuesIn(kBothEngines),
                                            ::testing::ValuesIn(kBoxAnswers)),
                         [](const auto& info) {
                             return engineName(std::get<0>(info.param))
                                    + std::get<1>(info.param).what;
                         });

TEST_P(RealBoxTest, AnswersByKeyAndClick)
{
    const BoxAnswer& answer = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(typeOverAnotherChange());
    const RealBoxes realBoxes;
    bool seen = false;
    whenBoxIsUp([&](QMessageBox& box) {
        seen = true;
        EXPECT_TRUE(box.text().contains(QStringLiteral("Проведено: введено «77», сохранено «31»")))
            << box.text().toStdString();
        ASSERT_NE(box.defaultButton(), nullptr);
        EXPECT_EQ(box.defaultButton()->text(), kGoBack);
        ASSERT_NE(box.escapeButton(), nullptr);
        EXPECT_EQ(box.escapeButton()->text(), kGoBack);
        answer.answer(box);
    });
    QTest::keyClick(Form1->DBGrid1, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(seen);
    EXPECT_EQ(DataModule2->Tarvelo->editing(), answer.stillInEdit);
    EXPECT_EQ(shownConducted(), QString::fromUtf8(answer.shown));
    EXPECT_EQ(storedConducted(), answer.stored);
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.texts().front().toStdString();
}

} // namespace

class EscapeTwiceTest : public ConflictWindowFixture,
                        public ::testing::WithParamInterface<EngineKind> {
protected:
    EscapeTwiceTest() : ConflictWindowFixture(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(BothEngines, EscapeTwiceTest, ::testing::ValuesIn(kBothEngines),
                         [](const auto& info) { return engineName(info.param); });

// Esc on the box goes back to the row; Esc in the grid then drops the typed value, and the row
// shows what the other program stored, not what was read before it.
TEST_P(EscapeTwiceTest, TheDroppedEditShowsTheStoredValue)
{
    ASSERT_NO_FATAL_FAILURE(typeOverAnotherChange());
    {
        const RealBoxes realBoxes;
        whenBoxIsUp([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
        QTest::keyClick(Form1->DBGrid1, Qt::Key_S, Qt::ControlModifier);
    }
    ASSERT_TRUE(DataModule2->Tarvelo->editing());
    // Esc in the cell editor, if it is still open, then in the grid.
    const auto escapeInTheGrid = [] {
        QWidget* editor = Form1->DBGrid1->cellEditor();
        QTest::keyClick(editor ? editor : static_cast<QWidget*>(Form1->DBGrid1), Qt::Key_Escape);
    };
    escapeInTheGrid();
    if (DataModule2->Tarvelo->editing()) // the first Esc closed the cell editor
        escapeInTheGrid();
    EXPECT_FALSE(DataModule2->Tarvelo->editing());
    EXPECT_EQ(shownConducted(), QStringLiteral("31"));
    EXPECT_EQ(storedConducted(), 31);
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.texts().front().toStdString();
}
