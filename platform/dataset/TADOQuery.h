#pragma once
// A query over the program's database, embedded or on a server: its SQL lines are executed on
// the connection and the whole result is fetched into memory; saves and deletes go to the engine
// one row at a time, and a saved row shows what is stored afterwards.

#include "EngineRowWriter.h"
#include "JoinLinks.h"
#include "TDataSet.h"
#include "TStrings.h"

#include <QHash>
#include <QVariantMap>
#include <optional>

class TADOConnection;

enum class TCursorType { ctUnspecified, ctOpenForwardOnly, ctKeyset, ctDynamic, ctStatic };

class TADOQuery : public TDataSet {
public:
    TADOQuery();
    ~TADOQuery() override;

    TADOConnection* Connection = nullptr;
    TCursorType CursorType = TCursorType::ctStatic;
    // The statement's lines; any change closes the query.
    TStrings SQL;

    // Value for a named parameter of the statement (":name"); kept until changed.
    void setParameter(const QString& name, const QVariant& value);

    // Reads the rows anew, failing at once instead of waiting when another program holds the
    // file; the rows read before then stay.
    void refreshWithoutWaiting();

    // Stored rows that a save of this program changed (`ownSave`: a save of this query). A row
    // of this query's own table, or of a joined table written together with the saving query's
    // row, shows its new values at once. A joined table's row saved as another query's own row
    // keeps showing what was read; its new values count as read when this query writes it.
    void storedRowsChanged(const std::vector<StoredRowChange>& changes, bool ownSave);

protected:
    bool openCursor(HeldResult& result) override;
    void closeCursor() override;
    void writeInsert(const RowValues& original, RowValues& row) override;
    void writeUpdate(const RowValues& original, RowValues& row) override;
    void writeDelete(const RowValues& original) override;
    bool readStoredRow(RowValues& row) override;
    void editDropped() override;
    void dataFieldWritten(const TField* field, RowValues& row, RowValues& original) override;

private:
    // Writes the row in hand: a new row inserted, a read one updated; when an earlier save of
    // it committed though its answer was lost, only what was typed since is written, onto
    // what that save stored.
    void writeRow(const RowValues& original, RowValues& row, bool isNew);
    // Asks what became of a save of the row in hand that was left in doubt; one that committed
    // becomes what the row's next write starts from. Throws Kind::commitInDoubt while the
    // server still cannot tell.
    void settleLostSave();
    // Whether a delete of `row` whose commit's answer was lost is now known to have happened.
    // Throws Kind::commitInDoubt while the server still cannot tell.
    bool deletedEarlier(const RowValues& row, size_t keyColumn);
    // Rows of other queries' tables that refer to `row` through their lookup fields: a row so
    // referred to is not deleted, whatever the file declares.
    std::vector<RowReference> referencesTo(const RowValues& row) const;
    // `original` with the values this program has saved into joined rows since they were read.
    RowValues latestSaved(const ResultTables& tables, RowValues original,
                          const RowValues& current) const;
    // After a save: the row as stored, and the news for the other queries (`earlier`: what a
    // save of the row whose answer was lost changed).
    void afterWrite(EngineRowWriter& writer, RowValues& row,
                    const std::vector<StoredRowChange>& earlier = {});
    // Values of joined rows read anew replace what this program saved into them.
    void forgetSaved(const ResultTables& tables, const RowValues& row);

    // The joins of the statement last opened, read from its text when first needed.
    const std::vector<JoinLink>& links() const;

    QVariantMap m_parameters;
    QString m_openedText;
    mutable std::optional<std::vector<JoinLink>> m_links;
    // What the row writers of the result opened last build alike for each write.
    RowWriterTexts m_writerTexts;
    // table (lower case) → key → column (lower case) → value saved by another query.
    QHash<QString, QHash<QString, QHash<QString, QVariant>>> m_savedJoined;
    // Saves of the row in hand whose commit's answer was lost: the one still in doubt, and the
    // row as the ones known to have committed stored it.
    std::optional<UnsettledWrite> m_inDoubt;
    std::optional<UnsettledWrite> m_storedUnposted;
    // A delete whose commit's answer was lost, in doubt until the server tells.
    std::optional<UnsettledWrite> m_deleteInDoubt;
};
