-- The teaching-load database on a PostgreSQL server: the tables, columns and keys of schema.sql.
-- Every key is an identity column that the server assigns; every other column may be empty.
-- Names compare by code point (COLLATE "C"), as on the embedded engine, whatever locale the
-- server was set up with; the program's statements name the order they list names in.

CREATE TABLE Преподаватель (
    Код INTEGER GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    ФИО VARCHAR(255) COLLATE "C"
);

CREATE TABLE Дисциплина (
    Код INTEGER GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    Дисциплина VARCHAR(255) COLLATE "C",
    Часы INTEGER
);

CREATE TABLE Тарвело (
    Код INTEGER GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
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

-- The people who work with the program log in with roles of their own that are members of
-- tarvelo_users: they read and write the rows and take new keys, and can change nothing else.
-- Roles belong to the whole server, so a second database on it finds the role made already.
DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'tarvelo_users') THEN
        CREATE ROLE tarvelo_users NOLOGIN;
    END IF;
END
$$;
GRANT SELECT, INSERT, UPDATE, DELETE ON Преподаватель, Дисциплина, Тарвело TO tarvelo_users;
GRANT USAGE ON SEQUENCE Преподаватель_Код_seq, Дисциплина_Код_seq, Тарвело_Код_seq TO tarvelo_users;
