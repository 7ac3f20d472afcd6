#pragma once
// Makes a folder the process's working directory for one scope, as the program finds its
// database file there, and restores the previous one afterwards.

#include <QDir>
#include <QString>

class CurrentDir {
public:
    explicit CurrentDir(const QString& folder) : m_previous(QDir::currentPath())
    {
        QDir::setCurrent(folder);
    }
    ~CurrentDir() { QDir::setCurrent(m_previous); }
    CurrentDir(const CurrentDir&) = delete;
    CurrentDir& operator=(const CurrentDir&) = delete;

private:
    QString m_previous;
};
