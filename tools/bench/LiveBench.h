#pragma once
// The live lines: how soon and at what cost a change committed by another connection reaches the
// real main window (see LiveProbe.h), at sizes M and L, on a file and on a server:
//   feed       median time from the commit to the load grid painted with the new row, against a
//              raw follower of the same change (RawFollower); feed-worst the worst of both
//   idle       the program's CPU over a quiet period with its feeds on, against feeds off, both
//              windows open at the same time
//   burst      the longest stall of the GUI thread while another connection commits 1,000
//              changes in 10 s (the window then checked against the stored rows), against the
//              same burst with the feeds off
//   fanout     (server) feed again with 50 raw listeners re-reading as copies of the program
//              would; fanout-worst its worst; fanout-cpu the server's CPU per change with those
//              listeners against none
// Options: --live-only (these lines alone), --idle-seconds N (the idle period, 60 by default).

#include "BenchDatabase.h"

#include <QStringList>

struct LiveOptions {
    bool only = false;
    int idleSeconds = 60;

    static LiveOptions read(const QStringList& arguments);
};

// Prints the live lines of `size` for the database in `folder` (a server when its tarvelo.conf
// names one). Throws when a probe fails or a row does not reach the screen.
void measureLive(const BenchSize& size, const QString& folder, bool server,
                 const LiveOptions& options);
