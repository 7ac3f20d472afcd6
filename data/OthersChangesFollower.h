#pragma once
// Keeps the data module's lists following what other copies of the program store: the changes
// the connection tells of mark lists stale, and a short while after the first of a burst the
// stale lists are read anew (TDataModule2::refreshLists). A list left because a row is in hand,
// or because another program is writing the file, is tried again until it is read. While the
// server is out of reach nothing is read; the connection tells when it is back.

#include "OthersChange.h"
#include "Unit2.h"

#include <QObject>
#include <QTimer>

class OthersChangesFollower : public QObject {
    Q_OBJECT
public:
    // A burst of changes within this time is read in one go.
    static constexpr int foldMs = 100;
    // A list left stale is tried again this often.
    static constexpr int retryMs = 300;

    explicit OthersChangesFollower(TDataModule2& module);

private:
    void changed(const std::vector<OthersChange>& changes);
    void refreshStale();

    TDataModule2& m_module;
    StaleLists m_stale;
    QTimer m_timer;
};
