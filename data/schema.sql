-- The teaching-load database: teachers, disciplines and the load rows that join them.
-- Every key is assigned by the engine; every other column may be empty.

CREATE TABLE Преподаватель (
    Код INTEGER PRIMARY KEY AUTOINCREMENT,
    ФИО VARCHAR(255)
);

CREATE TABLE Дисциплина (
    Код INTEGER PRIMARY KEY AUTOINCREMENT,
    Дисциплина VARCHAR(255),
    Часы INTEGER
);

CREATE TABLE Тарвело (
    Код INTEGER PRIMARY KEY AUTOINCREMENT,
    Год INTEGER,
    Семестр INTEGER,
    Дисциплина INTEGER REFERENCES Дисциплина(Код) ON DELETE RESTRICT,
    Преподаватель INTEGER REFERENCES Преподаватель(Код) ON DELETE RESTRICT,
    Проведено INTEGER
);

-- The load list is read one teacher at a time.
CREATE INDEX Тарвело_Преподаватель ON Тарвело(Преподаватель);
-- Deleting a discipline checks its load rows without reading the whole table.
CREATE INDEX Тарвело_Дисциплина ON Тарвело(Дисциплина);
-- The totals: every column they read, grouped by discipline and teacher, so the sums come from
-- the index alone, without a sort; the year filter is read from it too. Led by the discipline,
-- so that a teacher's load rows are still found through Тарвело_Преподаватель, in their order.
CREATE INDEX IF NOT EXISTS Тарвело_Сводка
    ON Тарвело(Дисциплина, Преподаватель, Год, Семестр, Проведено);
-- The years that the load rows carry, one look each.
CREATE INDEX IF NOT EXISTS Тарвело_Год ON Тарвело(Год);
