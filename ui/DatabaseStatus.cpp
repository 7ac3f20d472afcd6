/*
 * Shows the state of a database connection as a coloured dot and one line of text. Both show()
 * overloads end in the one taking plain values, which builds the sentence with text(), cuts it to
 * the fixed width and colours the two labels. Nothing is watched here: the widget keeps what it
 * was last told until show() is called again. A lost server outranks the other states in both
 * wording and colour.
 */
#include "DatabaseStatus.h"

#include "TADOConnection.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

// The mark's colours: others' changes show by themselves; only after "Обновить"; cut off.
const QColor kLive(0x2e, 0x8b, 0x57);
const QColor kRefreshOnly(0x80, 0x80, 0x80);
const QColor kCutOff(0xcc, 0x00, 0x00);

} // namespace

DatabaseStatus::DatabaseStatus(int textWidth, QWidget* parent)
    : QWidget(parent), m_mark(new QLabel(QStringLiteral("●"), this)), m_text(new QLabel(this)),
      m_textWidth(textWidth)
{
    setObjectName(QStringLiteral("databaseStatus"));
    m_mark->setObjectName(QStringLiteral("databaseStatusMark"));
    m_text->setObjectName(QStringLiteral("databaseStatusText"));
    // Of a fixed size, so that the menu bar lays out its items once, whatever the text.
    m_text->setFixedWidth(textWidth);
    // A hidden widget normally gives up its place in a layout. Keeping it stops the text from
    // moving left when no database is open.
    QSizePolicy markPolicy = m_mark->sizePolicy();
    markPolicy.setRetainSizeWhenHidden(true);
    m_mark->setSizePolicy(markPolicy);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 0, 4, 0);
    row->setSpacing(2);
    row->addWidget(m_mark);
    row->addWidget(m_text);
}

void DatabaseStatus::show(const TADOConnection& connection)
{
    show(connection.location(), connection.followsOthersChanges(), connection.unseenChangesSince());
}

void DatabaseStatus::show(const QString& location, bool followsOthers,
                          std::optional<QDateTime> cutOffSince)
{
    // The tooltip gets the uncut sentence, while the label gets one shortened with "…" to the same
    // width that the constructor fixed.
    const QString whole = text(location, followsOthers, cutOffSince);
    setToolTip(whole);
    m_text->setText(m_text->fontMetrics().elidedText(whole, Qt::ElideRight, m_textWidth));
    // A cut-off shows the mark even when the location is empty, matching text(), which tests the
    // cut-off first.
    const bool open = !location.isEmpty() || cutOffSince;
    m_mark->setVisible(open);
    // Each label draws with the role it takes from the menu bar, so that role is coloured.
    QPalette colours = m_mark->palette();
    colours.setColor(m_mark->foregroundRole(),
                     cutOffSince ? kCutOff : (followsOthers ? kLive : kRefreshOnly));
    m_mark->setPalette(colours);
    // Starts from this widget's palette, not the label's, so that the red of an earlier cut-off is
    // gone once the server is back. The mark needs no such reset, because its colour is set on
    // every call.
    colours = palette();
    if (cutOffSince)
        colours.setColor(m_text->foregroundRole(), kCutOff);
    m_text->setPalette(colours);
}

QString DatabaseStatus::text(const QString& location, bool followsOthers,
                             std::optional<QDateTime> cutOffSince)
{
    // Tested before the location, so a lost server is reported whether or not a location is known.
    // The time is turned into local time and shown without its date, as in "14:05".
    if (cutOffSince)
        return QStringLiteral("нет связи с сервером с %1 — изменения других копий не видны, "
                              "сохранение недоступно")
            .arg(cutOffSince->toLocalTime().toString(QStringLiteral("HH:mm")));
    if (location.isEmpty())
        return QStringLiteral("База данных не открыта");
    return location
           + (followsOthers
                  ? QStringLiteral(" · изменения других копий видны сразу")
                  : QStringLiteral(" · изменения других копий видны после «Обновить» (F5)"));
}
