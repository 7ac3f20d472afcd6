#pragma once
// Makes a database of a given size for the benchmark: teachers, disciplines and load rows spread
// evenly over the teachers, all in one transaction; moves it onto a server.

#include <QString>

struct BenchSize {
    QString name;
    int teachers;
    int disciplines;
    int loadRows;
};

void makeBenchDatabase(const QString& path, const BenchSize& size);
// The rows of the file at `path` moved onto the server database `conninfo` names (its three
// tables made anew), and a tarvelo.conf in `folder` that sends the program there.
void moveToServer(const QString& path, const QString& conninfo, const QString& folder);
// Adds one teacher with `loadRows` load rows spread over the file's disciplines; returns its key.
qint64 addHeavyTeacher(const QString& path, int loadRows);
