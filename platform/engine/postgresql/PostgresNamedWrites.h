#pragma once
// The writes that one session sends with their commit, each parsed once under a name of its own
// and sent by that name later: the server then neither parses nor plans it again. A write is
// kept by its text and its parameters' types, as it is sent: asking for its transaction's number
// too (PostgresWriteWithId). The names live as long as the session; a new session starts with
// none.

#include <QByteArray>
#include <QHash>

class PostgresNamedWrites {
public:
    struct Write {
        QByteArray text; // as sent; empty when the statement is not a single write
        QByteArray name; // empty when it goes unnamed (too many writes kept)
        bool parsed; // the session has it under that name already
    };

    // How to send `text` with the given types.
    Write of(const QByteArray& text, int count, const unsigned* types);
    // The server parsed the write under its name.
    void parsed(const QByteArray& text, int count, const unsigned* types);
    // The write's name no longer serves (the server dropped it, or its result's columns changed
    // under it): the next send parses it again under a new name.
    void forget(const QByteArray& text, int count, const unsigned* types);
    // A new session: nothing is parsed there.
    void clear();

private:
    static QByteArray keyOf(const QByteArray& text, int count, const unsigned* types);

    // The program sends a few writes again and again; beyond this many, a write goes unnamed.
    static constexpr qsizetype kKept = 256;
    QHash<QByteArray, Write> m_writes;
    unsigned m_named = 0;
};
