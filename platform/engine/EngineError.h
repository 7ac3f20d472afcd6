#pragma once
// A failure reported by a database engine: the text shown to the user, the kind of failure that
// callers act on, and the engine's own code and text for whoever reads a log or a test.

#include "Exception.h"

#include <QString>

class EEngineError : public EDatabaseError {
public:
    enum class Kind {
        busy, // another connection holds what the write needs, past the wait
        conflict, // the stored row no longer holds the values it was read with
        foreignKey, // a reference to a missing row, or a delete of a referenced one
        unique, // a key or unique value that is already stored
        notNull, // an empty value where the column needs one
        tooLong, // a value longer than the column holds
        typeMismatch, // a value that does not fit the column's type
        readOnly, // the database cannot be written
        diskFull, // no room left to write
        ioError, // reading or writing the storage failed
        cannotOpen, // the database cannot be reached or opened
        notADatabase, // the file is not a database of the engine
        damagedFile, // the database's own structure is damaged
        accessDenied, // the user may not do this, or the login was refused
        connectionLost, // the connection to the server broke
        commitInDoubt, // a commit's answer was lost and the server cannot be asked about it
        other,
    };

    EEngineError(QString message, Kind kind, QString nativeCode = QString(),
                 QString nativeText = QString())
        : EDatabaseError(std::move(message)), m_kind(kind), m_nativeCode(std::move(nativeCode)),
          m_nativeText(std::move(nativeText))
    {}
    QString className() const override { return QStringLiteral("EEngineError"); }
    Kind kind() const { return m_kind; }
    // The engine's own code ("787" for SQLite's extended result code, "23503" for a SQLSTATE)
    // and text, as the engine gave them; empty for a failure of the program's own making.
    const QString& nativeCode() const { return m_nativeCode; }
    const QString& nativeText() const { return m_nativeText; }

private:
    Kind m_kind;
    QString m_nativeCode;
    QString m_nativeText;
};
