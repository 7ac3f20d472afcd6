/*
 * Turns exceptions into error boxes under one shared title: the exception's type decides the text,
 * and an EAbort ends silently.
 */
#include "ErrorDisplay.h"

#include "Dialogs.h"

namespace {

QString& storedTitle()
{
    static QString title;
    return title;
}

void showText(const QString& message)
{
    Dialogs::current().error(ErrorDisplay::title(), ErrorDisplay::withPeriod(message));
}

} // namespace

namespace ErrorDisplay {

void setTitle(const QString& title)
{
    storedTitle() = title;
}

QString title()
{
    return storedTitle();
}

QString withPeriod(const QString& message)
{
    // Compares character codes: "Done" becomes "Done.", while "Done!" and "Done." stay as they
    // are, since '!' (33) is below '.' (46).
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void show(const Exception& error)
{
    if (dynamic_cast<const EAbort*>(&error))
        return;
    showText(error.message());
}

bool guard(const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (...) {
        showCurrent();
        return false;
    }
}

void showCurrent()
{
    try {
        // Rethrows the exception being handled to sort it by type; outside a catch block this
        // would end the program.
        throw;
    } catch (const Exception& error) {
        show(error);
    } catch (const std::exception& error) {
        showText(QString::fromUtf8(error.what()));
    } catch (...) {
        showText(QStringLiteral("Неизвестная ошибка"));
    }
}

} // namespace ErrorDisplay
