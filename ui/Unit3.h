#pragma once
// The disciplines window: the list of disciplines with their hours, edited in place.

#include "TDBGrid.h"
#include "TDBNavigator.h"
#include "TForm.h"

class TForm3 : public TForm {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
    void readStoredForm() override;

    TDBNavigator* DBNavigator2 = nullptr;
    TDBGrid* DBGrid2 = nullptr;
};

extern TForm3* Form3;
