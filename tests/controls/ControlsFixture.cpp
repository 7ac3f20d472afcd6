/*
 * Puts a query on the discipline table of a test database behind a data source, and builds grids
 * and navigators on it in one window. The constructor opens the connection and wires the parts
 * together but leaves the query closed, so a test adds its rows first and then calls
 * openDisciplines(). Key presses need showAndFocus() before them, because they go to whichever
 * widget has the focus. disciplineFile() reads the table through db and not through the query, so
 * comparing it with cell() tells stored values from those only shown.
 */
#include "ControlsFixture.h"

#include <QApplication>
#include <QTest>

void PrintTo(TDataSetState state, std::ostream* os)
{
    // Indexed by the enumerator's value: the names must stay in the order of the enum, and a new
    // state needs its name here.
    static const char* const names[] = {"dsInactive", "dsBrowse", "dsEdit", "dsInsert",
                                        "dsCalcFields"};
    *os << names[static_cast<int>(state)];
}

void PrintTo(TDBGrid::RowMark mark, std::ostream* os)
{
    static const char* const names[] = {"none", "current", "editing", "inserting"};
    *os << names[static_cast<int>(mark)];
}

ControlsFixture::ControlsFixture() : window(std::make_unique<QWidget>())
{
    connection.setName(QStringLiteral("ADOConnection1"));
    connection.ConnectionString = db.connectionString();
    connection.open();
    disciplines.setName(QStringLiteral("Disciplina"));
    disciplines.Connection = &connection;
    disciplines.SQL.setText({QStringLiteral("SELECT Дисциплина.*"),
                             QStringLiteral("FROM Дисциплина"),
                             QStringLiteral("ORDER BY Дисциплина.Дисциплина;")});
    disciplinesSource.setDataSet(&disciplines);
    window->resize(420, 320);
    // Placed clear of the grid, which ends at x 328 and y 280, so neither covers the other.
    elsewhere = new QLineEdit(window.get());
    elsewhere->setGeometry(340, 290, 70, 21);
}

void ControlsFixture::addDisciplines()
{
    addDiscipline(QStringLiteral("Algebra"), 72);
    addDiscipline(QStringLiteral("Biology"), 36);
    addDiscipline(QStringLiteral("Chemistry"), 90);
}

qint64 ControlsFixture::addDiscipline(const QString& name, const QVariant& hours)
{
    return db.insert(QStringLiteral("INSERT INTO Дисциплина(Дисциплина, Часы) VALUES(?, ?)"),
                     {name, hours});
}

void ControlsFixture::openDisciplines()
{
    disciplines.open();
}

TDBGrid* ControlsFixture::makeDisciplineGrid(TDBGridOptions options)
{
    auto* grid = new TDBGrid(window.get());
    grid->setGeometry(8, 40, 320, 240);
    grid->setOptions(options);
    TColumn name;
    name.FieldName = QStringLiteral("Дисциплина");
    name.Title.Alignment = TAlignment::taCenter;
    name.Width = 150;
    // No Width is set, so this column takes its width from its field, unlike the 150 stored for
    // the name.
    TColumn hours;
    hours.FieldName = QStringLiteral("Часы");
    grid->setColumns({name, hours});
    grid->setDataSource(&disciplinesSource);
    // The testers are declared after the window, so they are destroyed before the grids whose
    // models they watch.
    testers.push_back(std::make_unique<QAbstractItemModelTester>(
        grid->model(), QAbstractItemModelTester::FailureReportingMode::Warning));
    return grid;
}

TDBNavigator* ControlsFixture::makeNavigator(TDataSource& source)
{
    auto* navigator = new TDBNavigator(window.get());
    navigator->setGeometry(8, 8, 217, 25);
    navigator->setDataSource(&source);
    return navigator;
}

void ControlsFixture::showAndFocus(QWidget* widget)
{
    window->show();
    window->activateWindow();
    // Focus takes effect only in an active window, and activation may arrive later through the
    // event loop.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    widget->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), widget);
}

void ControlsFixture::press(int key, Qt::KeyboardModifiers modifiers)
{
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
}

void ControlsFixture::type(const QString& text)
{
    for (QChar c : text) {
        // Looked up again for each character, because the first one may open a cell editor that
        // takes the focus and must get the rest.
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, c.toLatin1());
    }
}

std::vector<std::string> ControlsFixture::disciplineFile() const
{
    std::vector<std::string> rows;
    // Key order is the order of insertion, not the name order of the grid. Hours that are NULL
    // leave nothing after the bar, as in "Algebra|".
    for (const QVariantList& row :
         db.rows(QStringLiteral("SELECT Дисциплина, Часы FROM Дисциплина ORDER BY Код")))
        rows.push_back((row[0].toString() + QLatin1Char('|') + row[1].toString()).toStdString());
    return rows;
}

std::string ControlsFixture::cell(const TDBGrid* grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString().toStdString();
}
