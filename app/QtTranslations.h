#pragma once
// Qt's own texts (the editors' context menus, the standard buttons) in the user's language, from
// the translations that the system's Qt installs (Debian: qt6-translations-l10n).

#include <QLocale>
#include <QTranslator>
#include <memory>

// Loads Qt's translation for `locale` and installs it in the running application; the
// translation is in force while the returned object lives. Null when the system has none for
// that language (English texts stay).
std::unique_ptr<QTranslator> installQtTranslations(const QLocale& locale);
