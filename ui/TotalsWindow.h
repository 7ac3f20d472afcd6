#pragma once
// The window "Сводка нагрузки": per teacher who has load in the chosen year and semester, the
// rows, hours, conducted and remaining hours and the rows without a discipline, in name order,
// with the department's totals; saved as CSV or PDF, or printed. It reads the file when it opens,
// when the choice changes and on "Обновить"; it never writes. The reading runs away from the
// window's thread (TotalsReader): the window and the program answer meanwhile, a busy bar shows
// the reading, and "Отмена" or closing the window stops it. Everything in it is reached by the
// keyboard: Tab and Shift+Tab go from the choices to the table and the buttons (Ctrl+Tab leaves
// the table, too), each button and choice has its Alt letter, F5 reads anew as "Обновить"
// does, Esc closes the window.

#include "TotalsQuery.h"

#include <QWidget>
#include <exception>

class QComboBox;
class QProgressBar;
class QPushButton;
class QTableView;
class ReportTableModel;
class TADOConnection;
class TotalsReader;

class TotalsWindow : public QWidget {
    Q_OBJECT
public:
    // Reads through snapshots of `connection`'s database; the connection must outlive the window.
    // Starts reading the totals of `period` at once; a failure is shown by the error display and
    // the window stays, empty.
    TotalsWindow(TADOConnection& connection, const ReportPeriod& period, QWidget* parent = nullptr);

    // Reads the years and the totals of the chosen period again.
    void refresh();
    // Chooses `period`, also a year without load rows, and reads the years and its totals.
    void showPeriod(const ReportPeriod& period);
    // Stops the reading: the table stays empty until the next one.
    void cancelReading();
    // Whether a reading runs; its rows are not shown yet.
    bool reading() const;
    ReportPeriod chosenPeriod() const;
    const ReportTableModel& model() const { return *m_model; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void fillYears(const std::vector<int>& years);
    void choose(const ReportPeriod& period);
    void readTotals();
    // Empties the table and starts reading the years and the totals of `period`.
    void startReading(const ReportPeriod& period);
    void showMoment(const TotalsMoment& moment);
    void showFailure(const std::exception_ptr& error);
    void showBusy(bool busy);
    void fitColumns();
    QString fileBaseName() const;

    TADOConnection& m_connection;
    TotalsReader* m_reader = nullptr;
    QComboBox* m_year = nullptr;
    QComboBox* m_semester = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_cancel = nullptr;
    QProgressBar* m_busy = nullptr;
    std::vector<QPushButton*> m_outputs;
    QTableView* m_view = nullptr;
    ReportTableModel* m_model = nullptr;
};
