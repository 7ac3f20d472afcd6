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
    // Liberation Sans has Arial's metrics, whose digits are as wide as Tahoma's, so the stored
    // positions and the default column widths still fit where Tahoma is missing.
    QFont font;
    const QStringList installed = QFontDatabase::families();
    const QStringList preferred = {QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans")};
    const auto found = std::find_if(preferred.begin(), preferred.end(), [&](const QString& family) {
        return installed.contains(family);
    });
    if (found != preferred.end()) {
        font.setFamily(*found);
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
