#pragma once
// Rows of a result held in memory, with a current row, editing states and field objects.
// Subclasses supply the rows and write changes to the engine.

#include "RowStore.h"
#include "SaveConflict.h"
#include "SaveHistory.h"
#include "TComponent.h"
#include "TDataSource.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class TField;

// What a dataset's result holds once read: the columns described and the rows, compactly.
struct HeldResult {
    std::vector<ColumnInfo> columns;
    RowStore rows;
};

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields };

class TDataSet : public TComponent {
public:
    TDataSet();
    ~TDataSet() override;

    // Stored settings and events.
    bool StoredActive = false; // "Active" as stored: open when loaded
    bool AutoCalcFields = true;
    std::function<void(TDataSet*)> OnCalcFields;
    // Runs when a new row has been started; values it sets do not count as a change.
    std::function<void(TDataSet*)> OnNewRecord;
    // Run before the current row moves, before a new row is started and before a row is
    // deleted; an error they raise stops the operation, with nothing changed.
    std::function<void(TDataSet*)> BeforeScroll;
    std::function<void(TDataSet*)> BeforeInsert;
    std::function<void(TDataSet*)> BeforeDelete;
    // Run just before the rows are read from the database: by open() and by refresh().
    std::function<void(TDataSet*)> BeforeOpen;
    std::function<void(TDataSet*)> BeforeRefresh;

    void loaded() override;

    // Opening and closing. Closing drops a row in edit or insert state unposted.
    void open();
    void close();
    // Reads the rows anew with the same statement; on failure the rows read before stay. The
    // current row stays current by its key; when it is gone, the row now in its place is.
    virtual void refresh();
    // Whether the stored row behind the row in hand may have changed since it was read (another
    // copy changed its table): its save may then meet a conflict. Forgotten when the edit ends.
    bool storedRowMovedOn() const { return m_storedRowMovedOn; }
    void markStoredRowMovedOn();
    // The value of the current row's key (its first key column, else its first column); null
    // when there is none.
    QVariant currentKey() const;
    bool active() const { return m_state != TDataSetState::dsInactive; }
    void setActive(bool active) { active ? open() : close(); }
    TDataSetState state() const { return m_state; }
    bool editing() const
    {
        return m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert;
    }
    virtual bool canModify() const;
    bool modified() const { return m_modified; }

    // Rows and cursor.
    int recordCount() const { return static_cast<int>(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    int currentRow() const { return m_current; } // -1 when empty
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    void first();
    void last();
    void next();
    void prior();
    // Moves by `distance` rows, settling the row in hand first; returns the rows moved.
    int moveBy(int distance);
    void moveTo(int row);

    // Editing.
    void edit();
    void insert(); // a new row before the current one
    void append(); // a new row after the last one
    void post();
    void cancel();
    void Delete();
    // Asks the controls to write pending editor text, then posts a changed row or cancels an
    // unchanged one. Used before every move and new row.
    void checkBrowseMode();
    // Asks the controls to write pending editor text into the row.
    void updateRecord();
    // The rows this dataset saved, for undoing the saves (see SaveUndo).
    SaveHistory& saveHistory() { return m_saveHistory; }
    const SaveHistory& saveHistory() const { return m_saveHistory; }

    // Fields, in dataset order.
    const std::vector<TField*>& fields() const { return m_fields; }
    TField* findField(const QString& fieldName) const;
    // Throws "<dataset>: Field '<name>' not found".
    TField* fieldByName(const QString& fieldName) const;

    // Value of a field in any row, as the grid draws it (the edit buffer for the current row).
    QVariant valueAt(int row, const TField* field) const;
    // Finds the first row whose `keyField` equals `key` through an index, without moving;
    // returns `resultField`'s value there, or null.
    QVariant lookup(const QString& keyField, const QVariant& key, const QString& resultField);
    // Moves to the first row whose field equals the value; false when none does.
    bool locate(const QString& keyField, const QVariant& key);

    // Used by fields.
    QVariant fieldValue(const TField* field) const;
    void setFieldValue(TField* field, const QVariant& value);
    void addField(TField* field);
    void removeField(TField* field);
    // Used by data sources.
    void addDataSource(TDataSource* source);
    void removeDataSource(TDataSource* source);

protected:
    // Fills the result: called by open() while the dataset is still inactive (and by refresh()
    // while it is open). Returns false when a nested open or close replaced this opening (the
    // dataset is then as that left it).
    virtual bool openCursor(HeldResult& result) = 0;
    virtual void closeCursor() {}
    // Writes the row (`original` holds what was read, empty values for a new row) and leaves
    // in `row` what is stored now: the key the engine assigned, values read back.
    virtual void writeInsert(const RowValues& original, RowValues& row) = 0;
    virtual void writeUpdate(const RowValues& original, RowValues& row) = 0;
    virtual void writeDelete(const RowValues& original) = 0;
    // Reads into `row`'s columns the row as stored now, found by its key; false when no stored
    // row has that key any more (`row` then stays as it was).
    virtual bool readStoredRow(RowValues& row) = 0;
    // The row in hand was given up without being saved: cancelled, deleted or closed.
    virtual void editDropped() {}
    // A data field of the row in hand was written: lets the subclass bring the values that
    // depend on it up to date in the row and in what counts as read. May throw; the write
    // then does not happen.
    virtual void dataFieldWritten(const TField* /*field*/, RowValues& /*row*/,
                                  RowValues& /*original*/)
    {}

    // The stored values behind some columns of `row` changed (a save made elsewhere in the
    // program): they become the values read; a value the user changed in the row in hand stays.
    void storedValuesChanged(int row, const std::vector<std::pair<size_t, QVariant>>& values);

    // Makes fields for a result when none are stored; binds stored data fields to columns,
    // checking name and type; checks and opens lookups. Throws EDatabaseError.
    void bindFields(const std::vector<ColumnInfo>& columns);
    // Opens the closed datasets of the lookup fields, as binding the fields would; an opening
    // may reopen this dataset, and then the rest stay for that opening. Returns false then.
    bool openLookups();
    const std::vector<ColumnInfo>& columns() const { return m_columns; }
    // A value of a row as held (the row in hand while editing): columns, then the lookup and
    // calculated values, which may not be computed yet.
    QVariant heldValue(int row, size_t column) const;
    // Values per row: the result's columns, then one for each lookup and calculated field.
    size_t rowWidth() const { return bufferSize(); }
    void dataEvent(TDataEvent event, TField* field = nullptr, int row = -1);
    // Incremented by every open and close: lets an opening notice that it was superseded.
    unsigned openGeneration() const { return m_openGeneration; }

private:
    void setState(TDataSetState state);
    void calculateFields(RowValues& buffer);
    // Computes a held row's lookup and calculated values into its cells.
    void calculateRow(int row);
    // Whether the row is the one in hand, edited or inserted, whose values are in m_edit.
    bool inHand(int row) const;
    void beginNewRow(int position);
    void invalidateIndexes();
    size_t bufferSize() const;
    void dropFieldsMadeFromResult();
    // Takes the rows of a result as the dataset's rows, first row current.
    void takeRows(HeldResult& result);
    // After the rows were read anew: the row whose key is `key` is current, or else the one at
    // `position`, as near as there is one.
    void placeCurrent(const QVariant& key, int position);
    size_t keyColumn() const;
    // Writes the changed row in hand. A row that another user changed or deleted meanwhile is
    // settled by the user's answer (see SaveConflict); false when the answer dropped the typed
    // values. Throws EAbort when the user goes back to the row in hand.
    bool writeEditedRow();
    // Deletes the current row (`shown`: its values as read). A row that another user changed or
    // deleted meanwhile is settled likewise; false when the row stays.
    bool deleteShownRow(const RowValues& shown);
    // `row` holds the stored row's columns (`exists`) for the values in `mine`: asks the
    // installed resolver, which must be there.
    ConflictAnswer askAboutConflict(SaveConflict::Action action, const RowValues& mine,
                                    RowValues& stored, bool exists);
    // The current row shows `stored`, which also counts as read; an edit of it is given up.
    void showStoredRow(const RowValues& stored);
    // Takes the current row out of the rows held, its edit given up; `removed`: its values.
    void removeCurrentRow(const RowValues& removed);

    TDataSetState m_state = TDataSetState::dsInactive;
    std::vector<TField*> m_fields;
    std::vector<std::unique_ptr<TField>> m_madeFields; // fields made from the result
    std::vector<TDataSource*> m_sources;
    std::vector<ColumnInfo> m_columns;
    RowStore m_rows; // data values by column, then lookup and calculated values
    std::vector<bool> m_calculated; // per row: its lookup and calculated values are computed
    RowValues m_edit; // the row in hand while editing or inserting
    RowValues m_original; // the current row as read, while editing
    // The stored row that a conflict box showed and the user went back from: what the row shows
    // when its edit is cancelled (a later save is still checked against m_original).
    RowValues m_storedSeen;
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
    bool m_modified = false;
    bool m_storedRowMovedOn = false;
    unsigned m_openGeneration = 0;
    RowValues* m_calcBuffer = nullptr;
    QHash<QString, QHash<qint64, int>> m_indexes; // field name -> key -> first row
    SaveHistory m_saveHistory;
};
