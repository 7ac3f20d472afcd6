#pragma once
// The program's windows as its start-up makes them, for a probe that runs in a process of its
// own: in the running TApplication, Form1, DataModule2 and Form3 in that order, on the database
// that `folder`'s tarvelo.conf names (its db.mdb without one). `show` shows Form1 (offscreen) and
// handles its events until it has been painted with its rows; a probe that times the showing
// shows Form1 itself. The forms belong to the application; while this object lives, Form1,
// DataModule2 and Form3 point at them.

#include <QString>

class ProgramWindows {
public:
    explicit ProgramWindows(const QString& folder);
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    void show();

    // Handles the window's events for a while, so that what a change left for later (a paint, a
    // header's delayed layout) is done.
    static void settle();
};
