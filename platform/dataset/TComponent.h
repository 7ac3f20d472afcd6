#pragma once
// A named part of a form or data module, made from its stored settings and then "loaded".

#include <QString>

class TComponent {
public:
    virtual ~TComponent() = default;
    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    // Completes loading once every component of the owner exists and references are resolved
    // (a connection stored as connected connects, a query stored as active opens). May throw.
    virtual void loaded() {}

private:
    QString m_name;
};
