#pragma once
// A save or a delete that met a row another user changed or deleted since it was read, and the
// user's answer to it. Data code knows no widgets: the dataset describes the conflict and asks the
// resolver that the application installs (as it installs the error sink). Everything here runs on
// the GUI thread.

#include <QString>
#include <vector>

struct SaveConflict {
    enum class Action { save, remove };
    // One field whose value differs between the two sides, named as the grid titles it.
    struct Field {
        QString title;
        QString mine; // what the user typed (a save) or sees (a delete)
        QString stored; // empty when the row no longer exists
    };

    Action action = Action::save;
    bool storedRowExists = true;
    std::vector<Field> fields;

    // Whether the typed values can be written over the stored row: only a save of a row that
    // still exists. A deleted row is never written again: its key was the engine's to give.
    bool canWriteMine() const { return action == Action::save && storedRowExists; }
};

enum class ConflictAnswer {
    goBack, // keep the row as it is in hand, nothing written
    takeStored, // drop the typed values for the stored row, or drop a row that is gone
    writeMine // write the typed values over the row as it is stored now
};

class ConflictResolver {
public:
    virtual ~ConflictResolver() = default;
    virtual ConflictAnswer resolve(const SaveConflict& conflict) = 0;

    // The resolver in use from now on; not owned. nullptr leaves none: a conflict is then raised
    // as the engine's error, the row kept in hand.
    static void install(ConflictResolver* resolver);
    static ConflictResolver* installed();

    // While it lives no resolver is asked: a write that is not the user's typing (an undo) meets
    // a conflict as the engine's error.
    class Suspended {
    public:
        Suspended();
        ~Suspended();
        Suspended(const Suspended&) = delete;
        Suspended& operator=(const Suspended&) = delete;

    private:
        ConflictResolver* m_resolver;
    };
};
