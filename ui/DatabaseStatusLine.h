#pragma once
// The main window's status line: which database is open (the file's folder, or the server,
// database and login) and whether other copies' changes show by themselves or after
// "Обновить".

#include <QStatusBar>

class QLabel;
class TADOConnection;

class DatabaseStatusLine : public QStatusBar {
    Q_OBJECT
public:
    explicit DatabaseStatusLine(QWidget* parent);

    // Says what `connection` has open now.
    void show(const TADOConnection& connection);
    // The text it shows for `location` (empty: none open).
    static QString text(const QString& location, bool followsOthers);

private:
    QLabel* m_label;
};
