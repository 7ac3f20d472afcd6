#include "TForm.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window) {}

void TForm::setBorderStyle(TFormBorderStyle style)
{
    m_borderStyle = style;
    if (style == TFormBorderStyle::bsDialog) {
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                       | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    } else {
        setWindowFlags(Qt::Window);
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void TForm::setFormFont(int pixelHeight)
{
    const QString tahoma = QStringLiteral("Tahoma");
    QFont font;
    if (QFontDatabase::families().contains(tahoma)) {
        font.setFamily(tahoma);
    } else {
        font.setFamily(QStringLiteral("Sans Serif"));
        font.setStyleHint(QFont::SansSerif);
    }
    font.setPixelSize(pixelHeight);
    setFont(font);
}

bool TForm::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Close && event->isAccepted())
        emit closed();
    return handled;
}

void TForm::showEvent(QShowEvent* event)
{
    // A dialog frame cannot be resized by the user: its size is fixed as it first appears.
    if (m_borderStyle == TFormBorderStyle::bsDialog)
        setFixedSize(size());
    if (!m_positioned && !event->spontaneous()) {
        m_positioned = true;
        if (Position == TPosition::poDesktopCenter)
            centreOnDesktop();
    }
    QWidget::showEvent(event);
}

void TForm::centreOnDesktop()
{
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    const QSize outer = frameGeometry().size();
    move(std::max(desktop.left(), desktop.left() + (desktop.width() - outer.width()) / 2),
         std::max(desktop.top(), desktop.top() + (desktop.height() - outer.height()) / 2));
}
