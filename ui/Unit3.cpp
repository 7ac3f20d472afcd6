/*
 * Builds the disciplines dialog in code, its navigator and grid bound to one data source in
 * DataModule2, so both work on the same rows.
 */
#include "Unit3.h"

#include "ErrorDisplay.h"
#include "GridBinding.h"
#include "Unit2.h"

#include <QShortcut>

TForm3* Form3 = nullptr;

namespace {

// The disciplines' columns.
const std::vector<GridColumn> kDisciplineColumns = {
    {"Дисциплина", TAlignment::taCenter, 197},
    {"Часы", TAlignment::taCenter},
};

} // namespace

// Creates no controls: DBNavigator2 and DBGrid2 stay null until readStoredForm() has run.
TForm3::TForm3(QWidget* parent) : TForm(parent) {}

void TForm3::readStoredForm()
{
    setWindowTitle(QStringLiteral("Дисциплинs"));
    Position = TPosition::poDesktopCenter;
    setFormFont(11);
    resize(343, 336);
    // A dialog border cannot be dragged to a new size, so the fixed positions below hold: the grid
    // ends at 8 + 320 = 328 of 343.
    setBorderStyle(TFormBorderStyle::bsDialog);

    DBNavigator2 = add(new TDBNavigator(this), QStringLiteral("DBNavigator2"));
    DBNavigator2->setGeometry(8, 8, 217, 25);
    DBGrid2 = add(new TDBGrid(this), QStringLiteral("DBGrid2"));
    DBGrid2->setGeometry(8, 39, 320, 290);
    bindGridAndNavigator(*DBGrid2, *DBNavigator2, QStringLiteral("DataModule2.Disciplina_DS"),
                         kGridOptionsWithoutIndicator, kDisciplineColumns);

    // F5 reads the lists anew here as in the main window.
    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // The guard is there because Qt does not support exceptions leaving a slot.
    connect(refresh, &QShortcut::activated, this,
            [] { ErrorDisplay::guard([] { DataModule2->refreshShownLists(); }); });
}
