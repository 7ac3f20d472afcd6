#pragma once
// Grids and navigators in a real window, offscreen, over a query on a fresh database file made
// from the schema; every box is recorded instead of shown. Keys go where the user's would: to
// the widget that has the focus.

#include "RecordingDialogs.h"
#include "TADOConnection.h"
#include "TADOQuery.h"
#include "TDBGrid.h"
#include "TDBNavigator.h"
#include "TDataSource.h"
#include "TempDatabase.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Dataset states and row marks by name in gtest's messages.
void PrintTo(TDataSetState state, std::ostream* os);
void PrintTo(TDBGrid::RowMark mark, std::ostream* os);

class ControlsFixture : public ::testing::Test {
protected:
    ControlsFixture();

    // Disciplines in name order: Algebra 72, Biology 36, Chemistry 90.
    void addDisciplines();
    qint64 addDiscipline(const QString& name, const QVariant& hours);
    // The discipline query over every column, in name order, open.
    void openDisciplines();
    // A grid with the columns "Дисциплина" and "Часы" on the discipline query, in the window,
    // with a model tester attached.
    TDBGrid* makeDisciplineGrid(TDBGridOptions options = TDBGrid::DefaultOptions);
    TDBNavigator* makeNavigator(TDataSource& source);
    // Shows the window, makes it active and gives the widget the focus.
    void showAndFocus(QWidget* widget);

    // A key as the user presses it: to the widget with the focus.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Latin characters typed one by one.
    void type(const QString& text);

    // The discipline table as stored, one "name|hours" per row in key order.
    std::vector<std::string> disciplineFile() const;
    static std::string cell(const TDBGrid* grid, int row, int column);

    TempDatabase db;
    RecordingDialogs dialogs;
    TADOConnection connection;
    TADOQuery disciplines;
    TDataSource disciplinesSource;
    std::unique_ptr<QWidget> window;
    QLineEdit* elsewhere = nullptr; // another control of the window, to take the focus
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};
