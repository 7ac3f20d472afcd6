#pragma once
// The window "Сводка нагрузки": per teacher who has load in the chosen year and semester, the
// rows, hours, conducted and remaining hours and the rows without a discipline, in name order,
// with the department's totals; saved as CSV or PDF, or printed. It reads the file when it opens,
// when the choice changes and on "Обновить"; it never writes. Everything in it is reached by the
// keyboard: Tab and Shift+Tab go from the choices to the table and the buttons (Ctrl+Tab leaves
// the table, too), each button and choice has its Alt letter, Esc closes the window.

#include "TotalsQuery.h"

#include <QWidget>

class QComboBox;
class QPushButton;
class QTableView;
class ReportTableModel;
class TADOConnection;

class TotalsWindow : public QWidget {
    Q_OBJECT
public:
    // Reads through `connection`, which must outlive the window. Reads the totals of `period` at
    // once; a failure is shown by the error display and the window stays, empty.
    TotalsWindow(TADOConnection& connection, const ReportPeriod& period, QWidget* parent = nullptr);

    // Reads the years and the totals of the chosen period again.
    void refresh();
    // Chooses `period`, also a year without load rows, and reads the years and its totals.
    void showPeriod(const ReportPeriod& period);
    ReportPeriod chosenPeriod() const;
    const ReportTableModel& model() const { return *m_model; }

private:
    void fillYears(const std::vector<int>& years);
    void choose(const ReportPeriod& period);
    void readTotals();
    QString fileBaseName() const;

    TADOConnection& m_connection;
    QComboBox* m_year = nullptr;
    QComboBox* m_semester = nullptr;
    QPushButton* m_refresh = nullptr;
    QTableView* m_view = nullptr;
    ReportTableModel* m_model = nullptr;
};
