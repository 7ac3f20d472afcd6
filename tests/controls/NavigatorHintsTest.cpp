// Each navigator button says in Russian what it does when the pointer rests on it.

#include "TDBNavigator.h"

#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Checks the Russian tooltip of seven navigator buttons, one test per button. A case pairs a
// button with its expected hint, and the test compares that with the tooltip of a newly made
// navigator that has no data source.
struct HintCase {
    TNavigateBtn button;
    const char* hint;
};

void PrintTo(const HintCase& param, std::ostream* out)
{
    *out << param.hint;
}

class NavigatorHints : public ::testing::TestWithParam<HintCase> {};

TEST_P(NavigatorHints, EveryButtonSaysWhatItDoes)
{
    TDBNavigator navigator;
    // The hint is a narrow literal holding Cyrillic, so it is decoded as UTF-8 before comparing.
    EXPECT_EQ(navigator.button(GetParam().button)->toolTip(), QString::fromUtf8(GetParam().hint));
}

// Tests are named by index, since the hints contain spaces and Cyrillic, which test names cannot.
INSTANTIATE_TEST_SUITE_P(Buttons, NavigatorHints,
                         ::testing::Values(HintCase{TNavigateBtn::nbFirst, "Первая запись"},
                                           HintCase{TNavigateBtn::nbPrior, "Предыдущая запись"},
                                           HintCase{TNavigateBtn::nbNext, "Следующая запись"},
                                           HintCase{TNavigateBtn::nbLast, "Последняя запись"},
                                           HintCase{TNavigateBtn::nbInsert, "Вставить запись"},
                                           HintCase{TNavigateBtn::nbDelete, "Удалить запись"},
                                           HintCase{TNavigateBtn::nbPost, "Сохранить изменения"}),
                         [](const auto& info) { return "Button" + std::to_string(info.index); });

} // namespace
