/*
 * Shows in a status bar which database a connection has open and how others' changes become
 * visible. show() reads the connection once and hands plain values to the static text(), so the
 * line changes only when show() is called again.
 */
#include "DatabaseStatusLine.h"

#include "TADOConnection.h"

#include <QLabel>

DatabaseStatusLine::DatabaseStatusLine(QWidget* parent)
    : QStatusBar(parent), m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("databaseStatusLine"));
    setSizeGripEnabled(false);
    m_label->setObjectName(QStringLiteral("databaseStatusText"));
    // The stretch of 1 lets the label take the free width of the bar.
    addWidget(m_label, 1);
}

void DatabaseStatusLine::show(const TADOConnection& connection)
{
    m_label->setText(text(connection.location(), connection.followsOthersChanges()));
}

QString DatabaseStatusLine::text(const QString& location, bool followsOthers)
{
    if (location.isEmpty())
        return QStringLiteral("База данных не открыта");
    // Joined with "+" and not through arg(), so a "%1" in a folder's name stays as it is.
    return location
           + (followsOthers
                  ? QStringLiteral(" · изменения других копий видны сразу")
                  : QStringLiteral(" · изменения других копий видны после «Обновить» (F5)"));
}
