/*
 * Times a teacher switch in the real main window against one in a bare window of two table views,
 * both in one process and one thread. A Switcher sends a Down key to a teacher list and handles
 * events until its PaintWatch sees the load grid painted. measure() lets the two Switchers
 * alternate and reports the median of each. FloorWindow copies fonts, sizes and positions from the
 * main window, so that window has to exist and be shown first.
 */
#include "GridSwitch.h"

#include "Probe.h"
#include "ProgramWindows.h"
#include "RawSqlite.h"
#include "TDBGrid.h"
#include "Timing.h"
#include "Unit1.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

// Warm-up and measured keys add up to 3 + 41 = 44 steps down from the starting row, so the list
// needs at least 44 more teachers below it. Past the last row a key changes no teacher, and the
// wait for a paint can run into its time limit.
constexpr int kWarmUpKeys = 3;
constexpr int kMeasuredKeys = 41;
constexpr int kSettlingRounds = 3;

// Counts the paint events of one widget.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }

    // Handles events until the widget has been painted once more.
    void waitForPaint()
    {
        // Counted from after the key was handled: a paint done inside the key's own handling is
        // not seen, one still waiting in the event queue is.
        const int before = m_paints;
        QElapsedTimer waited;
        waited.start();
        while (m_paints == before) {
            // Returns when nothing is pending instead of sleeping, so the time limit below is
            // still checked if no event ever comes.
            QCoreApplication::processEvents();
            if (waited.elapsed() > 5000)
                throw std::runtime_error("the load grid was not painted after the key");
        }
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The filter runs before the widget handles the event, but waitForPaint() looks at the
        // count only after processEvents() has returned, when the painting is over.
        if (event->type() == QEvent::Paint)
            ++m_paints;
        // Returning true would swallow the event and the widget would not be painted.
        return false;
    }

private:
    int m_paints = 0;
};

void pressDown(QWidget* target)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    // sendEvent() delivers straight to the widget and returns once it is handled, so the key's own
    // work falls inside the timed span and the window needs no real keyboard focus for it.
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
}

// A window's teacher list taking Down keys, timed until its load rows are painted.
class Switcher {
public:
    Switcher(QWidget* keys, QWidget* painted) : m_keys(keys), m_watch(painted) {}

    double switchMs()
    {
        const double start = threadCpuMs();
        pressDown(m_keys);
        m_watch.waitForPaint();
        // Work the window left for later (zero timers, posted events: a header's delayed
        // layout) is its own and is counted here, not in the other window's next switch.
        for (int i = 0; i < kSettlingRounds; ++i)
            QCoreApplication::processEvents();
        return threadCpuMs() - start;
    }

private:
    QWidget* m_keys;
    PaintWatch m_watch;
};

// Takes a copy, as sorting changes the order. The list must not be empty; with 41 times it picks
// index 20, which has 20 values on either side, so a few slow switches do not move the result.
double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Both windows take their keys in turn, so that a change in the machine's load meets both.
void measure(Switcher& ours, Switcher& floor, const QString& size)
{
    // The first switches may include one-time work such as filling caches, so their times are
    // dropped.
    for (int i = 0; i < kWarmUpKeys; ++i) {
        ours.switchMs();
        floor.switchMs();
    }
    std::vector<double> oursMs;
    std::vector<double> floorMs;
    for (int i = 0; i < kMeasuredKeys; ++i) {
        oursMs.push_back(ours.switchMs());
        floorMs.push_back(floor.switchMs());
    }
    report("gridswitch", size, median(oursMs), median(floorMs));
}

QVariant toVariant(const RawRows& rows, size_t row, int column)
{
    switch (rows.kind(row, column)) {
    case RawRows::Kind::integer:
        return QVariant(qint64(rows.integer(row, column)));
    case RawRows::Kind::real:
        return QVariant(rows.real(row, column));
    case RawRows::Kind::text: {
        const std::string_view text = rows.text(row, column);
        // The length is passed on because a string_view need not end in a zero byte.
        return QVariant(QString::fromUtf8(text.data(), qsizetype(text.size())));
    }
    case RawRows::Kind::null:
        break;
    }
    // A null value becomes an invalid QVariant, which the view draws as an empty cell.
    return QVariant();
}

// A table of values as raw SQLite returned them.
class PlainRows : public QAbstractTableModel {
public:
    PlainRows(QStringList titles, int firstShown)
        : m_titles(std::move(titles)), m_firstShown(firstShown)
    {}

    void reset(RawRows rows)
    {
        // The begin and end calls make attached views drop what they knew of the old rows;
        // swapping the rows without them would leave the views with stale row counts and indexes.
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    const RawRows& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_titles.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return QVariant();
        // View columns are shifted past the hidden ones: with m_firstShown = 1, view column 0
        // shows fetched column 1, the name, while the key in column 0 stays reachable through
        // rows().
        return toVariant(m_rows, size_t(index.row()), index.column() + m_firstShown);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return m_titles.value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    QStringList m_titles;
    int m_firstShown; // leading columns that are fetched but not shown (the key)
    RawRows m_rows;
};

// The floor: two plain views laid out like the main window's grids.
class FloorWindow : public QWidget {
public:
    FloorWindow(RawSqlite& raw, const TForm1& form)
        : m_raw(raw), m_teachers({QStringLiteral("Преподаватель")}, 1),
          m_loads({QStringLiteral("Год"), QStringLiteral("Семестр"), QStringLiteral("Дисциплина"),
                   QStringLiteral("Преподаватель"), QStringLiteral("Тарвело"),
                   QStringLiteral("Проведено"), QStringLiteral("Осталось часов")},
                  0)
    {
        setFont(form.font());
        resize(form.size());
        RawRows teachers;
        m_raw.fetch(
            QStringLiteral("SELECT Код, ФИО FROM Преподаватель ORDER BY ФИО COLLATE RUSSIAN, Код"),
            {}, &teachers);
        m_teachers.reset(std::move(teachers));
        m_teacherView = copyView(*form.DBGrid2, &m_teachers);
        m_loadView = copyView(*form.DBGrid1, &m_loads);
        // The selection model exists only once copyView() has set the model. The connection comes
        // before setCurrentIndex() below, so choosing the first teacher already loads that
        // teacher's rows.
        connect(m_teacherView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& current) { showLoads(current.row()); });
        m_teacherView->setCurrentIndex(m_teachers.index(0, 0));
    }

    QTableView* teacherView() const { return m_teacherView; }
    QWidget* loadViewport() const { return m_loadView->viewport(); }

private:
    QTableView* copyView(const TDBGrid& grid, QAbstractItemModel* model)
    {
        auto* view = new QTableView(this);
        view->setModel(model);
        // A grid's own position is relative to its parent widget, so it is mapped to the window;
        // the copies are direct children of this window and land in the same place.
        view->setGeometry(grid.mapTo(grid.window(), QPoint(0, 0)).x(),
                          grid.mapTo(grid.window(), QPoint(0, 0)).y(), grid.width(), grid.height());
        // Lowered first, since the header's own minimum could otherwise keep rows taller than the
        // grid's.
        view->verticalHeader()->setMinimumSectionSize(1);
        view->verticalHeader()->setDefaultSectionSize(grid.verticalHeader()->defaultSectionSize());
        view->setWordWrap(false);
        // Needs the model set above, because the header has no sections to resize before that.
        for (int column = 0; column < model->columnCount(); ++column)
            view->horizontalHeader()->resizeSection(column,
                                                    grid.horizontalHeader()->sectionSize(column));
        return view;
    }

    void showLoads(int teacherRow)
    {
        const auto& teachers = m_teachers.rows();
        // The row is -1 when no teacher is current; the load view then keeps the rows it had.
        if (teacherRow < 0 || size_t(teacherRow) >= teachers.size())
            return;
        RawRows rows;
        // The LEFT JOINs keep load rows whose discipline or teacher is missing. Hours left count a
        // null as 0: 54 hours with 12 held give 42, and no hours with 12 held give -12.
        m_raw.fetch(
            QStringLiteral(
                "SELECT Т.Год, Т.Семестр, substr(Д.Дисциплина, 1, 20), substr(П.ФИО, 1, 20), "
                "Д.Часы, Т.Проведено, ifnull(Д.Часы, 0) - ifnull(Т.Проведено, 0) "
                "FROM Тарвело Т LEFT JOIN Дисциплина Д ON Д.Код = Т.Дисциплина "
                "LEFT JOIN Преподаватель П ON П.Код = Т.Преподаватель "
                "WHERE Т.Преподаватель = ?"),
            {qint64(teachers.integer(size_t(teacherRow), 0))}, &rows);
        m_loads.reset(std::move(rows));
    }

    RawSqlite& m_raw;
    PlainRows m_teachers;
    PlainRows m_loads;
    QTableView* m_teacherView = nullptr;
    QTableView* m_loadView = nullptr;
};

} // namespace

int gridSwitchProbe(int& argc, char** argv)
{
    // The program name, the mode, FOLDER and SIZE make four; otherwise the exit code is 2 and no
    // window is made.
    if (argc != 4)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString size = QString::fromLocal8Bit(argv[3]);
    return runProbe(argc, argv, [&] {
        ProgramWindows windows(folder);
        windows.show();
        Form1->DBGrid2->setFocus();
        // Declared before the floor window, which keeps a reference to it and so must be destroyed
        // first.
        RawSqlite raw(folder + QStringLiteral("/db.mdb"));
        FloorWindow floor(raw, *Form1);
        floor.show();
        floor.teacherView()->setFocus();
        // Keys go to the list itself, but paints are watched on the viewport, since that is the
        // widget in which a Qt item view draws its rows.
        Switcher ours(Form1->DBGrid2, Form1->DBGrid1->viewport());
        Switcher plain(floor.teacherView(), floor.loadViewport());
        measure(ours, plain, size);
    });
}
