#include "Unit3.h"

#include "TApplication.h"
#include "TDataSource.h"

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent) : TForm(parent) {}

void TForm3::readStoredForm()
{
    setWindowTitle(QStringLiteral("Дисциплинs"));
    Position = TPosition::poDesktopCenter;
    setFormFont(11);
    resize(343, 336);
    setBorderStyle(TFormBorderStyle::bsDialog);

    DBNavigator2 = add(new TDBNavigator(this), QStringLiteral("DBNavigator2"));
    DBNavigator2->setGeometry(8, 8, 217, 25);
    DBNavigator2->setVisibleButtons({TNavigateBtn::nbFirst, TNavigateBtn::nbPrior, TNavigateBtn::nbNext,
                                     TNavigateBtn::nbLast, TNavigateBtn::nbInsert, TNavigateBtn::nbDelete,
                                     TNavigateBtn::nbPost});

    DBGrid2 = add(new TDBGrid(this), QStringLiteral("DBGrid2"));
    DBGrid2->setGeometry(8, 39, 320, 290);
    DBGrid2->setOptions({TDBGridOption::dgEditing, TDBGridOption::dgTitles, TDBGridOption::dgColumnResize,
                         TDBGridOption::dgColLines, TDBGridOption::dgRowLines, TDBGridOption::dgTabs,
                         TDBGridOption::dgConfirmDelete, TDBGridOption::dgCancelOnExit});
    TColumn name;
    name.FieldName = QStringLiteral("Дисциплина");
    name.Title.Alignment = TAlignment::taCenter;
    name.Width = 197;
    TColumn hours;
    hours.FieldName = QStringLiteral("Часы");
    hours.Title.Alignment = TAlignment::taCenter;
    DBGrid2->setColumns({name, hours});

    for (auto bind : {std::function<void(TDataSource*)>([this](TDataSource* s) { DBNavigator2->setDataSource(s); }),
                      std::function<void(TDataSource*)>([this](TDataSource* s) { DBGrid2->setDataSource(s); })})
        Application->bindByName(QStringLiteral("DataModule2.Disciplina_DS"),
                                [bind](TComponent* component) { bind(dynamic_cast<TDataSource*>(component)); });
}
