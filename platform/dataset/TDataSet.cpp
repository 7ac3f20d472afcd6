/*
 * Keeps a fetched result as rows in memory with a cursor over them, and at most one row in an edit
 * buffer until it is written or dropped. The rows come from openCursor through takeRows, and
 * writes go out through writeInsert, writeUpdate and writeDelete before the list itself changes. A
 * non-empty m_edit marks the row in hand, while m_original holds the values its write is checked
 * against. Moving and inserting pass through checkBrowseMode first, which settles a pending edit.
 * Lookup and calculated values sit behind the data columns in the same row buffer and are filled
 * on first reading.
 */
#include "TDataSet.h"

#include "EngineError.h"
#include "Exception.h"
#include "TField.h"

#include <algorithm>

namespace {

// A list that is not open, most often because its reading failed (the database out of reach).
[[noreturn]] void throwClosed()
{
    throw EDatabaseError(QStringLiteral("Список не прочитан из базы данных, поэтому изменить его "
                                        "нельзя. Повторите действие, когда база данных будет "
                                        "доступна"));
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Whether a column of the given type can feed a stored field of the given type.
bool typeFits(TFieldType field, TFieldType column)
{
    // Integer types of different widths are interchangeable, as are the two string types. Anything
    // else must match exactly, so a memo field refuses a plain string column.
    if (isIntegerType(field))
        return isIntegerType(column);
    if (field == TFieldType::ftWideString || field == TFieldType::ftString)
        return column == TFieldType::ftWideString || column == TFieldType::ftString;
    return field == column;
}

// A column of unknown type becomes a memo field, so a result with unfamiliar columns can still be
// shown. Columns the engine numbers itself or cannot update give read-only fields, which
// setFieldValue then refuses to write.
std::unique_ptr<TField> makeField(const ColumnInfo& column)
{
    std::unique_ptr<TField> field;
    switch (column.type) {
    case TFieldType::ftAutoInc:
        field = std::make_unique<TAutoIncField>();
        break;
    case TFieldType::ftInteger:
    case TFieldType::ftSmallint:
    case TFieldType::ftShortint:
        field = std::make_unique<TIntegerField>(column.type);
        break;
    case TFieldType::ftLargeint:
        field = std::make_unique<TLargeintField>();
        break;
    case TFieldType::ftFloat:
        field = std::make_unique<TFloatField>();
        break;
    case TFieldType::ftString:
        field = std::make_unique<TStringField>();
        break;
    case TFieldType::ftWideString:
        field = std::make_unique<TWideStringField>();
        break;
    case TFieldType::ftWideMemo:
    case TFieldType::ftUnknown:
        field = std::make_unique<TWideMemoField>();
        break;
    }
    field->FieldName = column.name;
    field->Size = column.size;
    field->ReadOnly = !column.updatable || column.autoIncrement;
    return field;
}

} // namespace

TDataSet::TDataSet() = default;

TDataSet::~TDataSet()
{
    // Both loops walk copies, so a source or field that takes itself off the dataset's lists while
    // being detached does not upset the iteration.
    for (TDataSource* source : std::vector<TDataSource*>(m_sources))
        source->setDataSet(nullptr);
    m_madeFields.clear();
    for (TField* field : std::vector<TField*>(m_fields))
        field->setDataSet(nullptr);
}

void TDataSet::loaded()
{
    if (StoredActive)
        open();
}

// The dataset stays inactive until its rows are taken, so lookups that refer back to it can open
// it again from inside openCursor. The generation counter settles who wins: if this opening took
// number 5 and a nested one took 6, the outer one finds 6, discards its own result and leaves the
// nested one's rows in place. A close during the opening raises the counter too and so abandons
// it.
void TDataSet::open()
{
    if (active())
        return;
    if (BeforeOpen)
        BeforeOpen(this);
    const unsigned generation = ++m_openGeneration;
    HeldResult result;
    try {
        if (!openCursor(result) || generation != m_openGeneration)
            return; // an opening nested in this one took its place
    } catch (...) {
        // A nested opening may have succeeded before the failure. The fields then belong to its
        // rows and have to stay.
        if (!active())
            dropFieldsMadeFromResult();
        throw;
    }
    // The rows must be in place before the state changes, because listeners told of the new state
    // may read them at once.
    takeRows(result);
    setState(TDataSetState::dsBrowse);
    dataEvent(TDataEvent::deDataSetChange);
}

// Reads the rows again and returns to the same record where possible. The old rows stay until
// openCursor has succeeded, so a failed refresh leaves the list as it was, although a pending edit
// has already been posted or cancelled by then.
void TDataSet::refresh()
{
    if (!active()) {
        open();
        return;
    }
    checkBrowseMode();
    if (BeforeRefresh)
        BeforeRefresh(this);
    // Key and position are taken after checkBrowseMode, since settling the edit can add a key or
    // remove a row, and before takeRows moves the cursor to the start.
    const QVariant key = currentKey();
    const int position = m_current;
    const unsigned generation = m_openGeneration;
    HeldResult result;
    if (!openCursor(result) || generation != m_openGeneration)
        return;
    takeRows(result);
    placeCurrent(key, position);
    dataEvent(TDataEvent::deDataSetChange);
}

// The first primary key or auto-increment column serves as the row's identity. Without one, column
// 0 stands in, and its values may repeat.
size_t TDataSet::keyColumn() const
{
    const auto key = std::find_if(m_columns.begin(), m_columns.end(), [](const ColumnInfo& c) {
        return c.primaryKey || c.autoIncrement;
    });
    return key == m_columns.end() ? 0 : static_cast<size_t>(key - m_columns.begin());
}

QVariant TDataSet::currentKey() const
{
    if (m_current < 0 || m_columns.empty())
        return QVariant();
    return heldValue(m_current, keyColumn());
}

// Looks for the row with the key and otherwise stays near the old position: with position 7 and 5
// rows left the cursor lands on row 4. An empty result keeps the cursor of -1 and the flags that
// takeRows set.
void TDataSet::placeCurrent(const QVariant& key, int position)
{
    if (m_rows.empty())
        return;
    int found = -1;
    if (!key.isNull()) {
        const size_t column = keyColumn();
        for (int row = 0; row < recordCount() && found < 0; ++row)
            if (sameValue(m_rows.value(static_cast<size_t>(row), column), key))
                found = row;
    }
    m_current = found >= 0 ? found : std::clamp(position, 0, recordCount() - 1);
    m_bof = m_current == 0;
    m_eof = false;
}

void TDataSet::markStoredRowMovedOn()
{
    // The mark concerns the row being edited, so it is ignored otherwise, and setState clears it
    // when editing ends.
    if (editing())
        m_storedRowMovedOn = true;
}

void TDataSet::takeRows(HeldResult& result)
{
    // Lookup and calculated values are computed when a row is first read, not here: a large
    // result costs no more to open than its rows.
    m_rows = std::move(result.rows);
    // Adds the slots for lookup and calculated values behind the data columns. bufferSize depends
    // on the columns and fields already being bound, so openCursor must have done that.
    m_rows.widen(bufferSize());
    m_calculated.assign(m_rows.size(), false);
    m_edit.clear();
    m_storedSeen.clear();
    m_current = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    m_modified = false;
    invalidateIndexes();
}

// Drops a pending edit without posting it. The derived class hears of the drop through editDropped
// before its cursor is closed.
void TDataSet::close()
{
    // Raised even when the dataset is inactive, since an opening may be under way and must notice
    // that it was called off.
    ++m_openGeneration;
    if (!active())
        return;
    if (editing())
        editDropped();
    closeCursor();
    m_rows.clear();
    m_calculated.clear();
    m_edit.clear();
    m_original.clear();
    m_storedSeen.clear();
    m_current = -1;
    m_bof = m_eof = true;
    m_modified = false;
    invalidateIndexes();
    setState(TDataSetState::dsInactive);
    // Fields made from the result go last, after listeners have been told that the dataset is
    // inactive. Fields that were set up beforehand stay for the next opening.
    dropFieldsMadeFromResult();
}

bool TDataSet::canModify() const
{
    return active();
}

void TDataSet::first()
{
    checkBrowseMode();
    if (BeforeScroll)
        BeforeScroll(this);
    m_current = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    dataEvent(TDataEvent::deDataSetScroll);
}

void TDataSet::last()
{
    checkBrowseMode();
    if (BeforeScroll)
        BeforeScroll(this);
    m_current = recordCount() - 1;
    m_eof = true;
    m_bof = m_rows.empty();
    dataEvent(TDataEvent::deDataSetScroll);
}

void TDataSet::next()
{
    moveBy(1);
}

void TDataSet::prior()
{
    moveBy(-1);
}

// Moves by up to the given distance and returns the distance really covered. In 10 rows, moving by
// 5 from row 8 gives target 13, which is cut to 9, sets m_eof and returns 1. Landing exactly on
// the last row leaves m_eof false, so a loop that calls next until the end still visits that row.
int TDataSet::moveBy(int distance)
{
    checkBrowseMode();
    if (BeforeScroll)
        BeforeScroll(this);
    // An empty list has both flags set and returns here, which keeps the clamping below from
    // working with a last row of -1.
    if ((distance > 0 && m_eof) || (distance < 0 && m_bof) || distance == 0)
        return 0;
    m_bof = m_eof = false;
    const int last = recordCount() - 1;
    int target = m_current + distance;
    if (target > last) {
        target = last;
        m_eof = true;
    } else if (target < 0) {
        target = 0;
        m_bof = true;
    }
    const int moved = target - m_current;
    m_current = target;
    dataEvent(TDataEvent::deDataSetScroll);
    return moved;
}

void TDataSet::moveTo(int row)
{
    // Requests outside the list or for the current row are ignored, so they neither settle a
    // pending edit nor run BeforeScroll.
    if (!active() || row == m_current || row < 0 || row >= recordCount())
        return;
    moveBy(row - m_current);
}

// Copies the current row into the edit buffer and does nothing if a row is already being edited.
// In an empty list there is nothing to copy, so a new row is begun instead.
void TDataSet::edit()
{
    if (editing())
        return;
    if (!active())
        throwClosed();
    if (m_rows.empty()) {
        insert();
        return;
    }
    checkBrowseMode();
    if (!canModify())
        throw EDatabaseError(QStringLiteral("Этот список только для чтения: изменить его нельзя"));
    // The row as read is kept apart from the typed values: the update is checked against it, and
    // cancel puts it back.
    m_original = m_rows.row(static_cast<size_t>(m_current));
    m_storedSeen.clear();
    m_edit = m_original;
    m_modified = false;
    calculateFields(m_edit);
    setState(TDataSetState::dsEdit);
    dataEvent(TDataEvent::deRecordChange);
}

void TDataSet::insert()
{
    beginNewRow(m_current < 0 ? 0 : m_current);
}

void TDataSet::append()
{
    beginNewRow(recordCount());
}

// Puts an empty placeholder into the list and the new row itself into m_edit. The engine hears
// nothing until post.
void TDataSet::beginNewRow(int position)
{
    if (!active())
        throwClosed();
    if (BeforeInsert)
        BeforeInsert(this);
    checkBrowseMode();
    if (!canModify())
        throw EDatabaseError(QStringLiteral("Этот список только для чтения: изменить его нельзя"));
    // The caller computed the position before checkBrowseMode, which may have removed an untouched
    // new row. Appending to 5 rows of which the last was such a row asks for position 5, but 4
    // rows remain and the new one goes to 4.
    position = std::clamp(position, 0, recordCount());
    m_rows.insert(static_cast<size_t>(position), {});
    // A new row has empty lookup and calculated values until one of its data fields changes.
    m_calculated.insert(m_calculated.begin() + position, true);
    m_current = position;
    m_bof = m_eof = false;
    m_edit = RowValues(bufferSize());
    m_original = RowValues(bufferSize()); // a new row was read as empty
    m_storedSeen.clear();
    invalidateIndexes();
    dataEvent(TDataEvent::deRowInserted, nullptr, position);
    setState(TDataSetState::dsInsert);
    // Runs after the state became dsInsert, because setFieldValue refuses values while no row is
    // being edited.
    if (OnNewRecord)
        OnNewRecord(this);
    m_modified = false; // defaults set on a new row are not the user's change
    dataEvent(TDataEvent::deDataSetChange);
}

// Writes the row in hand to the engine first and touches the list afterwards, so a write that
// throws leaves the row open with what was typed. A new row is written even if nothing was typed,
// an existing one only when a data field changed.
void TDataSet::post()
{
    updateRecord();
    const bool inserted = m_state == TDataSetState::dsInsert;
    if (inserted) {
        writeInsert(m_original, m_edit);
        invalidateIndexes();
    } else if (m_modified) {
        // False means the user chose the stored values. showStoredRow has already ended the edit,
        // so nothing is left to do here.
        if (!writeEditedRow())
            return;
        invalidateIndexes();
    }
    // Has to come before m_original is cleared, since the history receives the row both as it was
    // before the save and as it was written.
    if (inserted || m_modified)
        m_saveHistory.record(m_columns, m_fields, m_original, m_edit, inserted);
    m_modified = false;
    m_original.clear();
    m_storedSeen.clear();
    m_rows.setRow(static_cast<size_t>(m_current), m_edit);
    m_edit.clear();
    setState(TDataSetState::dsBrowse);
    calculateRow(m_current);
    dataEvent(TDataEvent::deDataSetChange);
}

// Dropping a new row takes it out of the list and leaves the cursor on the row that followed:
// removing row 3 of 6 stays at 3, removing row 5 of 6 goes to 4. Dropping an edit restores the row
// as last known to be stored.
void TDataSet::cancel()
{
    if (!editing())
        return;
    editDropped();
    if (m_state == TDataSetState::dsInsert) {
        const int row = m_current;
        m_rows.erase(static_cast<size_t>(row));
        m_calculated.erase(m_calculated.begin() + row);
        m_edit.clear();
        invalidateIndexes();
        m_current = std::min(row, recordCount() - 1);
        m_bof = m_eof = m_rows.empty();
        dataEvent(TDataEvent::deRowRemoved, nullptr, row);
    } else {
        // If the user saw newer stored values in a conflict and went back to typing, those are
        // shown rather than the outdated ones read before the edit.
        m_rows.setRow(static_cast<size_t>(m_current),
                      m_storedSeen.empty() ? m_original : m_storedSeen);
        m_edit.clear();
        calculateRow(m_current);
    }
    m_modified = false;
    m_original.clear();
    m_storedSeen.clear();
    setState(TDataSetState::dsBrowse);
    dataEvent(TDataEvent::deDataSetChange);
}

void TDataSet::Delete()
{
    if (!active())
        throwClosed();
    // A new row has not reached the engine yet, so dropping it is enough.
    if (m_state == TDataSetState::dsInsert) {
        cancel();
        return;
    }
    if (m_rows.empty())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (!canModify())
        throw EDatabaseError(QStringLiteral("Этот список только для чтения: изменить его нельзя"));
    if (BeforeDelete)
        BeforeDelete(this);
    dataEvent(TDataEvent::deCheckBrowseMode);
    // During an edit the values as read are passed on, not the typed ones, because the delete is
    // checked against what was read.
    const RowValues deleted =
        m_state == TDataSetState::dsEdit ? m_original : m_rows.row(static_cast<size_t>(m_current));
    if (deleteShownRow(deleted))
        removeCurrentRow(deleted);
}

// Repeats the update until it succeeds, the user gives way or an error ends it. Returns true after
// a write and false when the stored row took the place of the edit. Errors other than a conflict,
// and conflicts with no resolver installed, go to the caller unchanged.
bool TDataSet::writeEditedRow()
{
    ConflictResolver* const resolver = ConflictResolver::installed();
    for (;;) {
        try {
            writeUpdate(m_original, m_edit);
            return true;
        } catch (const EEngineError& error) {
            if (error.kind() != EEngineError::Kind::conflict || !resolver)
                throw;
        }
        // Starts as a copy of the edit buffer, so it has the full width even in slots that
        // readStoredRow does not fill.
        RowValues stored = m_edit;
        const bool exists = readStoredRow(stored);
        switch (askAboutConflict(SaveConflict::Action::save, m_edit, stored, exists)) {
        case ConflictAnswer::goBack:
            // The edit stays open with the typed values, and cancel will use this newer row.
            // m_original is left alone, so the next post meets the same conflict again.
            if (exists)
                m_storedSeen = stored;
            throw EAbort();
        case ConflictAnswer::takeStored:
            if (exists) {
                showStoredRow(stored);
                return false;
            }
            removeCurrentRow(m_original);
            // The row the user was on is gone: whatever the save was made for does not go on.
            throw EAbort();
        case ConflictAnswer::writeMine:
            if (!exists)
                throw EDatabaseError(
                    QStringLiteral("Строку удалил другой пользователь, записать её снова нельзя: "
                                   "чтобы сохранить введённое, добавьте новую строку"));
            // Checked against the row as stored now: a change made after this read is met again.
            m_original = stored;
            break;
        }
    }
}

// Returns true when the row should leave the list. Unlike a save, a delete is not repeated over a
// conflict: taking the stored values shows them and keeps the row, and the user can then delete
// what is visible.
bool TDataSet::deleteShownRow(const RowValues& shown)
{
    ConflictResolver* const resolver = ConflictResolver::installed();
    try {
        writeDelete(shown);
        return true;
    } catch (const EEngineError& error) {
        if (error.kind() != EEngineError::Kind::conflict || !resolver)
            throw;
    }
    RowValues stored = shown;
    stored.resize(bufferSize());
    const bool exists = readStoredRow(stored);
    switch (askAboutConflict(SaveConflict::Action::remove, shown, stored, exists)) {
    case ConflictAnswer::goBack:
        throw EAbort();
    case ConflictAnswer::takeStored:
        if (!exists)
            return true; // gone already, as the delete wanted: it leaves the list too
        showStoredRow(stored);
        return false;
    case ConflictAnswer::writeMine:
        break;
    }
    throw EDatabaseError(QStringLiteral("Строку изменил другой пользователь: удалить её можно, "
                                        "когда видны сохранённые значения"));
}

// Lists the fields in which the two versions differ and returns the user's choice. Callers must
// have checked that a resolver is installed. When the row no longer exists there is nothing to
// compare, so the eligible fields are all listed with an empty stored text.
ConflictAnswer TDataSet::askAboutConflict(SaveConflict::Action action, const RowValues& mine,
                                          RowValues& stored, bool exists)
{
    RowValues shown = mine;
    shown.resize(bufferSize());
    // Lookup texts are computed anew for both versions, so that each text belongs to the key in
    // its own row.
    calculateFields(shown);
    if (exists)
        calculateFields(stored);
    SaveConflict conflict{action, exists, {}};
    const auto text = [](const QVariant& value) {
        return value.isNull() ? QString() : value.toString();
    };
    for (const TField* field : m_fields) {
        // Calculated and read-only data fields are left out, as the user cannot type into them.
        if (field->bufferIndex() < 0 || field->FieldKind == TFieldKind::fkCalculated
            || (field->FieldKind == TFieldKind::fkData && field->ReadOnly))
            continue;
        // A key that a lookup field names is shown by that field's text.
        const bool lookedUp = std::any_of(m_fields.begin(), m_fields.end(), [&](TField* other) {
            return other->FieldKind == TFieldKind::fkLookup
                   && sameName(other->KeyFields, field->FieldName);
        });
        if (lookedUp)
            continue;
        const auto index = static_cast<size_t>(field->bufferIndex());
        if (exists && sameValue(shown[index], stored[index]))
            continue;
        conflict.fields.push_back(
            {field->displayName(), text(shown[index]), exists ? text(stored[index]) : QString()});
    }
    return ConflictResolver::installed()->resolve(conflict);
}

// Ends any edit and puts the stored values into the current row. The edit buffer is cleared before
// the computed values are filled, because a row in hand would be read from m_edit instead of from
// the list.
void TDataSet::showStoredRow(const RowValues& stored)
{
    if (editing())
        editDropped();
    m_rows.setRow(static_cast<size_t>(m_current), stored);
    m_edit.clear();
    m_original.clear();
    m_storedSeen.clear();
    m_modified = false;
    invalidateIndexes();
    setState(TDataSetState::dsBrowse);
    calculateRow(m_current);
    dataEvent(TDataEvent::deDataSetChange);
}

// Takes the current row out of the list once it is gone from storage. The cursor stays at the same
// number, now the following row, or moves to the new last row; an empty list gives -1 with both
// end flags set.
void TDataSet::removeCurrentRow(const RowValues& removed)
{
    const int row = m_current;
    m_saveHistory.forgetRow(m_columns, removed);
    if (editing())
        editDropped();
    m_rows.erase(static_cast<size_t>(row));
    m_calculated.erase(m_calculated.begin() + row);
    m_edit.clear();
    invalidateIndexes();
    m_current = std::min(row, recordCount() - 1);
    m_bof = m_eof = m_rows.empty();
    m_modified = false;
    m_original.clear();
    m_storedSeen.clear();
    dataEvent(TDataEvent::deRowRemoved, nullptr, row);
    setState(TDataSetState::dsBrowse);
    dataEvent(TDataEvent::deDataSetChange);
}

// Settles a pending edit before the cursor or the rows change. A changed row is posted, which can
// throw and so stops the caller's action, and an unchanged one is cancelled. A new row holding
// nothing but the defaults from OnNewRecord counts as unchanged and disappears.
void TDataSet::checkBrowseMode()
{
    if (!active())
        throwClosed();
    // A listener may finish the edit itself in answer to this event, hence the state is tested
    // again afterwards.
    dataEvent(TDataEvent::deCheckBrowseMode);
    if (!editing())
        return;
    // Text still held by controls reaches the row here and can set m_modified, so this must
    // precede the test.
    updateRecord();
    if (m_modified)
        post();
    else
        cancel();
}

void TDataSet::updateRecord()
{
    if (!editing())
        throw EDatabaseError(QStringLiteral("Строка не открыта для изменения"));
    dataEvent(TDataEvent::deUpdateRecord);
}

TField* TDataSet::findField(const QString& fieldName) const
{
    // Names are nearly always spelt as stored; the exact test is the cheap one on hot paths.
    for (TField* field : m_fields)
        if (field->FieldName == fieldName)
            return field;
    for (TField* field : m_fields)
        if (sameName(field->FieldName, fieldName))
            return field;
    return nullptr;
}

TField* TDataSet::fieldByName(const QString& fieldName) const
{
    if (TField* field = findField(fieldName))
        return field;
    throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(name(), fieldName));
}

// Reads a field of any row without moving the cursor. Rows outside the list and unbound fields
// give null. Computed values of a row not in hand are filled on first request, while the row in
// hand keeps its own in m_edit.
QVariant TDataSet::valueAt(int row, const TField* field) const
{
    if (row < 0 || row >= recordCount() || field->bufferIndex() < 0)
        return QVariant();
    const auto index = static_cast<size_t>(field->bufferIndex());
    if (!inHand(row) && field->FieldKind != TFieldKind::fkData && !m_calculated[size_t(row)]) {
        // Filling the row's cache of computed values changes nothing a caller can see.
        const_cast<TDataSet*>(this)->calculateRow(row);
    }
    return heldValue(row, index);
}

QVariant TDataSet::heldValue(int row, size_t column) const
{
    if (row < 0 || row >= recordCount())
        return QVariant();
    if (inHand(row))
        return column < m_edit.size() ? m_edit[column] : QVariant();
    return m_rows.value(static_cast<size_t>(row), column);
}

bool TDataSet::inHand(int row) const
{
    // The filled buffer is the sign of a row in hand, so whatever ends an edit has to clear m_edit
    // or the row would go on showing the typed values.
    return row == m_current && !m_edit.empty();
}

void TDataSet::calculateRow(int row)
{
    // Marked before computing, so a lookup that leads back to this same row reads what is there
    // instead of recursing without end.
    m_calculated[size_t(row)] = true;
    RowValues buffer = m_rows.row(static_cast<size_t>(row));
    calculateFields(buffer);
    // Data columns are not written back. With 5 columns and 2 computed fields, slots 5 and 6 are
    // stored.
    for (size_t slot = m_columns.size(); slot < buffer.size(); ++slot)
        m_rows.setValue(static_cast<size_t>(row), slot, buffer[slot]);
}

// Finds a row by an integer key through an index built on first use, so filling many rows does not
// scan this list each time. A text key such as "12" is converted to 12, and one that is not a
// number gives null, as do a closed list, an unknown field and a missing key.
QVariant TDataSet::lookup(const QString& keyField, const QVariant& key, const QString& resultField)
{
    const TField* keyF = findField(keyField);
    const TField* resultF = findField(resultField);
    bool isNumber = false;
    const qint64 wanted = key.toLongLong(&isNumber);
    if (!keyF || !resultF || key.isNull() || !isNumber || !active())
        return QVariant();
    auto index = m_indexes.find(keyF->FieldName);
    if (index == m_indexes.end()) {
        QHash<qint64, int> built;
        built.reserve(recordCount());
        for (int row = 0; row < recordCount(); ++row) {
            const QVariant v = valueAt(row, keyF);
            if (!v.isNull() && !built.contains(v.toLongLong()))
                built.insert(v.toLongLong(), row); // the first row of a repeated key wins
        }
        index = m_indexes.insert(keyF->FieldName, built);
    }
    const auto found = index->constFind(wanted);
    return found == index->constEnd() ? QVariant() : valueAt(*found, resultF);
}

// Scans the rows for the first equal value, whatever its type. A pending edit is settled before
// the scan, so that happens even if nothing is found and the cursor stays.
bool TDataSet::locate(const QString& keyField, const QVariant& key)
{
    const TField* field = fieldByName(keyField);
    checkBrowseMode();
    for (int row = 0; row < recordCount(); ++row) {
        if (valueAt(row, field) == key) {
            moveTo(row);
            return true;
        }
    }
    return false;
}

QVariant TDataSet::fieldValue(const TField* field) const
{
    // While computed values are being filled, fields read from the row being computed, which need
    // not be the current one. An unbound field's negative index becomes a huge unsigned number and
    // fails the size test, giving null.
    if (m_calcBuffer) {
        const auto index = static_cast<size_t>(field->bufferIndex());
        return index < m_calcBuffer->size() ? (*m_calcBuffer)[index] : QVariant();
    }
    return valueAt(m_current, field);
}

// During calculation only lookup and calculated fields accept values, and these go to the row
// being computed. Otherwise a row must be in edit, and a data field marks it as modified, while a
// value set on a lookup field changes just what is displayed.
void TDataSet::setFieldValue(TField* field, const QVariant& value)
{
    if (field->bufferIndex() < 0)
        throw EDatabaseError(
            QStringLiteral("Field '%1' is not bound to an open dataset").arg(field->displayName()));
    const auto index = static_cast<size_t>(field->bufferIndex());
    if (m_calcBuffer) {
        if (field->FieldKind == TFieldKind::fkData)
            throw EDatabaseError(
                QStringLiteral("Field '%1' cannot be modified").arg(field->displayName()));
        (*m_calcBuffer)[index] = field->convert(value);
        return;
    }
    if (!editing())
        throw EDatabaseError(QStringLiteral("Строка не открыта для изменения"));
    if (field->ReadOnly || field->FieldKind == TFieldKind::fkCalculated)
        throw EDatabaseError(
            QStringLiteral("Field '%1' cannot be modified").arg(field->displayName()));
    RowValues& row = m_edit;
    if (field->FieldKind == TFieldKind::fkData) {
        // The change is prepared on copies, so if the conversion or dataFieldWritten throws, both
        // the typed row and its original stay as they were.
        RowValues written = row;
        RowValues original = m_original;
        written[index] = field->convert(value);
        dataFieldWritten(field, written, original);
        row = std::move(written);
        m_original = std::move(original);
        m_modified = true;
        if (AutoCalcFields)
            calculateFields(row);
    } else {
        row[index] = field->convert(value);
    }
    // Lookups into this dataset also see the row in hand, so an index built from the field's
    // previous value would now be wrong.
    m_indexes.remove(field->FieldName);
    dataEvent(TDataEvent::deFieldChange, field);
}

// Brings newly stored values into a row without losing what is being typed in it. Columns the user
// has not touched take the new value, typed ones keep theirs.
void TDataSet::storedValuesChanged(int row, const std::vector<std::pair<size_t, QVariant>>& values)
{
    if (row < 0 || row >= recordCount())
        return;
    if (inHand(row)) {
        RowValues& buffer = m_edit;
        const bool tracked = m_original.size() == buffer.size();
        for (const auto& [column, value] : values) {
            if (column >= buffer.size())
                continue;
            if (tracked) {
                // With 10 read and untouched, a stored 15 shows as 15. With 10 read and 12 typed,
                // 12 stays in the row. In both cases the original becomes 15, so the next write is
                // checked against what is stored now.
                if (sameValue(buffer[column], m_original[column]))
                    buffer[column] = value;
                m_original[column] = value;
            } else {
                buffer[column] = value;
            }
        }
        invalidateIndexes();
        calculateFields(buffer);
    } else {
        for (const auto& [column, value] : values)
            m_rows.setValue(static_cast<size_t>(row), column, value);
        invalidateIndexes();
        // A row whose computed values were not needed yet is left for valueAt to fill.
        if (m_calculated[size_t(row)])
            calculateRow(row);
    }
    dataEvent(TDataEvent::deRowChanged, nullptr, row);
}

void TDataSet::addField(TField* field)
{
    if (std::find(m_fields.begin(), m_fields.end(), field) == m_fields.end())
        m_fields.push_back(field);
}

void TDataSet::removeField(TField* field)
{
    std::erase(m_fields, field);
}

void TDataSet::addDataSource(TDataSource* source)
{
    if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end())
        m_sources.push_back(source);
}

void TDataSet::removeDataSource(TDataSource* source)
{
    std::erase(m_sources, source);
}

// Connects fields to the columns of a result and gives each its slot in the row buffer. Data
// fields use the column's own number and the others follow: with 5 columns, the first lookup field
// gets slot 5 and the next 6. A field without a matching column, or with an unsuitable type, stops
// the opening.
void TDataSet::bindFields(const std::vector<ColumnInfo>& columns)
{
    const unsigned generation = m_openGeneration;
    m_columns = columns;
    if (m_fields.empty()) {
        for (const ColumnInfo& column : columns) {
            m_madeFields.push_back(makeField(column));
            m_madeFields.back()->setDataSet(this);
        }
    }
    int extraSlot = static_cast<int>(columns.size());
    for (TField* field : m_fields) {
        if (field->FieldKind != TFieldKind::fkData) {
            field->setBufferIndex(extraSlot++);
            field->setColumnIndex(-1);
            continue;
        }
        const auto column = std::find_if(columns.begin(), columns.end(), [&](const ColumnInfo& c) {
            return sameName(c.name, field->FieldName);
        });
        if (column == columns.end())
            throw EDatabaseError(
                QStringLiteral("%1: Field '%2' not found").arg(name(), field->FieldName));
        if (!typeFits(field->dataType(), column->type))
            throw EDatabaseError(
                QStringLiteral("%1: Type mismatch for field '%2', expecting: %3 actual: %4")
                    .arg(name(), field->displayName(), fieldTypeName(field->dataType()),
                         fieldTypeName(column->type)));
        const int index = static_cast<int>(column - columns.begin());
        field->setColumnIndex(index);
        field->setBufferIndex(index);
        // A field's size is narrowed to the column's but not widened: 50 against a column of 30
        // becomes 30, against 60 it stays 50. A size of 0 takes the column's.
        if (column->size > 0 && (field->Size == 0 || column->size < field->Size))
            field->Size = column->size;
    }
    // A separate pass, because a lookup's key field may come later in the list and opening another
    // dataset can lead back here. By now the fields of this one are fully bound.
    for (TField* field : m_fields) {
        if (field->FieldKind != TFieldKind::fkLookup)
            continue;
        if (!field->LookupDataSet || field->KeyFields.isEmpty() || field->LookupKeyFields.isEmpty()
            || field->LookupResultField.isEmpty())
            throw EDatabaseError(QStringLiteral("Lookup information for field '%1' is incomplete")
                                     .arg(field->displayName()));
        if (!findField(field->KeyFields))
            throw EDatabaseError(
                QStringLiteral("%1: Field '%2' not found").arg(name(), field->KeyFields));
        TDataSet* lookupSet = field->LookupDataSet;
        if (!lookupSet->active())
            lookupSet->open();
        if (generation != m_openGeneration)
            return; // the lookup's opening reopened this dataset itself
        for (const QString& wanted : {field->LookupKeyFields, field->LookupResultField})
            if (!lookupSet->findField(wanted))
                throw EDatabaseError(
                    QStringLiteral("%1: Field '%2' not found").arg(lookupSet->name(), wanted));
    }
}

// Opens the closed lookup datasets. False tells the caller that this dataset was itself opened or
// closed meanwhile; the loop must stop then, as the field list may have changed under it.
bool TDataSet::openLookups()
{
    const unsigned generation = m_openGeneration;
    for (TField* field : m_fields) {
        if (field->FieldKind != TFieldKind::fkLookup || !field->LookupDataSet
            || field->LookupDataSet->active())
            continue;
        field->LookupDataSet->open();
        if (generation != m_openGeneration)
            return false;
    }
    return true;
}

void TDataSet::dataEvent(TDataEvent event, TField* field, int row)
{
    // A listener may attach or detach sources while handling the event. The copy keeps the loop
    // valid, and the check against the current list skips a source that has been removed and may
    // no longer exist.
    const std::vector<TDataSource*> sources = m_sources;
    for (TDataSource* source : sources)
        if (std::find(m_sources.begin(), m_sources.end(), source) != m_sources.end())
            source->dataEvent(event, field, row);
}

void TDataSet::setState(TDataSetState state)
{
    if (state == m_state)
        return;
    if (state == TDataSetState::dsBrowse || state == TDataSetState::dsInactive)
        m_storedRowMovedOn = false;
    m_state = state;
    dataEvent(TDataEvent::deUpdateState);
}

// Fills the computed slots of the buffer, which must be bufferSize() wide because the slots are
// not checked here. The state is set directly rather than through setState, so listeners are not
// told of this brief change.
void TDataSet::calculateFields(RowValues& buffer)
{
    const TDataSetState saved = m_state;
    RowValues* savedBuffer = m_calcBuffer;
    m_calcBuffer = &buffer;
    m_state = TDataSetState::dsCalcFields;
    // Puts back state and buffer even if OnCalcFields throws. Restoring the previous buffer
    // instead of null lets a calculation run inside another one.
    struct Restore {
        TDataSet* self;
        TDataSetState state;
        RowValues* buffer;
        ~Restore()
        {
            self->m_state = state;
            self->m_calcBuffer = buffer;
        }
    } restore{this, saved, savedBuffer};

    // Old results are wiped first, so a lookup without a match or a field the handler skips shows
    // empty rather than a leftover value.
    for (TField* field : m_fields)
        if (field->FieldKind != TFieldKind::fkData && field->bufferIndex() >= 0)
            buffer[static_cast<size_t>(field->bufferIndex())] = QVariant();
    for (TField* field : m_fields) {
        if (field->FieldKind != TFieldKind::fkLookup || !field->LookupDataSet)
            continue;
        const TField* keyField = findField(field->KeyFields);
        if (!keyField || keyField->bufferIndex() < 0)
            continue;
        const QVariant key = buffer[static_cast<size_t>(keyField->bufferIndex())];
        buffer[static_cast<size_t>(field->bufferIndex())] = field->convert(
            field->LookupDataSet->lookup(field->LookupKeyFields, key, field->LookupResultField));
    }
    // Runs after the lookups, so the handler can use their values.
    if (OnCalcFields)
        OnCalcFields(this);
}

// Must count the same fields that bindFields gives extra slots to, or those slots would lie
// outside the row.
size_t TDataSet::bufferSize() const
{
    return m_columns.size()
           + static_cast<size_t>(std::count_if(m_fields.begin(), m_fields.end(), [](TField* f) {
                 return f->FieldKind != TFieldKind::fkData;
             }));
}

void TDataSet::invalidateIndexes()
{
    // The indexes map keys to row numbers, so adding, removing or replacing rows makes them wrong.
    // The next lookup builds them again.
    m_indexes.clear();
}

void TDataSet::dropFieldsMadeFromResult()
{
    m_madeFields.clear();
}
