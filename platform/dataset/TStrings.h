#pragma once
// A list of text lines that reports every change (a query's SQL).

#include <QString>
#include <QStringList>
#include <functional>

class TStrings {
public:
    void clear();
    void add(const QString& line);
    void setText(const QStringList& lines);
    int count() const { return static_cast<int>(m_lines.size()); }
    const QString& operator[](int index) const { return m_lines[index]; }
    const QStringList& lines() const { return m_lines; }
    // The lines, each followed by CR LF.
    QString text() const;
    std::function<void()> OnChange;

private:
    void changed();
    QStringList m_lines;
};
