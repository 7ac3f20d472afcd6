/*
 * Turns a save or delete conflict into a question for the user and the user's choice into a
 * ConflictAnswer. resolve() gathers the button captions from answers() and the message from
 * text(), shows both through Dialogs and maps the chosen index back through the same list. The
 * message has four forms, by action and by whether the stored row still exists; nothing is written
 * here, only the decision is returned.
 */
#include "ConflictBox.h"

#include "Dialogs.h"
#include "ErrorDisplay.h"

namespace {

// These captions are also the identity of an answer: text() quotes them and resolve() compares
// against them, so they must stay distinct.
const QString kGoBack = QStringLiteral("Вернуться");
const QString kTakeStored = QStringLiteral("Взять сохранённое");
const QString kWriteMine = QStringLiteral("Записать моё");

QString quotedValue(const QString& value)
{
    return value.isEmpty() ? QStringLiteral("(пусто)") : QStringLiteral("«%1»").arg(value);
}

// One line a field: the user's value beside the stored one, or the user's alone.
QString fieldLines(const SaveConflict& conflict, const QString& mineWord)
{
    QStringList lines;
    for (const SaveConflict::Field& field : conflict.fields) {
        // The multi-argument arg() substitutes in one pass, so a value that itself contains "%4"
        // appears as typed; chained arg() calls would replace it.
        if (conflict.storedRowExists)
            lines << QStringLiteral("%1: %2 %3, сохранено %4")
                         .arg(field.title, mineWord, quotedValue(field.mine),
                              quotedValue(field.stored));
        else
            lines
                << QStringLiteral("%1: %2 %3").arg(field.title, mineWord, quotedValue(field.mine));
    }
    // Reached when the conflict lists no fields; the message then still has a sentence in place of
    // the list.
    if (lines.isEmpty())
        return QStringLiteral("Показанные значения совпадают с сохранёнными.");
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString ConflictBox::text(const SaveConflict& conflict)
{
    using Action = SaveConflict::Action;
    // Only this form explains kWriteMine, so canWriteMine(), which decides whether answers()
    // offers it, has to agree with this condition.
    if (conflict.action == Action::save && conflict.storedRowExists)
        return QStringLiteral("Строку изменил другой пользователь после того, как она была "
                              "прочитана.\n\n%1\n\n«%2» — продолжить изменение, ничего не "
                              "записывая; «%3» — отказаться от введённого и показать сохранённую "
                              "строку; «%4» — записать введённое поверх сохранённой строки.")
            .arg(fieldLines(conflict, QStringLiteral("введено")), kGoBack, kTakeStored, kWriteMine);
    if (conflict.action == Action::save)
        return QStringLiteral("Строку удалил другой пользователь после того, как она была "
                              "прочитана.\n\n%1\n\n«%2» — продолжить изменение (введённое можно "
                              "перенести в новую строку); «%3» — убрать строку из списка. Записать "
                              "удалённую строку снова нельзя: её ключ назначает база данных при "
                              "первом сохранении.")
            .arg(fieldLines(conflict, QStringLiteral("введено")), kGoBack, kTakeStored);
    if (conflict.storedRowExists)
        return QStringLiteral("Строку, которую вы удаляете, изменил другой пользователь после "
                              "того, как она была прочитана.\n\n%1\n\n«%2» — оставить строку, как "
                              "она показана; «%3» — не удалять и показать сохранённую строку "
                              "(удалить её можно будет снова).")
            .arg(fieldLines(conflict, QStringLiteral("показано")), kGoBack, kTakeStored);
    return QStringLiteral("Строку, которую вы удаляете, уже удалил другой пользователь.\n\n«%1» — "
                          "оставить строку в списке; «%2» — убрать её из списка.")
        .arg(kGoBack, kTakeStored);
}

QStringList ConflictBox::answers(const SaveConflict& conflict)
{
    QStringList answers = {kGoBack, kTakeStored};
    if (conflict.canWriteMine())
        answers << kWriteMine;
    return answers;
}

ConflictAnswer ConflictBox::resolve(const SaveConflict& conflict)
{
    const QStringList offered = answers(conflict);
    const int chosen = Dialogs::current().choose(ErrorDisplay::title(), text(conflict), offered);
    // An index outside the list falls back to kGoBack, the answer that changes nothing. With three
    // answers, index 2 gives kWriteMine; with two, it gives kGoBack.
    const QString answer = offered.value(chosen, kGoBack);
    if (answer == kTakeStored)
        return ConflictAnswer::takeStored;
    if (answer == kWriteMine)
        return ConflictAnswer::writeMine;
    return ConflictAnswer::goBack;
}

void installConflictBox()
{
    // The resolver is installed by address, so the box is static: it outlives this call, and a
    // repeated call installs the same object.
    static ConflictBox box;
    ConflictResolver::install(&box);
}
