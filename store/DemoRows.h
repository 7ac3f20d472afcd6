#pragma once
// Demo rows for a new database: teachers with real-looking Russian names, disciplines with their
// hours, and load rows that give the teachers their disciplines. The same rows at any size, so
// that a large database for measuring looks like a small one for trying the program out.

class SqliteEngine;

struct DemoSize {
    int teachers = 12;
    int disciplines = 12;
    int loadRows = 40;
};

// Adds the rows in one transaction to a database made from the schema. The last teacher has no
// load rows and the last discipline no hours (NULL); everything else is filled deterministically.
// Throws EEngineError.
void addDemoRows(SqliteEngine& db, const DemoSize& size);
