#pragma once
// The Qt signal through which a connection tells its listeners what other connections changed
// (see Engine::setOthersChangeListener); emitted from the event loop.

#include "OthersChange.h"

#include <QObject>
#include <vector>

class OthersChangesSignal : public QObject {
    Q_OBJECT
signals:
    void changed(const std::vector<OthersChange>& changes);
    // The connection lost its server, has it back, or has shown everything again since
    // (TADOConnection::unseenChangesSince).
    void reachChanged();
};
