#pragma once
// The year and semester choice above the load list: the period the list shows, a new row takes,
// the load sheet prints and the totals window opens on. "все" in both (every year, both
// semesters) is the default. The choice is kept in the user's settings for the next start.

#include "Unit2.h"

#include <vector>

class TComboBox;

class LoadPeriodChoice {
public:
    // Fills the semester box; the year box offers "все" and this year until offerYears().
    LoadPeriodChoice(TComboBox& year, TComboBox& semester);

    LoadPeriod period() const;
    // Shows `period`; a year not offered yet is offered from now on.
    void show(const LoadPeriod& period);
    // Offers `years` (those with load rows) besides "все", this year and the year chosen.
    void offerYears(const std::vector<int>& years);

    // The period kept in the user's settings, or every year and both semesters.
    static LoadPeriod remembered();
    // Throws Exception naming the settings file when it cannot be written.
    void remember() const;

private:
    void offerYear(int year);

    TComboBox& m_year;
    TComboBox& m_semester;
};
