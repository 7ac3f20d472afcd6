#pragma once
// Makes a database of a given size for the benchmark: teachers, disciplines and load rows spread
// evenly over the teachers, all in one transaction.

#include <QString>

struct BenchSize {
    QString name;
    int teachers;
    int disciplines;
    int loadRows;
};

void makeBenchDatabase(const QString& path, const BenchSize& size);
// Adds one teacher with `loadRows` load rows spread over the file's disciplines; returns its key.
qint64 addHeavyTeacher(const QString& path, int loadRows);
