#include "Unit2.h"

#include "DatabaseSchema.h"
#include "EngineError.h"
#include "ErrorSink.h"
#include "ListFingerprint.h"
#include "OthersChangesFollower.h"

#include <limits>
#include <optional>
#include <variant>

TDataModule2* DataModule2 = nullptr;

namespace {

// The member that holds a field's component; its type is the field's class.
using FieldMember =
    std::variant<TAutoIncField * TDataModule2::*, TIntegerField * TDataModule2::*,
                 TStringField * TDataModule2::*, TWideStringField * TDataModule2::*>;

// Where a lookup field finds its value: the row of its lookup dataset whose `lookupKeyFields`
// hold this row's `keyFields`, and there `resultField`.
struct StoredLookup {
    const char* keyFields = nullptr;
    const char* lookupKeyFields = nullptr;
    const char* resultField = nullptr;
};

// One stored field of a dataset. A text left nullptr stays unset; a size of 0 keeps the field
// class's own.
struct StoredField {
    const char* name;
    FieldMember member;
    TFieldKind kind;
    const char* fieldName;
    const char* displayLabel = nullptr;
    bool readOnly = false;
    int size = 0;
    StoredLookup lookup = {};
};

constexpr bool kReadOnly = true;

// The load rows' fields in stored order: the load table's columns, the discipline's hours from
// the join, the names found by lookup and the remaining hours.
const std::vector<StoredField>& loadFields()
{
    using enum TFieldKind;
    using M = TDataModule2;
    // clang-format off
    static const std::vector<StoredField> fields = {
        // name                 member                      kind           field name       display label     read-only
        {"TarveloКод",          &M::TarveloКод,             fkData,        "Код",           nullptr,          kReadOnly},
        {"TarveloГод",          &M::TarveloГод,             fkData,        "Год"},
        {"TarveloСеместр",      &M::TarveloСеместр,         fkData,        "Семестр"},
        {"TarveloDisciolina",   &M::TarveloDisciolina,      fkLookup,      "Disciolina",    "Дисциплина",     false, 0,
         {"Дисциплина", "Код", "Дисциплина"}},
        {"TarveloPrepod",       &M::TarveloPrepod,          fkLookup,      "Prepod",        "Преподаватель",  false, 0,
         {"Преподаватель", "Код", "ФИО"}},
        {"TarveloДисциплина",   &M::TarveloДисциплина,      fkData,        "Дисциплина"},
        {"TarveloПреподаватель",&M::TarveloПреподаватель,   fkData,        "Преподаватель"},
        {"TarveloTime",         &M::TarveloTime,            fkData,        "Часы",          "Тарвело"},
        {"TarveloProvedeno",    &M::TarveloProvedeno,       fkData,        "Проведено"},
        {"TarveloOstaloc",      &M::TarveloOstaloc,         fkCalculated,  "Ostaloc",       "Осталось часов"},
    };
    // clang-format on
    return fields;
}

// The teacher rows' fields in stored order.
const std::vector<StoredField>& teacherFields()
{
    using enum TFieldKind;
    using M = TDataModule2;
    const int nameSize =
        DatabaseSchema::column(QStringLiteral("Преподаватель"), QStringLiteral("ФИО")).size;
    // clang-format off
    static const std::vector<StoredField> fields = {
        // name         member          kind    field name  display label    read-only  size
        {"PrepodКод",   &M::PrepodКод,  fkData, "Код",      nullptr,         kReadOnly},
        {"PrepodФИО",   &M::PrepodФИО,  fkData, "ФИО",      "Преподаватель", false,     nameSize},
    };
    // clang-format on
    return fields;
}

} // namespace

TDataModule2::TDataModule2() = default;

TDataModule2::~TDataModule2() = default;

void TDataModule2::readStoredForm()
{
    // Makes each field's component in stored order, sets it from its row and adds it to
    // `dataSet`.
    const auto addFields = [this](TDataSet* dataSet, const std::vector<StoredField>& fields) {
        for (const StoredField& stored : fields) {
            TField* field = std::visit(
                [&](auto member) -> TField* {
                    using Field =
                        std::remove_pointer_t<std::remove_reference_t<decltype(this->*member)>>;
                    return this->*member =
                               add(std::make_unique<Field>(), QString::fromUtf8(stored.name));
                },
                stored.member);
            field->FieldName = QString::fromUtf8(stored.fieldName);
            field->DisplayLabel = QString::fromUtf8(stored.displayLabel);
            field->setDataSet(dataSet);
            field->FieldKind = stored.kind;
            field->ReadOnly = stored.readOnly;
            if (stored.size > 0)
                field->Size = stored.size;
            field->KeyFields = QString::fromUtf8(stored.lookup.keyFields);
            field->LookupKeyFields = QString::fromUtf8(stored.lookup.lookupKeyFields);
            field->LookupResultField = QString::fromUtf8(stored.lookup.resultField);
        }
    };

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
    addFields(Tarvelo, loadFields());

    Disciplina_DS = add(std::make_unique<TDataSource>(), QStringLiteral("Disciplina_DS"));

    Disciplina = add(std::make_unique<TADOQuery>(), QStringLiteral("Disciplina"));
    Disciplina->StoredActive = true;
    Disciplina->CursorType = TCursorType::ctStatic;
    Disciplina->SQL.setText(
        {QStringLiteral("SELECT Дисциплина.*"), QStringLiteral("FROM Дисциплина"),
         QStringLiteral("ORDER BY Дисциплина.Дисциплина COLLATE RUSSIAN, Дисциплина.Код;")});

    Prepod = add(std::make_unique<TADOQuery>(), QStringLiteral("Prepod"));
    Prepod->StoredActive = true;
    Prepod->CursorType = TCursorType::ctStatic;
    Prepod->SQL.setText(
        {QStringLiteral("SELECT Преподаватель.*"), QStringLiteral("FROM Преподаватель"),
         QStringLiteral("ORDER BY Преподаватель.ФИО COLLATE RUSSIAN, Преподаватель.Код;")});
    addFields(Prepod, teacherFields());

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
    m_teacherRows =
        std::make_unique<ListFingerprint>(*ADOConnection1, QStringLiteral("Преподаватель"));
    Prepod->BeforeOpen = [this](TDataSet*) { m_teacherRows->noteRead(); };
    Prepod->BeforeRefresh = Prepod->BeforeOpen;
    m_disciplineRows =
        std::make_unique<ListFingerprint>(*ADOConnection1, QStringLiteral("Дисциплина"));
    Disciplina->BeforeOpen = [this](TDataSet*) { m_disciplineRows->noteRead(); };
    Disciplina->BeforeRefresh = Disciplina->BeforeOpen;
    m_follower = std::make_unique<OthersChangesFollower>(*this);
}

QStringList TDataModule2::loadStatement(const QVariant& teacherKey) const
{
    QStringList lines = {QStringLiteral("SELECT Тарвело.*, Дисциплина.Часы "),
                         QStringLiteral("FROM Тарвело LEFT JOIN Дисциплина ON "),
                         QStringLiteral("Дисциплина.Код = Тарвело.Дисциплина ")};
    if (teacherKey.isNull())
        return lines;
    lines << QStringLiteral("WHERE Преподаватель=") + QString::number(teacherKey.toLongLong());
    if (m_loadPeriod.year)
        lines << QStringLiteral("AND Год=") + QString::number(*m_loadPeriod.year);
    if (m_loadPeriod.semester)
        lines << QStringLiteral("AND Семестр=") + QString::number(*m_loadPeriod.semester);
    return lines;
}

std::optional<qint64> TDataModule2::firstShownTeacherWith(const QString& part) const
{
    // Wildcards in the text make it a pattern, which the server alone matches.
    if (part.contains(QLatin1Char('%')) || part.contains(QLatin1Char('_')))
        return std::nullopt;
    const QString folded = part.toCaseFolded();
    for (int row = 0; row < Prepod->recordCount(); ++row) {
        const QVariant name = Prepod->valueAt(row, PrepodФИО);
        if (!name.isNull() && name.toString().toCaseFolded().contains(folded))
            return Prepod->valueAt(row, PrepodКод).toLongLong();
    }
    return std::nullopt;
}

void TDataModule2::findTeachers(const QString& part)
{
    const QStringList search = {
        QStringLiteral("SELECT Преподаватель.*"), QStringLiteral("FROM Преподаватель"),
        QStringLiteral("WHERE Преподаватель.ФИО LIKE :pattern"),
        QStringLiteral("ORDER BY Преподаватель.ФИО COLLATE RUSSIAN, Преподаватель.Код;")};
    // Foreseen from the rows shown, before the new statement closes the list.
    if (ADOConnection1->readsAlong()) {
        if (const std::optional<qint64> first = firstShownTeacherWith(part)) {
            TStrings query;
            query.setText(search);
            TStrings loads;
            loads.setText(loadStatement(*first));
            ADOConnection1->readAlong({query.text(), loads.text()});
        }
    }
    Prepod->SQL.setText(search);
    Prepod->setParameter(QStringLiteral("pattern"), QLatin1Char('%') + part + QLatin1Char('%'));
    Prepod->open();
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
            if (sameTeacher || !ErrorSink::guard([this] { saveLoadRowInHand(); }))
                return;
        }
        if (sameTeacher) {
            try {
                Tarvelo->refreshWithoutWaiting();
                ++m_loadReads;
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
        ++m_loadReads;
    } catch (...) {
        ErrorSink::report();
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
    if (m_loadPeriod.year)
        TarveloГод->setValue(*m_loadPeriod.year);
    if (m_loadPeriod.semester)
        TarveloСеместр->setValue(*m_loadPeriod.semester);
}

void TDataModule2::setLoadPeriod(const LoadPeriod& period)
{
    if (period == m_loadPeriod)
        return;
    saveLoadRowInHand();
    m_loadPeriod = period;
    Prepod_DSDataChange(Prepod_DS, nullptr);
}

void TDataModule2::postPendingChanges()
{
    for (TDataSet* dataSet : {static_cast<TDataSet*>(Tarvelo), static_cast<TDataSet*>(Disciplina),
                              static_cast<TDataSet*>(Prepod)})
        if (dataSet->editing())
            dataSet->checkBrowseMode();
}

StaleLists TDataModule2::listsChangedBy(const std::vector<OthersChange>& changes)
{
    // Whether `change` concerns the rows of `table` that `list` holds; the row in hand is
    // marked when its own stored row may be the one changed.
    const auto concerns = [](const OthersChange& change, TADOQuery* list, const QString& table) {
        const bool something = change.kind == OthersChange::Kind::something;
        if (!something && change.table.compare(table, Qt::CaseInsensitive) != 0)
            return false;
        if (list->editing() && (something || sameValue(list->currentKey(), change.key)))
            list->markStoredRowMovedOn();
        return true;
    };
    StaleLists stale;
    for (const OthersChange& change : changes) {
        // A load row shows its discipline's hours and name and its teacher's name.
        if (concerns(change, Disciplina, QStringLiteral("Дисциплина")))
            stale.disciplines = stale.loads = true;
        if (concerns(change, Prepod, QStringLiteral("Преподаватель")))
            stale.teachers = stale.loads = true;
        if (concerns(change, Tarvelo, QStringLiteral("Тарвело")))
            stale.loads = true;
    }
    return stale;
}

StaleLists TDataModule2::withoutUnchangedLists(StaleLists stale)
{
    BusyWait::Off noWait(ADOConnection1->busyWait());
    if (stale.disciplines && m_disciplineRows->unchanged())
        stale.disciplines = false;
    if (stale.teachers && m_teacherRows->unchanged())
        stale.teachers = false;
    return stale;
}

StaleLists TDataModule2::refreshLists(StaleLists stale, bool waitForFile)
{
    std::exception_ptr failure;
    // Reads `list` anew unless it is to be left; true when it no longer is stale. A list whose
    // read failed keeps the fingerprint of the rows it still holds.
    // A list left closed by a read that failed (the server out of reach) is opened; the load
    // list only for a saved current teacher, whose statement it holds.
    const auto shouldBeOpen = [&](TADOQuery* list) {
        return list != Tarvelo
               || (Prepod->active() && !PrepodКод->isNull() && !Tarvelo->SQL.lines().isEmpty());
    };
    const auto reread = [&](TADOQuery* list, bool leave, ListFingerprint* rows) {
        if (leave)
            return false;
        if (!list->active() && !shouldBeOpen(list))
            return true;
        try {
            if (!list->active()) {
                std::optional<BusyWait::Off> noWait;
                if (!waitForFile)
                    noWait.emplace(ADOConnection1->busyWait());
                list->open();
                if (list == Tarvelo)
                    ++m_loadReads;
            } else if (waitForFile) {
                list->refresh();
            } else {
                list->refreshWithoutWaiting();
            }
            return true;
        } catch (const EEngineError& error) {
            if (rows)
                rows->readFailed();
            if (error.kind() == EEngineError::Kind::busy)
                return false;
            if (!failure)
                failure = std::current_exception();
        } catch (...) {
            if (rows)
                rows->readFailed();
            if (!failure)
                failure = std::current_exception();
        }
        return true;
    };
    if (stale.disciplines && reread(Disciplina, Disciplina->editing(), m_disciplineRows.get()))
        stale.disciplines = false;
    const unsigned loadReads = m_loadReads;
    if (stale.teachers
        && reread(Prepod, Prepod->editing() || Tarvelo->editing(), m_teacherRows.get()))
        stale.teachers = false;
    // The teacher list read anew has read the current teacher's load rows with it.
    if (m_loadReads != loadReads)
        stale.loads = false;
    if (stale.loads && reread(Tarvelo, Tarvelo->editing(), nullptr))
        stale.loads = false;
    if (failure)
        std::rethrow_exception(failure);
    return stale;
}

void TDataModule2::refreshShownLists()
{
    refreshLists(StaleLists::all(), true);
    ADOConnection1->listsReadAgain();
}
