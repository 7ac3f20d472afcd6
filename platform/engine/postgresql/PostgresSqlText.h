#pragma once
// A statement written for the embedded engine, made ready for PostgreSQL: named (":name") and
// positional ("?") parameters become "$1", "$2", ...; LIKE folds both sides as the embedded
// engine's LIKE does (simple Unicode case folding) and has no escape character unless the
// statement names one, whatever locale the server was set up with; COLLATE RUSSIAN is the
// server's ICU collation "ru-x-icu"; empty values sort as on the embedded engine. String
// literals, quoted names and comments are left as they are.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct PostgresSqlText {
    QString text;
    QByteArray utf8; // the text as it is sent
    // The parameter that each "$n" stands for, n - 1 as index: its name with the leading ":",
    // or an empty name for a "?".
    QStringList parameters;

    static PostgresSqlText translate(const QString& sql);
};
