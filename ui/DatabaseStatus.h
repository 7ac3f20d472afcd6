#pragma once
// The main window's database status, in the menu bar's right corner: which database is open (the
// file's folder, or the server, database and login), whether other copies' changes show by
// themselves or after "Обновить", or since when the server cannot be reached. A coloured mark
// tells the state at a glance, the text is cut to the width it is given, and the whole text is
// the tooltip.

#include <QDateTime>
#include <QWidget>
#include <optional>

class QLabel;
class TADOConnection;

class DatabaseStatus : public QWidget {
    Q_OBJECT
public:
    // `textWidth`: the width the text always takes, so that the menu's items keep their room.
    DatabaseStatus(int textWidth, QWidget* parent);

    using QWidget::show;
    // Says what `connection` has open now.
    void show(const TADOConnection& connection);
    // Says that `location` (empty: none open) is open, whether others' changes show by
    // themselves, and, when set, since when the server cannot be reached.
    void show(const QString& location, bool followsOthers, std::optional<QDateTime> cutOffSince);
    // The whole text for that state.
    static QString text(const QString& location, bool followsOthers,
                        std::optional<QDateTime> cutOffSince);

private:
    QLabel* m_mark;
    QLabel* m_text;
    int m_textWidth;
};
