/*
 * Keeps a year box and a semester box in step with a LoadPeriod and stores the choice in the
 * user's settings. The boxes themselves hold the state: each entry carries its number as item
 * data, and "все" carries none, which chosen() reads as no limit. period(), show() and remember()
 * all rest on "все" being entry 0 and on the years being sorted after it. The boxes are held by
 * reference and must outlive this object.
 */
#include "LoadPeriodChoice.h"

#include "Exception.h"
#include "TStdCtrls.h"

#include <QDate>
#include <QSettings>

namespace {

const QString kAll = QStringLiteral("все");
const QString kYearKey = QStringLiteral("loadPeriod/year");
const QString kSemesterKey = QStringLiteral("loadPeriod/semester");

// The user's own settings of the windows (~/.config/tarvelo/window.conf), apart from the
// database settings of a working folder.
QSettings userSettings()
{
    // QSettings can be neither copied nor moved. Returned as an unnamed temporary, it is built
    // directly in the caller's variable; a named local would not compile.
    return QSettings(QStringLiteral("tarvelo"), QStringLiteral("window"));
}

std::optional<int> chosen(const TComboBox& box)
{
    // The data is also invalid when no entry is selected, so that reads as no limit too.
    const QVariant data = box.currentData();
    return data.isValid() ? std::optional<int>(data.toInt()) : std::nullopt;
}

std::optional<int> storedNumber(const QSettings& settings, const QString& key)
{
    // A missing key and a value that is no number both fail the conversion and count as nothing
    // stored.
    bool isNumber = false;
    const int number = settings.value(key).toInt(&isNumber);
    return isNumber ? std::optional<int>(number) : std::nullopt;
}

} // namespace

LoadPeriodChoice::LoadPeriodChoice(TComboBox& year, TComboBox& semester)
    : m_year(year), m_semester(semester)
{
    m_year.addItem(kAll);
    offerYear(QDate::currentDate().year());
    m_semester.addItem(kAll);
    m_semester.addItem(QStringLiteral("1"), 1);
    m_semester.addItem(QStringLiteral("2"), 2);
}

LoadPeriod LoadPeriodChoice::period() const
{
    return {chosen(m_year), chosen(m_semester)};
}

void LoadPeriodChoice::show(const LoadPeriod& period)
{
    // The year has to be offered first, or findData() below could give -1 and leave the box
    // without a choice.
    if (period.year)
        offerYear(*period.year);
    m_year.setCurrentIndex(period.year ? m_year.findData(*period.year) : 0);
    const int semester = period.semester ? m_semester.findData(*period.semester) : 0;
    // The semester list is fixed, so a number other than 1 or 2 is not found and falls back to
    // "все".
    m_semester.setCurrentIndex(semester < 0 ? 0 : semester);
}

void LoadPeriodChoice::offerYears(const std::vector<int>& years)
{
    for (const int year : years)
        offerYear(year);
}

void LoadPeriodChoice::offerYear(int year)
{
    // The years stay in ascending order after "все".
    int at = 1;
    // Stops at the first year not below the new one. With "все", 2024, 2026 in the box, 2025 stops
    // at position 2 and is inserted before 2026; 2026 stops there too and is found to be present
    // already.
    while (at < m_year.count() && m_year.itemData(at).toInt() < year)
        ++at;
    if (at < m_year.count() && m_year.itemData(at).toInt() == year)
        return;
    m_year.insertItem(at, QString::number(year), year);
}

LoadPeriod LoadPeriodChoice::remembered()
{
    const QSettings settings = userSettings();
    LoadPeriod period{storedNumber(settings, kYearKey), storedNumber(settings, kSemesterKey)};
    // The settings file can be edited by hand: a semester of 3 is dropped here, while the stored
    // year is kept.
    if (period.semester && *period.semester != 1 && *period.semester != 2)
        period.semester.reset();
    return period;
}

void LoadPeriodChoice::remember() const
{
    QSettings settings = userSettings();
    const LoadPeriod chosenPeriod = period();
    const std::pair<const QString&, std::optional<int>> entries[] = {
        {kYearKey, chosenPeriod.year}, {kSemesterKey, chosenPeriod.semester}};
    // A part without a limit removes its key; otherwise the number of an earlier choice would come
    // back at the next start.
    for (const auto& [key, value] : entries) {
        if (value)
            settings.setValue(key, *value);
        else
            settings.remove(key);
    }
    // QSettings may put off writing, so the file is written now to let status() show a failure.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw Exception(QStringLiteral("Выбранный период не запомнен до следующего запуска: "
                                       "файл %1 не записан")
                            .arg(settings.fileName()));
}
