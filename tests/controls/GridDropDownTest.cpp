// The drop-down cells: a lookup column that lists the names of the lookup dataset and writes a
// key, and a pick-list column that puts an entry into the cell as text.

#include "ControlsFixture.h"
#include "TDataSet.h"
#include "TField.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

// Load rows with a lookup of their discipline's name; the grid shows the semester (pick list
// "1", "2") and the discipline's name.
class DropDown : public ControlsFixture {
protected:
    void SetUp() override
    {
        algebra = addDiscipline(QStringLiteral("Algebra"), 72);
        biology = addDiscipline(QStringLiteral("Biology"), 36);
        chemistry = addDiscipline(QStringLiteral("Chemistry"), 90);
        firstLoad = db.insert(
            QStringLiteral("INSERT INTO Тарвело(Год, Семестр, Дисциплина) VALUES(2024, 1, ?)"),
            {biology});
        db.insert(QStringLiteral("INSERT INTO Тарвело(Год, Семестр) VALUES(2024, 2)"));

        load.setName(QStringLiteral("Tarvelo"));
        load.Connection = &connection;
        load.SQL.setText({QStringLiteral("SELECT * FROM Тарвело ORDER BY Код")});
        addField(std::make_unique<TAutoIncField>(), QStringLiteral("Код"))->ReadOnly = true;
        addField(std::make_unique<TIntegerField>(), QStringLiteral("Год"));
        addField(std::make_unique<TIntegerField>(), QStringLiteral("Семестр"));
        TField* name = addField(std::make_unique<TStringField>(), QStringLiteral("Disciolina"));
        name->DisplayLabel = QStringLiteral("Дисциплина");
        name->FieldKind = TFieldKind::fkLookup;
        name->KeyFields = QStringLiteral("Дисциплина");
        name->LookupDataSet = &disciplines;
        name->LookupKeyFields = QStringLiteral("Код");
        name->LookupResultField = QStringLiteral("Дисциплина");
        addField(std::make_unique<TIntegerField>(), QStringLiteral("Дисциплина"));
        addField(std::make_unique<TIntegerField>(), QStringLiteral("Преподаватель"));
        TField* conducted =
            addField(std::make_unique<TIntegerField>(), QStringLiteral("Проведено"));
        TField* remaining = addField(std::make_unique<TIntegerField>(), QStringLiteral("Ostaloc"));
        remaining->FieldKind = TFieldKind::fkCalculated;
        load.OnCalcFields = [conducted, remaining](TDataSet*) {
            remaining->setValue(100 - conducted->asInteger());
        };
        loadSource.setDataSet(&load);
        load.open();
        disciplines.moveTo(0); // Algebra: the lookup must leave it there

        grid = new TDBGrid(window.get());
        grid->setGeometry(8, 40, 320, 240);
        TColumn semester;
        semester.FieldName = QStringLiteral("Семестр");
        semester.PickList = {QStringLiteral("1"), QStringLiteral("2")};
        TColumn discipline;
        discipline.FieldName = QStringLiteral("Disciolina");
        TColumn remains;
        remains.FieldName = QStringLiteral("Ostaloc");
        grid->setColumns({semester, discipline, remains});
        grid->setDataSource(&loadSource);
        testers.push_back(std::make_unique<QAbstractItemModelTester>(
            grid->model(), QAbstractItemModelTester::FailureReportingMode::Warning));
        showAndFocus(grid);
    }
    void TearDown() override { load.close(); }

    TField* addField(std::unique_ptr<TField> field, const QString& fieldName)
    {
        field->FieldName = fieldName;
        field->setDataSet(&load);
        fields.push_back(std::move(field));
        return fields.back().get();
    }

    QComboBox* combo() const { return qobject_cast<QComboBox*>(grid->cellEditor()); }
    QVariant storedDiscipline(qint64 loadKey) const
    {
        return db.scalar(QStringLiteral("SELECT Дисциплина FROM Тарвело WHERE Код = ?"), {loadKey});
    }
    void pressInList(int key)
    {
        ASSERT_NE(combo(), nullptr);
        ASSERT_TRUE(combo()->view()->isVisible());
        QTest::keyClick(combo()->view(), static_cast<Qt::Key>(key));
    }

    TADOQuery load;
    TDataSource loadSource;
    std::vector<std::unique_ptr<TField>> fields;
    TDBGrid* grid = nullptr;
    qint64 algebra = 0, biology = 0, chemistry = 0, firstLoad = 0;
};

// The list shows every discipline, opens on the row's own, and accepting another name writes
// that discipline's key without moving the discipline dataset.
TEST_F(DropDown, LookupAcceptWritesTheKeyAndLeavesTheLookupDataset)
{
    press(Qt::Key_Right);
    press(Qt::Key_Down, Qt::AltModifier);
    ASSERT_NE(combo(), nullptr);
    ASSERT_TRUE(combo()->view()->isVisible());
    EXPECT_EQ(combo()->count(), 3);
    EXPECT_EQ(combo()->itemText(2), QStringLiteral("Chemistry"));
    EXPECT_EQ(combo()->currentText(), QStringLiteral("Biology"));
    EXPECT_EQ(disciplines.currentRow(), 0);

    pressInList(Qt::Key_Down);
    pressInList(Qt::Key_Return);

    EXPECT_FALSE(combo() && combo()->view()->isVisible());
    EXPECT_EQ(load.state(), TDataSetState::dsEdit);
    EXPECT_EQ(load.fieldByName(QStringLiteral("Дисциплина"))->value().toLongLong(), chemistry);
    EXPECT_EQ(cell(grid, 0, 1), "Chemistry");
    EXPECT_EQ(disciplines.currentRow(), 0) << "choosing never moves the lookup dataset";
    EXPECT_EQ(disciplines.state(), TDataSetState::dsBrowse);

    press(Qt::Key_Down);
    EXPECT_EQ(storedDiscipline(firstLoad).toLongLong(), chemistry);
}

TEST_F(DropDown, LookupListOpensOnTheFirstEntryWithoutAKey)
{
    press(Qt::Key_Down);
    press(Qt::Key_Right);
    press(Qt::Key_Down, Qt::AltModifier);
    ASSERT_NE(combo(), nullptr);
    EXPECT_EQ(combo()->currentIndex(), 0);
    EXPECT_EQ(combo()->currentText(), QStringLiteral("Algebra"));
    EXPECT_EQ(load.state(), TDataSetState::dsBrowse) << "opening the list changes nothing";
}

// Esc closes the list; the row keeps its discipline and is not put into edit mode.
TEST_F(DropDown, EscClosesTheLookupListWithoutChange)
{
    press(Qt::Key_Right);
    press(Qt::Key_Down, Qt::AltModifier);
    pressInList(Qt::Key_Down);
    pressInList(Qt::Key_Escape);

    ASSERT_NE(combo(), nullptr);
    EXPECT_FALSE(combo()->view()->isVisible());
    EXPECT_EQ(load.state(), TDataSetState::dsBrowse);
    EXPECT_EQ(cell(grid, 0, 1), "Biology");
    EXPECT_EQ(storedDiscipline(firstLoad).toLongLong(), biology);
}

// A lookup cell is not typed into: letters neither change the name nor pick another entry.
TEST_F(DropDown, LookupColumnIsNotTypedInto)
{
    press(Qt::Key_Right);
    type(QStringLiteral("C"));
    EXPECT_EQ(grid->cellEditor(), nullptr);
    press(Qt::Key_Down, Qt::AltModifier);
    pressInList(Qt::Key_Escape);
    type(QStringLiteral("C"));
    EXPECT_EQ(combo()->currentText(), QStringLiteral("Biology"));
    EXPECT_EQ(load.state(), TDataSetState::dsBrowse);
    EXPECT_EQ(dialogs.beeps, 0);
}

// The calculated column takes no typing, and Tab passes it by.
TEST_F(DropDown, CalculatedColumnIsNotTypedIntoAndTabSkipsIt)
{
    press(Qt::Key_End);
    ASSERT_EQ(cell(grid, 0, 2), "100");
    type(QStringLiteral("5"));
    press(Qt::Key_F2);
    EXPECT_EQ(grid->cellEditor(), nullptr);
    EXPECT_EQ(load.state(), TDataSetState::dsBrowse);
    EXPECT_EQ(dialogs.beeps, 0);

    press(Qt::Key_Left);
    press(Qt::Key_Tab);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 0));
}

// The list shows at most seven entries at once.
TEST_F(DropDown, LookupListShowsAtMostSevenEntries)
{
    for (int i = 0; i < 10; ++i)
        addDiscipline(QStringLiteral("Extra %1").arg(i), 1);
    disciplines.close();
    disciplines.open();
    press(Qt::Key_Right);
    press(Qt::Key_Down, Qt::AltModifier);
    ASSERT_NE(combo(), nullptr);
    const QAbstractItemView* view = combo()->view();
    ASSERT_TRUE(view->isVisible());
    EXPECT_EQ(combo()->count(), 13);
    int shown = 0;
    for (int row = 0; row < combo()->count(); ++row) {
        const QRect entry = view->visualRect(view->model()->index(row, 0));
        if (entry.top() >= 0 && entry.bottom() < view->viewport()->height())
            ++shown;
    }
    EXPECT_EQ(shown, 7);
}

// A pick-list entry goes into the cell as text, and is posted with the row.
TEST_F(DropDown, PickListEntryIsPutIntoTheCell)
{
    press(Qt::Key_Down, Qt::AltModifier);
    ASSERT_NE(combo(), nullptr);
    EXPECT_EQ(combo()->count(), 2);
    EXPECT_EQ(combo()->currentText(), QStringLiteral("1"));
    pressInList(Qt::Key_Down);
    pressInList(Qt::Key_Return);

    EXPECT_EQ(combo()->currentText(), QStringLiteral("2"));
    EXPECT_EQ(load.state(), TDataSetState::dsEdit);
    press(Qt::Key_Down);
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT Семестр FROM Тарвело WHERE Код = ?"), {firstLoad}).toInt(),
        2);
}

// The pick-list column still takes other integers typed by hand, and refuses letters.
TEST_F(DropDown, PickListColumnTakesTypedIntegers)
{
    type(QStringLiteral("7x"));
    EXPECT_EQ(dialogs.beeps, 1);
    press(Qt::Key_Down);
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT Семестр FROM Тарвело WHERE Код = ?"), {firstLoad}).toInt(),
        7);
}

} // namespace
