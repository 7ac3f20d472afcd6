/*
 * Shows the load totals of a chosen year and semester and hands them on for saving or printing. A
 * changed choice, a refresh or showPeriod() ends in startReading(), which empties the table and
 * starts the reader. The reader's signals come back to showMoment() or showFailure(), and both end
 * the busy state. The two combo boxes hold the chosen period: chosenPeriod() reads it from the
 * item data, and choose() writes it back. Item 0 of each box carries no data and means no
 * restriction.
 */
#include "TotalsWindow.h"

#include "ErrorDisplay.h"
#include "ReportActions.h"
#include "ReportFileNames.h"
#include "ReportTableModel.h"
#include "TADOConnection.h"
#include "TotalsReader.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kNumberWidth = 80; // ten digits
constexpr int kPadding = 16;

QPushButton* button(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* result = new QPushButton(text, parent);
    result->setObjectName(objectName);
    return result;
}

} // namespace

TotalsWindow::TotalsWindow(TADOConnection& connection, const ReportPeriod& period, QWidget* parent)
    : QWidget(parent, Qt::Window), m_connection(connection)
{
    setWindowTitle(QStringLiteral("Сводка нагрузки"));
    setObjectName(QStringLiteral("TotalsWindow"));

    m_year = new QComboBox(this);
    m_year->setObjectName(QStringLiteral("yearBox"));
    m_semester = new QComboBox(this);
    m_semester->setObjectName(QStringLiteral("semesterBox"));
    // Added without data, so currentData() is invalid for it and chosenPeriod() leaves the
    // semester unset.
    m_semester->addItem(QStringLiteral("оба"));
    m_semester->addItem(QStringLiteral("1"), 1);
    m_semester->addItem(QStringLiteral("2"), 2);
    m_refresh = button(QStringLiteral("&Обновить"), QStringLiteral("refreshButton"), this);
    m_cancel = button(QStringLiteral("От&мена"), QStringLiteral("cancelButton"), this);
    m_busy = new QProgressBar(this);
    m_busy->setObjectName(QStringLiteral("busyBar"));
    m_busy->setRange(0, 0); // no end known: the bar runs to and fro
    m_busy->setTextVisible(false);
    m_reader = new TotalsReader(this);

    m_model = new ReportTableModel(this);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("totalsView"));
    m_view->setModel(m_model);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->verticalHeader()->hide();
    // Tab leaves the table for the buttons; the arrows move in it.
    m_view->setTabKeyNavigation(false);

    QPushButton* csv = button(QStringLiteral("Сохранить CS&V…"), QStringLiteral("csvButton"), this);
    QPushButton* pdf = button(QStringLiteral("Сохранить P&DF…"), QStringLiteral("pdfButton"), this);
    QPushButton* print = button(QStringLiteral("&Печать…"), QStringLiteral("printButton"), this);

    auto* yearLabel = new QLabel(QStringLiteral("&Год:"), this);
    yearLabel->setBuddy(m_year);
    auto* semesterLabel = new QLabel(QStringLiteral("&Семестр:"), this);
    semesterLabel->setBuddy(m_semester);
    auto* choices = new QHBoxLayout;
    choices->addWidget(yearLabel);
    choices->addWidget(m_year);
    choices->addWidget(semesterLabel);
    choices->addWidget(m_semester);
    choices->addWidget(m_refresh);
    choices->addWidget(m_cancel);
    choices->addStretch();
    auto* outputs = new QHBoxLayout;
    outputs->addWidget(m_busy);
    outputs->addStretch();
    outputs->addWidget(csv);
    outputs->addWidget(pdf);
    outputs->addWidget(print);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(m_view);
    layout->addLayout(outputs);
    resize(760, 520);

    // Wraps a handler so that an exception ends in the error display; Qt does not support
    // exceptions that leave a slot and pass through its event loop.
    const auto guarded = [](auto action) { return [action] { ErrorDisplay::guard(action); }; };
    m_outputs = {csv, pdf, print};
    connect(m_refresh, &QPushButton::clicked, this, guarded([this] { refresh(); }));
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancelReading(); });
    connect(m_reader, &TotalsReader::read, this, &TotalsWindow::showMoment);
    connect(m_reader, &TotalsReader::failed, this, &TotalsWindow::showFailure);
    // activated comes only from the user's own choice, not from setCurrentIndex(), so choose() and
    // fillYears() can move the boxes without starting another reading.
    connect(m_year, &QComboBox::activated, this, guarded([this] { readTotals(); }));
    connect(m_semester, &QComboBox::activated, this, guarded([this] { readTotals(); }));
    connect(csv, &QPushButton::clicked, this,
            guarded([this] { ReportActions::saveCsv(this, m_model->table(), fileBaseName()); }));
    connect(pdf, &QPushButton::clicked, this,
            guarded([this] { ReportActions::savePdf(this, m_model->table(), fileBaseName()); }));
    connect(print, &QPushButton::clicked, this,
            guarded([this] { ReportActions::print(this, m_model->table(), fileBaseName()); }));

    // Ctrl+Tab and Ctrl+Shift+Tab leave the table as they leave a grid of the main window.
    const auto leave = [this](QKeySequence keys, bool next) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [this, next] { focusNextPrevChild(next); });
    };
    leave(QKeySequence(Qt::CTRL | Qt::Key_Tab), true);
    // With Shift held, Qt reports the Tab key as Key_Backtab, so the shortcut has to name that
    // key.
    leave(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), false);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    // F5 reads anew here as in the program's other windows.
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, guarded([this] { refresh(); }));

    // Must be in the list before showPeriod() runs: choose() and fillYears() take item 0 for "all
    // years" and put real years from index 1 on.
    m_year->addItem(QStringLiteral("все годы"));
    m_year->setFocus();
    showBusy(false);
    // The guard keeps a failed first reading from leaving the constructor, which would destroy the
    // half-built window.
    ErrorDisplay::guard([this, period] { showPeriod(period); });
}

ReportPeriod TotalsWindow::chosenPeriod() const
{
    // A field left unset means all years or both semesters; "2" with "все годы" gives a period
    // with only the semester set.
    ReportPeriod period;
    if (const QVariant year = m_year->currentData(); year.isValid())
        period.year = year.toInt();
    if (const QVariant semester = m_semester->currentData(); semester.isValid())
        period.semester = semester.toInt();
    return period;
}

void TotalsWindow::refresh()
{
    startReading(chosenPeriod());
}

void TotalsWindow::showPeriod(const ReportPeriod& period)
{
    // Comes before the reading, so the boxes already name the new period while the table is still
    // empty.
    choose(period);
    startReading(period);
}

void TotalsWindow::cancelReading()
{
    // After a cancel neither read nor failed is delivered, so the busy state has to be ended here
    // by hand.
    m_reader->cancel();
    showBusy(false);
}

bool TotalsWindow::reading() const
{
    return m_reader->running();
}

void TotalsWindow::closeEvent(QCloseEvent* event)
{
    // The window object can outlive its closing and be shown again, so a reading must not run on
    // behind a hidden window.
    cancelReading();
    QWidget::closeEvent(event);
}

void TotalsWindow::startReading(const ReportPeriod& period)
{
    // The columns stay; the rows of another period or moment go at once.
    ReportTable empty = totalsTable(DepartmentTotals{period, {}, {}});
    // Drops the totals as well, so no sums stand under an empty table.
    empty.totals = {};
    m_model->setTable(std::move(empty));
    fitColumns();
    // Stopping the old reading comes before open(), which may throw: the window is then left empty
    // and idle, not busy with an earlier period. For the same reason the busy state is switched on
    // last, once the reader has started.
    m_reader->cancel();
    showBusy(false);
    m_connection.open();
    m_reader->start(*m_connection.engine(), period);
    showBusy(true);
}

void TotalsWindow::showMoment(const TotalsMoment& moment)
{
    showBusy(false);
    // The list is rebuilt first, because choose() searches it and may add a year to it. The other
    // way round, fillYears() would remove a year that choose() had just inserted.
    fillYears(moment.years);
    choose(moment.totals.period);
    m_model->setTable(totalsTable(moment.totals));
    fitColumns();
}

void TotalsWindow::showFailure(const std::exception_ptr& error)
{
    showBusy(false);
    // Rethrown on the window's thread inside the guard, so a failed reading is shown the same way
    // as a failure in a button's handler.
    ErrorDisplay::guard([&error] { std::rethrow_exception(error); });
}

void TotalsWindow::showBusy(bool busy)
{
    m_busy->setVisible(busy);
    m_cancel->setVisible(busy);
    // Saving and printing wait until the reading ends; until then the table has no rows to give.
    for (QPushButton* output : m_outputs)
        output->setEnabled(!busy);
}

void TotalsWindow::choose(const ReportPeriod& period)
{
    int year = 0;
    if (period.year) {
        year = m_year->findData(*period.year);
        if (year < 0) {
            // A year without load rows, kept in order among the others.
            year = 1;
            // With the years 2022 and 2024 listed and 2023 wanted, findData() gives -1 and the
            // search starts at 1; 2022 is smaller, so it steps to 2, where 2024 stops it and 2023
            // goes in between. A year later than the listed ones ends up last.
            while (year < m_year->count() && m_year->itemData(year).toInt() < *period.year)
                ++year;
            m_year->insertItem(year, QString::number(*period.year), *period.year);
        }
    }
    m_year->setCurrentIndex(year);
    // A semester that is not in the list gives -1, which the next line turns into item 0, "оба".
    const int semester = period.semester ? m_semester->findData(*period.semester) : 0;
    m_semester->setCurrentIndex(std::max(semester, 0));
}

void TotalsWindow::fillYears(const std::vector<int>& years)
{
    // The chosen year stays chosen while the file still has rows of it.
    const QVariant chosen = m_year->currentData();
    // Removes at index 1 until only "все годы" is left, as the items behind move up each time.
    while (m_year->count() > 1)
        m_year->removeItem(1);
    for (const int year : years)
        m_year->addItem(QString::number(year), year);
    // A year no longer in the list gives -1 and falls back to item 0. An invalid `chosen` means
    // "все годы" was selected, so its search result is not used.
    const int index = m_year->findData(chosen);
    m_year->setCurrentIndex(chosen.isValid() && index > 0 ? index : 0);
}

void TotalsWindow::readTotals()
{
    startReading(chosenPeriod());
}

void TotalsWindow::fitColumns()
{
    // The numbers' columns as wide as their headings; the names take the room they leave.
    QHeaderView* header = m_view->horizontalHeader();
    // Starts at 1 because column 0 is stretched below. A heading 90 pixels wide gives 106 with the
    // padding; one of 50 gives 66, so the minimum of 80 applies.
    for (int column = 1; column < m_model->columnCount(); ++column) {
        const QString title = m_model->headerData(column, Qt::Horizontal).toString();
        header->resizeSection(
            column,
            std::max(kNumberWidth, header->fontMetrics().horizontalAdvance(title) + kPadding));
    }
    header->setSectionResizeMode(0, QHeaderView::Stretch);
}

QString TotalsWindow::fileBaseName() const
{
    // The boxes can name the file because a new choice empties the table at once, so its rows do
    // not stay under another period's name.
    return ReportFileNames::totals(chosenPeriod());
}
