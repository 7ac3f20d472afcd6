#pragma once
// The error types of the platform: every failure the user may see is one of these.

#include <QString>
#include <exception>

// Base of every error the platform raises. Records the code address that raised it, so that
// the fatal box can name the module and offset of the failing code.
class Exception : public std::exception {
public:
    explicit Exception(QString message);
    const QString& message() const { return m_message; }
    // The kind's name as shown by the fatal box ("EDatabaseError", ...).
    virtual QString className() const { return QStringLiteral("Exception"); }
    const void* raiseAddress() const { return m_raiseAddress; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
    const void* m_raiseAddress;
};

// The silent kind: the error display shows nothing for it.
class EAbort : public Exception {
public:
    EAbort() : Exception(QString()) {}
    QString className() const override { return QStringLiteral("EAbort"); }
};

// A failure of the dataset layer (binding, state, conversion).
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
    QString className() const override { return QStringLiteral("EDatabaseError"); }
};
