#pragma once
// The data module: the connection, the three queries with their fields and data sources, and
// the rules that tie them together (the load rows follow the current teacher; each load row shows
// its discipline's and teacher's names and its remaining hours).

#include "TADOConnection.h"
#include "TADOQuery.h"
#include "TDataModule.h"
#include "TDataSource.h"
#include "TField.h"

class TDataModule2 : public TDataModule {
public:
    void readStoredForm() override;

    TDataSource* Tarvelo_DS = nullptr;
    TADOConnection* ADOConnection1 = nullptr;
    TADOQuery* Tarvelo = nullptr;
    TDataSource* Disciplina_DS = nullptr;
    TADOQuery* Disciplina = nullptr;
    TADOQuery* Prepod = nullptr;
    TDataSource* Prepod_DS = nullptr;
    TStringField* TarveloDisciolina = nullptr;
    TAutoIncField* TarveloКод = nullptr;
    TIntegerField* TarveloГод = nullptr;
    TIntegerField* TarveloСеместр = nullptr;
    TIntegerField* TarveloДисциплина = nullptr;
    TIntegerField* TarveloПреподаватель = nullptr;
    TIntegerField* TarveloProvedeno = nullptr;
    TIntegerField* TarveloTime = nullptr;
    TStringField* TarveloPrepod = nullptr;
    TIntegerField* TarveloOstaloc = nullptr;
    TAutoIncField* PrepodКод = nullptr;
    TWideStringField* PrepodФИО = nullptr;

    // Re-queries the load rows for the current teacher on every change of the teacher source.
    void Prepod_DSDataChange(TDataSource* Sender, TField* Field);
    // Remaining hours of a load row: hours less conducted hours, an empty value counting as 0.
    void TarveloCalcFields(TDataSet* DataSet);
    // A new load row belongs to the current teacher from the moment it is started.
    void TarveloNewRecord(TDataSet* DataSet);
    // Before the current teacher changes: the load row in hand is saved, or, when it cannot be,
    // the error stops the change and the row stays in hand with what was typed.
    void PrepodBeforeScroll(TDataSet* DataSet);

    // Saves a changed load row in hand (an untouched one is dropped); throws when it cannot.
    void saveLoadRowInHand();

private:
    // The load statement's lines for a teacher's key (the three fixed lines alone without one).
    static QStringList loadStatement(const QVariant& teacherKey);
};

extern TDataModule2* DataModule2;
