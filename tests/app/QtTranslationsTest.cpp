// Qt's own texts follow the user's language where the system has Qt's translations (Debian's
// qt6-translations-l10n, which the build installs), while the program's own box texts stay.

#include "QtTranslations.h"
#include "Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>
#include <memory>

namespace {

struct MenuCase {
    const char* locale;
    bool translated;
    const char* copy; // the editor's context menu item that copies
    const char* selectAll;
};

void PrintTo(const MenuCase& param, std::ostream* out)
{
    *out << param.locale;
}

enum class Item { Undo, Redo, Cut, Copy, Paste, Delete, SelectAll };

// The label of an item of the line editor's context menu, without its shortcut.
std::string itemText(const QMenu& menu, Item item)
{
    QList<QAction*> items = menu.actions();
    items.removeIf([](const QAction* action) { return action->isSeparator(); });
    const auto index = static_cast<qsizetype>(item);
    if (index >= items.size())
        return "(the menu has " + std::to_string(items.size()) + " items)";
    return items[index]->text().section(QLatin1Char('\t'), 0, 0).toStdString();
}

class EditorMenuTest : public ::testing::TestWithParam<MenuCase> {};

TEST_P(EditorMenuTest, SpeaksTheLanguageOfTheLocale)
{
    const auto translations =
        installQtTranslations(QLocale(QString::fromLatin1(GetParam().locale)));
    EXPECT_EQ(translations != nullptr, GetParam().translated);
    QLineEdit edit;
    edit.setText(QStringLiteral("Иванов"));
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    EXPECT_EQ(itemText(*menu, Item::Copy), GetParam().copy);
    EXPECT_EQ(itemText(*menu, Item::SelectAll), GetParam().selectAll);
}

INSTANTIATE_TEST_SUITE_P(Locales, EditorMenuTest,
                         ::testing::Values(MenuCase{"ru_RU", true, "&Копировать", "Выделить всё"},
                                           // No translation of Qt into English: Qt's own texts.
                                           MenuCase{"en_US", false, "&Copy", "Select All"}),
                         [](const auto& info) { return std::string(info.param.locale); });

TEST(EditorMenu, EnglishAgainOnceTheTranslationIsGone)
{
    installQtTranslations(QLocale(QStringLiteral("ru_RU")));
    QLineEdit edit;
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    EXPECT_EQ(itemText(*menu, Item::Copy), "&Copy");
}

TEST(ProgramBoxes, KeepTheirOwnButtonTextsUnderRussianTranslations)
{
    const auto translations = installQtTranslations(QLocale(QStringLiteral("ru_RU")));
    ASSERT_NE(translations, nullptr);
    QtDialogs dialogs;
    QStringList seen;
    QObject pollers; // a box that never came up leaves no poll behind
    // Reads the button texts of the box that comes up next, while it is up, and answers it.
    const auto readButtons = [&seen, &pollers] {
        auto* poll = new QTimer(&pollers);
        QObject::connect(poll, &QTimer::timeout, [poll, &seen] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll->deleteLater();
            QStringList texts;
            for (QAbstractButton* button : box->buttons())
                texts << button->text();
            texts.sort();
            seen << texts.join(QLatin1Char('|'));
            box->defaultButton()->click();
        });
        poll->start(10);
    };
    readButtons();
    dialogs.error(QStringLiteral("Tarvelo"), QStringLiteral("Ошибка."));
    readButtons();
    dialogs.confirm(QStringLiteral("Confirm"), QStringLiteral("Delete record?"));
    readButtons();
    dialogs.fatal(QStringLiteral("Application Error"), QStringLiteral("Exception E.\n"));
    EXPECT_EQ(seen, QStringList({"OK", "Cancel|OK", "OK"}));
}

} // namespace
