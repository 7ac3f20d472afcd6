#pragma once
// The rows a dataset saved since it was made, newest last, so that each save can be undone in
// turn: for a changed row the values it had before, for a new row that it was new. The dataset
// records every successful post; a deleted row's saves are forgotten, since a delete is final.

#include "ResultSet.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

class TField;

// One field of a saved row: its value before the save and the value the save stored.
struct SavedValue {
    QString fieldName;
    QVariant before;
    QVariant after;
};

struct SavedRow {
    quint64 sequence = 0; // orders the saves of every dataset of the program
    QString keyField; // the field holding the row's key, and the key
    QVariant key;
    bool inserted = false;
    // For a changed row the fields the save changed; for a new row every field of its own table.
    std::vector<SavedValue> values;
};

class SaveHistory {
public:
    // Records a post: `before` is the row as read (empty for a new row), `after` as stored.
    // A result without a key field records nothing; nor does a post while paused.
    void record(const std::vector<ColumnInfo>& columns, const std::vector<TField*>& fields,
                const RowValues& before, const RowValues& after, bool inserted);
    // Forgets every save of the row that `row` (values by column) holds: it was deleted.
    void forgetRow(const std::vector<ColumnInfo>& columns, const RowValues& row);

    bool isEmpty() const { return m_saves.empty(); }
    // The newest save; the history must not be empty.
    const SavedRow& last() const { return m_saves.back(); }
    SavedRow takeLast();
    // Puts back a save taken whose undoing failed for a reason that may pass.
    void putBack(SavedRow save);

    // Posts made while a Pause lives are not recorded: undoing a save is no new save to undo.
    class Pause {
    public:
        explicit Pause(SaveHistory& history) : m_history(history) { ++m_history.m_paused; }
        ~Pause() { --m_history.m_paused; }
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        SaveHistory& m_history;
    };

    // Runs after every change of the history (one listener, e.g. a window's undo menu item).
    std::function<void()> OnChange;

private:
    void changed();

    std::vector<SavedRow> m_saves;
    int m_paused = 0;
};
