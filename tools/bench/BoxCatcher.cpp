/*
 * Stands in for the program's message boxes, storing their texts and answering at once so that a
 * run never waits for a user.
 */
#include "BoxCatcher.h"

BoxCatcher::BoxCatcher() : m_previous(&Dialogs::current())
{
    install(this);
}

BoxCatcher::~BoxCatcher()
{
    // Puts back the handler that was current before, so nested catchers must end in reverse order.
    install(m_previous);
}

void BoxCatcher::error(const QString&, const QString& text)
{
    m_texts << text;
}

bool BoxCatcher::confirm(const QString&, const QString& text)
{
    m_texts << text;
    return true;
}

bool BoxCatcher::ask(const QString&, const QString& text, const QString&, const QString&, Escape)
{
    m_texts << text;
    return true;
}

int BoxCatcher::choose(const QString&, const QString& text, const QStringList&)
{
    m_texts << text;
    return 0;
}

void BoxCatcher::inform(const QString&, const QString& text)
{
    m_texts << text;
}

void BoxCatcher::fatal(const QString&, const QString& text)
{
    m_texts << text;
}
