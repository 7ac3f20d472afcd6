// The database status in the main window's menu bar: its texts for a database not open, one whose
// others' changes show by themselves or after "Обновить", and a server cut off; its mark's look
// in each state; the whole text as its tooltip and no more shown than its width. The main window
// keeps its client area under the menu bar at 678 × 474 with every control in place, also when
// it is made smaller, and all seven menu items fit beside the status.

#include "DatabaseStatus.h"
#include "PostgresServer.h"
#include "WindowsFixture.h"

#include <QLabel>
#include <QMenuBar>
#include <QToolButton>
#include <algorithm>
#include <map>
#include <optional>

namespace {

const QString kFile = QStringLiteral("файл в папке /home/kafedra/nagruzka");
const QString kServer =
    QStringLiteral("сервер db.kafedra.local:5432, база tarvelo, пользователь ivanova");

struct StatusCase {
    const char* name;
    QString location;
    bool followsOthers;
    std::optional<QDateTime> cutOffSince;
    QString text;
};

void PrintTo(const StatusCase& status, std::ostream* out)
{
    *out << status.name;
}

const StatusCase kStatusCases[] = {
    {"NoDatabase", QString(), false, std::nullopt, QStringLiteral("База данных не открыта")},
    {"FileFollowed", kFile, true, std::nullopt,
     QStringLiteral("файл в папке /home/kafedra/nagruzka · изменения других копий видны сразу")},
    {"ServerAfterRefresh", kServer, false, std::nullopt,
     QStringLiteral("сервер db.kafedra.local:5432, база tarvelo, пользователь ivanova · изменения "
                    "других копий видны после «Обновить» (F5)")},
    // A server that stopped answering says since when, in local time, whatever else it said.
    {"ServerCutOff", kServer, true, QDateTime(QDate(2026, 12, 18), QTime(9, 5, 41)),
     QStringLiteral("нет связи с сервером с 09:05 — изменения других копий не видны, сохранение "
                    "недоступно")},
};

class DatabaseStatusTextTest : public ::testing::TestWithParam<StatusCase> {};

INSTANTIATE_TEST_SUITE_P(States, DatabaseStatusTextTest, ::testing::ValuesIn(kStatusCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The widget shows the start of the whole text, no wider than it may be, and the whole of it as
// its tooltip.
TEST_P(DatabaseStatusTextTest, TextAndTooltip)
{
    const StatusCase& status = GetParam();
    EXPECT_EQ(DatabaseStatus::text(status.location, status.followsOthers, status.cutOffSince),
              status.text);

    constexpr int width = 90;
    DatabaseStatus widget(width, nullptr);
    widget.show(status.location, status.followsOthers, status.cutOffSince);
    const auto* label = widget.findChild<QLabel*>(QStringLiteral("databaseStatusText"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(widget.toolTip(), status.text);
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), width);
    const QString shown = label->text();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(status.text.startsWith(shown.chopped(1))) << shown.toStdString();
}

// The mark's colour tells the three states of an open database apart; none shows while no
// database is open. In a menu bar, as in the window, whose labels draw with its text role.
TEST(DatabaseStatusLookTest, TheMarkTellsTheStateAndACutOffServerStandsOut)
{
    QMenuBar bar;
    auto& widget = *new DatabaseStatus(200, &bar);
    bar.setCornerWidget(&widget);
    const auto* mark = widget.findChild<QLabel*>(QStringLiteral("databaseStatusMark"));
    const auto* label = widget.findChild<QLabel*>(QStringLiteral("databaseStatusText"));
    ASSERT_NE(mark, nullptr);
    ASSERT_NE(label, nullptr);
    // The colours the labels draw with.
    const auto textColour = [&] { return label->palette().color(label->foregroundRole()); };
    const auto markColour = [&] { return mark->palette().color(mark->foregroundRole()); };
    const QColor normalText = textColour();

    widget.show(kServer, true, std::nullopt);
    EXPECT_FALSE(mark->isHidden());
    const QColor live = markColour();
    EXPECT_EQ(textColour(), normalText);

    widget.show(kServer, false, std::nullopt);
    EXPECT_FALSE(mark->isHidden());
    const QColor refreshOnly = markColour();

    widget.show(kServer, true, QDateTime::currentDateTime());
    EXPECT_FALSE(mark->isHidden());
    const QColor cutOff = markColour();
    EXPECT_EQ(textColour(), cutOff);
    EXPECT_GT(cutOff.red(), 2 * std::max(cutOff.green(), cutOff.blue()));

    EXPECT_NE(live, refreshOnly);
    EXPECT_NE(live, cutOff);
    EXPECT_NE(refreshOnly, cutOff);

    // Back once the server answers again.
    widget.show(kServer, true, std::nullopt);
    EXPECT_EQ(markColour(), live);
    EXPECT_EQ(textColour(), normalText);

    widget.show(QString(), false, std::nullopt);
    EXPECT_TRUE(mark->isHidden());
}

class MainWindowLayoutTest : public WindowsFixture {
protected:
    void SetUp() override
    {
        addTeacher(QStringLiteral("Иванов Иван"));
        start();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    }

    // Where each control of the client area stands, in the client area's coordinates.
    static std::map<QString, QRect> controlPlaces()
    {
        std::map<QString, QRect> places;
        const std::vector<QWidget*> controls = {
            Form1->Label1,       Form1->DBGrid1, Form1->DBNavigator1, Form1->DBGrid2,
            Form1->DBNavigator2, Form1->Edit1,   Form1->Button1};
        for (QWidget* control : controls)
            places[control->objectName()] = control->geometry();
        return places;
    }
};

TEST_F(MainWindowLayoutTest, ClientAreaUnderTheMenuBarKeepsItsSizeAndItsControls)
{
    const QWidget* client = Form1->DBGrid1->parentWidget();
    ASSERT_EQ(client->parentWidget(), Form1);
    EXPECT_EQ(Form1->MainMenu1->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(client->geometry(), QRect(0, Form1->MainMenu1->height(), 678, 474));
    EXPECT_EQ(Form1->size(), QSize(678, Form1->MainMenu1->height() + 474));
    const std::map<QString, QRect> stored = {
        {"Label1", {8, 8, 112, 13}},         {"DBGrid1", {8, 274, 662, 197}},
        {"DBNavigator1", {8, 243, 217, 25}}, {"DBGrid2", {8, 64, 338, 173}},
        {"DBNavigator2", {8, 33, 217, 25}},  {"Edit1", {126, 5, 139, 21}},
        {"Button1", {271, 3, 75, 25}},
    };
    EXPECT_EQ(controlPlaces(), stored);

    // Nothing of the window lies below the client area or over it: the status is in the menu bar.
    const auto* status = Form1->findChild<QWidget*>(QStringLiteral("databaseStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->parentWidget(), Form1->MainMenu1);
    EXPECT_EQ(Form1->MainMenu1->cornerWidget(Qt::TopRightCorner), status);
    for (const QWidget* child : Form1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisible()) {
            EXPECT_LE(child->geometry().bottom(), client->geometry().bottom())
                << child->metaObject()->className() << " " << child->objectName().toStdString();
        }
    }

    // Made smaller and larger, the window moves and resizes no control.
    for (const QSize size : {QSize(400, 300), QSize(900, 700)}) {
        Form1->resize(size);
        QCoreApplication::processEvents();
        EXPECT_EQ(client->geometry(), QRect(0, Form1->MainMenu1->height(), 678, 474));
        EXPECT_EQ(controlPlaces(), stored) << size.width() << "x" << size.height();
        EXPECT_EQ(Form1->MainMenu1->width(), size.width());
    }
}

// At the window's width every item of the menu bar shows beside the status, whatever the status
// says: no item goes into the bar's overflow button.
TEST_F(MainWindowLayoutTest, AllMenuItemsFitBesideTheStatus)
{
    auto* status = Form1->findChild<DatabaseStatus*>(QStringLiteral("databaseStatus"));
    ASSERT_NE(status, nullptr);
    QMenuBar* menu = Form1->MainMenu1;
    ASSERT_EQ(menu->actions().size(), 7);
    const std::optional<QDateTime> states[] = {std::nullopt, QDateTime::currentDateTime()};
    for (const std::optional<QDateTime>& cutOffSince : states) {
        status->show(kServer + kServer, false, cutOffSince);
        QCoreApplication::processEvents();
        const auto* overflow =
            menu->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
        EXPECT_TRUE(!overflow || overflow->isHidden()) << "the menu bar shows its overflow button";
        EXPECT_TRUE(status->isVisible());
        for (QAction* item : menu->actions()) {
            const QRect place = menu->actionGeometry(item);
            EXPECT_FALSE(place.isEmpty()) << item->text().toStdString();
            EXPECT_LE(place.right(), status->geometry().left()) << item->text().toStdString();
        }
        EXPECT_LE(status->geometry().right(), 677);
        RecordProperty(cutOffSince ? "room_left_cut_off" : "room_left",
                       status->geometry().left()
                           - menu->actionGeometry(menu->actions().last()).right());
    }
}

} // namespace

// A window left idle while its server crashes: from the moment it knows, its status says since
// when it is cut off and never that others' changes show; no box comes, as nobody asked for
// anything. Once the server is back, the status says so again within a few seconds, and only
// after the lists have been read anew.
class ServerStatusTest : public WindowsFixture {
protected:
    ServerStatusTest() : WindowsFixture(EngineKind::Postgresql) {}

    void TearDown() override
    {
        if (!PostgresServer::shared().running())
            PostgresServer::shared().start();
        WindowsFixture::TearDown();
    }

    static QString statusText()
    {
        return Form1->findChild<QWidget*>(QStringLiteral("databaseStatus"))->toolTip();
    }
};

TEST_F(ServerStatusTest, IdleWindowSaysItIsCutOffUntilItShowsTheServerAgain)
{
    const qint64 teacher = addTeacher(QStringLiteral("Иванов Иван"));
    start();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    const QString live = QStringLiteral("изменения других копий видны сразу");
    ASSERT_TRUE(statusText().endsWith(live)) << statusText().toStdString();

    PostgresServer::shared().crash();
    const QString cutOff = QStringLiteral("нет связи с сервером с %1")
                               .arg(QTime::currentTime().toString(QStringLiteral("HH:mm")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return statusText().startsWith(cutOff.left(20)); }, 5000))
        << statusText().toStdString();
    EXPECT_FALSE(statusText().contains(live));
    PostgresServer::shared().start();
    db.exec(QStringLiteral("UPDATE Преподаватель SET ФИО = 'Иванова Ирина' WHERE Код = ?"),
            {teacher});
    bool saidLiveWhileStale = false;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const bool shown =
                DataModule2->PrepodФИО->value().toString() == QStringLiteral("Иванова Ирина");
            saidLiveWhileStale = saidLiveWhileStale || (!shown && statusText().endsWith(live));
            return shown && statusText().endsWith(live);
        },
        5000))
        << statusText().toStdString();
    EXPECT_FALSE(saidLiveWhileStale);
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.texts().front().toStdString();
}
