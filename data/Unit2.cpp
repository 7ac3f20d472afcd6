#include "Unit2.h"

#include "EngineError.h"
#include "ErrorDisplay.h"

#include <limits>

TDataModule2* DataModule2 = nullptr;

namespace {

template <class Field>
Field* addField(TDataSet* dataSet, Field* field, const QString& fieldName,
                const QString& displayLabel = {})
{
    field->FieldName = fieldName;
    field->DisplayLabel = displayLabel;
    field->setDataSet(dataSet);
    return field;
}

} // namespace

void TDataModule2::readStoredForm()
{
    Tarvelo_DS = add(std::make_unique<TDataSource>(), QStringLiteral("Tarvelo_DS"));

    ADOConnection1 = add(std::make_unique<TADOConnection>(), QStringLiteral("ADOConnection1"));
    ADOConnection1->ConnectionString = QStringLiteral(
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=db.mdb;Persist Security Info=False");
    ADOConnection1->Provider = QStringLiteral("Microsoft.Jet.OLEDB.4.0");
    ADOConnection1->LoginPrompt = false;
    ADOConnection1->StoredConnected = true;

    Tarvelo = add(std::make_unique<TADOQuery>(), QStringLiteral("Tarvelo"));
    Tarvelo->StoredActive = true;
    Tarvelo->CursorType = TCursorType::ctStatic;
    Tarvelo->SQL.setText(
        {QStringLiteral("SELECT Тарвело.*, Дисциплина.Часы"),
         QStringLiteral(
             "FROM Тарвело LEFT JOIN Дисциплина ON Дисциплина.Код = Тарвело.Дисциплина;")});
    TarveloКод =
        addField(Tarvelo, add(std::make_unique<TAutoIncField>(), QStringLiteral("TarveloКод")),
                 QStringLiteral("Код"));
    TarveloКод->ReadOnly = true;
    TarveloГод =
        addField(Tarvelo, add(std::make_unique<TIntegerField>(), QStringLiteral("TarveloГод")),
                 QStringLiteral("Год"));
    TarveloСеместр =
        addField(Tarvelo, add(std::make_unique<TIntegerField>(), QStringLiteral("TarveloСеместр")),
                 QStringLiteral("Семестр"));
    TarveloDisciolina = addField(
        Tarvelo, add(std::make_unique<TStringField>(), QStringLiteral("TarveloDisciolina")),
        QStringLiteral("Disciolina"), QStringLiteral("Дисциплина"));
    TarveloDisciolina->FieldKind = TFieldKind::fkLookup;
    TarveloDisciolina->KeyFields = QStringLiteral("Дисциплина");
    TarveloDisciolina->LookupKeyFields = QStringLiteral("Код");
    TarveloDisciolina->LookupResultField = QStringLiteral("Дисциплина");
    TarveloPrepod =
        addField(Tarvelo, add(std::make_unique<TStringField>(), QStringLiteral("TarveloPrepod")),
                 QStringLiteral("Prepod"), QStringLiteral("Преподаватель"));
    TarveloPrepod->FieldKind = TFieldKind::fkLookup;
    TarveloPrepod->KeyFields = QStringLiteral("Преподаватель");
    TarveloPrepod->LookupKeyFields = QStringLiteral("Код");
    TarveloPrepod->LookupResultField = QStringLiteral("ФИО");
    TarveloДисциплина = addField(
        Tarvelo, add(std::make_unique<TIntegerField>(), QStringLiteral("TarveloДисциплина")),
        QStringLiteral("Дисциплина"));
    TarveloПреподаватель = addField(
        Tarvelo, add(std::make_unique<TIntegerField>(), QStringLiteral("TarveloПреподаватель")),
        QStringLiteral("Преподаватель"));
    TarveloTime =
        addField(Tarvelo, add(std::make_unique<TIntegerField>(), QStringLiteral("TarveloTime")),
                 QStringLiteral("Часы"), QStringLiteral("Тарвело"));
    TarveloProvedeno = addField(
        Tarvelo, add(std::make_unique<TIntegerField>(), QStringLiteral("TarveloProvedeno")),
        QStringLiteral("Проведено"));
    TarveloOstaloc =
        addField(Tarvelo, add(std::make_unique<TIntegerField>(), QStringLiteral("TarveloOstaloc")),
                 QStringLiteral("Ostaloc"), QStringLiteral("Осталось часов"));
    TarveloOstaloc->FieldKind = TFieldKind::fkCalculated;

    Disciplina_DS = add(std::make_unique<TDataSource>(), QStringLiteral("Disciplina_DS"));

    Disciplina = add(std::make_unique<TADOQuery>(), QStringLiteral("Disciplina"));
    Disciplina->StoredActive = true;
    Disciplina->CursorType = TCursorType::ctStatic;
    Disciplina->SQL.setText({QStringLiteral("SELECT Дисциплина.*"),
                             QStringLiteral("FROM Дисциплина"),
                             QStringLiteral("ORDER BY Дисциплина.Дисциплина;")});

    Prepod = add(std::make_unique<TADOQuery>(), QStringLiteral("Prepod"));
    Prepod->StoredActive = true;
    Prepod->CursorType = TCursorType::ctStatic;
    Prepod->SQL.setText({QStringLiteral("SELECT Преподаватель.*"),
                         QStringLiteral("FROM Преподаватель"),
                         QStringLiteral("ORDER BY Преподаватель.ФИО;")});
    PrepodКод =
        addField(Prepod, add(std::make_unique<TAutoIncField>(), QStringLiteral("PrepodКод")),
                 QStringLiteral("Код"));
    PrepodКод->ReadOnly = true;
    PrepodФИО =
        addField(Prepod, add(std::make_unique<TWideStringField>(), QStringLiteral("PrepodФИО")),
                 QStringLiteral("ФИО"), QStringLiteral("Преподаватель"));
    PrepodФИО->Size = 255;

    Prepod_DS = add(std::make_unique<TDataSource>(), QStringLiteral("Prepod_DS"));

    // References between the components, resolved once all of them exist.
    Tarvelo_DS->setDataSet(Tarvelo);
    Tarvelo->Connection = ADOConnection1;
    Tarvelo->OnCalcFields = [this](TDataSet* dataSet) { TarveloCalcFields(dataSet); };
    Tarvelo->OnNewRecord = [this](TDataSet* dataSet) { TarveloNewRecord(dataSet); };
    TarveloDisciolina->LookupDataSet = Disciplina;
    TarveloPrepod->LookupDataSet = Prepod;
    Disciplina_DS->setDataSet(Disciplina);
    Disciplina->Connection = ADOConnection1;
    Prepod->Connection = ADOConnection1;
    Prepod_DS->setDataSet(Prepod);
    Prepod_DS->OnDataChange = [this](TDataSource* sender, TField* field) {
        Prepod_DSDataChange(sender, field);
    };
    Prepod->BeforeScroll = [this](TDataSet* dataSet) { PrepodBeforeScroll(dataSet); };
    Prepod->BeforeInsert = Prepod->BeforeScroll;
    Prepod->BeforeDelete = Prepod->BeforeScroll;
}

QStringList TDataModule2::loadStatement(const QVariant& teacherKey)
{
    QStringList lines = {QStringLiteral("SELECT Тарвело.*, Дисциплина.Часы "),
                         QStringLiteral("FROM Тарвело LEFT JOIN Дисциплина ON "),
                         QStringLiteral("Дисциплина.Код = Тарвело.Дисциплина ")};
    if (!teacherKey.isNull())
        lines << QStringLiteral("WHERE Преподаватель=") + QString::number(teacherKey.toLongLong());
    return lines;
}

void TDataModule2::Prepod_DSDataChange(TDataSource*, TField*)
{
    try {
        const QVariant key = PrepodКод->value();
        const QStringList lines = loadStatement(key);
        const bool sameTeacher =
            !key.isNull() && Tarvelo->active() && Tarvelo->SQL.lines() == lines;
        if (Tarvelo->editing()) {
            // The list still shows this teacher's rows: the row in hand stays as it is. For
            // another teacher it is saved first, and stays in hand when that fails.
            if (sameTeacher || !ErrorDisplay::guard([this] { saveLoadRowInHand(); }))
                return;
        }
        if (sameTeacher) {
            try {
                Tarvelo->refreshWithoutWaiting();
            } catch (const EEngineError& error) {
                if (error.kind() != EEngineError::Kind::busy)
                    throw;
                // Another program is writing: the rows shown are this teacher's rows still.
            }
            return;
        }
        Tarvelo->SQL.clear();
        for (const QString& line : lines)
            Tarvelo->SQL.add(line);
        if (key.isNull())
            return; // no teacher, or a new one not yet saved: the load list stays closed
        Tarvelo->open();
    } catch (...) {
        ErrorDisplay::showCurrent();
    }
}

void TDataModule2::PrepodBeforeScroll(TDataSet*)
{
    saveLoadRowInHand();
}

void TDataModule2::saveLoadRowInHand()
{
    if (Tarvelo->editing())
        Tarvelo->checkBrowseMode();
}

void TDataModule2::TarveloCalcFields(TDataSet*)
{
    try {
        const qint64 remaining =
            qint64(TarveloTime->asInteger()) - qint64(TarveloProvedeno->asInteger());
        if (remaining < std::numeric_limits<qint32>::min()
            || remaining > std::numeric_limits<qint32>::max())
            return;
        TarveloOstaloc->setValue(remaining);
    } catch (...) {
        // The remaining hours of this row stay empty.
    }
}

void TDataModule2::TarveloNewRecord(TDataSet*)
{
    const QVariant key = PrepodКод->value();
    if (!key.isNull())
        TarveloПреподаватель->setValue(key);
}

void TDataModule2::postPendingChanges()
{
    for (TDataSet* dataSet : {static_cast<TDataSet*>(Tarvelo), static_cast<TDataSet*>(Disciplina),
                              static_cast<TDataSet*>(Prepod)})
        if (dataSet->editing())
            dataSet->checkBrowseMode();
}
