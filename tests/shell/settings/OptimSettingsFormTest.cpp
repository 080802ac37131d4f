// The optimiser settings dialog's form: Set All and Clear All touch exactly the fifteen pass
// boxes, OK copies every box back and makes the level the custom one, and the scope is shown by
// its radio (the hidden ones for the scopes no level sets).
#include "shell/settings/OptimSettingsForm.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace qor;

// The ids are listed by hand, gaps included, so that a box given the wrong pass flag in the form's
// own table is noticed.
const std::set<uint32_t> PassBoxes{1328, 1329, 1330, 1332, 1333, 1334, 1335, 1336,
                                   1337, 1356, 1357, 1358, 1359, 1360, 1361};
const std::set<uint32_t> OtherBoxes{1339, 1340, 1342};

TEST(OptimSettingsForm, SetAllAndClearAllTouchOnlyThePassBoxes) {
    OptimOptions options;
    // The three other options start with mixed values: on, off, on. A Clear All that reached them
    // would show in the first and third, a Set All in the second.
    options.generateReport = 1;
    options.byContent = 0;
    options.showOriginalCode = 1;
    OptimSettingsForm form(options);
    std::set<uint32_t> ids;
    for (const OptimSettingsForm::Box& box : OptimSettingsForm::Boxes()) {
        ids.insert(box.id);
        EXPECT_EQ(box.pass, PassBoxes.contains(box.id)) << box.id;
    }
    // A set drops repeated ids, so this also finds an id used twice: 15 + 3 = 18 distinct boxes
    // are expected.
    EXPECT_EQ(ids.size(), PassBoxes.size() + OtherBoxes.size());

    form.ClearAll();
    for (uint32_t id : PassBoxes)
        EXPECT_FALSE(form.Checked(id)) << id;
    EXPECT_TRUE(form.Checked(1339));
    EXPECT_FALSE(form.Checked(1340));
    EXPECT_TRUE(form.Checked(1342));
    // The scope keeps its starting value; the two buttons work on boxes alone.
    EXPECT_EQ(form.Scope(), 1);
    form.SetAll();
    for (uint32_t id : PassBoxes)
        EXPECT_TRUE(form.Checked(id)) << id;
    EXPECT_FALSE(form.Checked(1340));
}

TEST(OptimSettingsForm, OkCopiesTheBoxesAndMakesTheLevelCustom) {
    OptimOptions options;
    // Both fields start at values the confirm has to change, since it switches the optimiser on
    // and sets the custom level whatever they were.
    options.enabled = 0;
    options.level = 0;
    OptimSettingsForm form(options);
    form.ClearAll();
    // After Clear All, one pass box and one other box are set again; they show up below as xpush
    // and byContent.
    form.SetChecked(1334, true);
    form.SetChecked(1340, true);
    form.SetScope(0);
    form.Confirm(options);
    OptimOptions expected;
    // Clears fourteen of the fifteen passes through member pointers. The fifteenth, xpush, belongs
    // to the box set again above. A new pass box needs its field added here, or the comparison
    // fails.
    for (int32_t OptimOptions::*member :
         {&OptimOptions::patternMatch, &OptimOptions::lxsStxs, &OptimOptions::liCmpCpi,
          &OptimOptions::scrambleRegisters, &OptimOptions::ifSwitchMove, &OptimOptions::cleanup1,
          &OptimOptions::registerFollow1, &OptimOptions::liLxStx, &OptimOptions::registerFollow2,
          &OptimOptions::pushPopRemoval, &OptimOptions::lwRemoval, &OptimOptions::cleanup2, &OptimOptions::uselessStxs,
          &OptimOptions::unreachableCode})
        expected.*member = 0;
    expected.xpush = 1;
    expected.byContent = 1;
    expected.scope = 0;
    expected.level = CustomOptimLevel;
    expected.enabled = 1;
    // Comparing the whole struct also proves that the options not named here keep their defaults.
    EXPECT_EQ(options, expected);
}

TEST(OptimSettingsForm, ScopesShowTheirRadioAndUnknownOnesSurvive) {
    OptimOptions options;
    const struct {
        int32_t scope;
        // Radio 0 means that none is marked, as for the scopes 4 and -1.
        uint32_t radio;
    } cases[] = {{0, 1343}, {1, 1344}, {2, 1345}, {3, 1001}, {4, 0}, {-1, 0}};
    for (const auto& c : cases) {
        options.scope = c.scope;
        OptimSettingsForm form(options);
        EXPECT_EQ(form.ScopeRadio(), c.radio) << c.scope;
        // The confirm works on a copy and must return the scope it was given, even where no radio
        // could show it.
        OptimOptions confirmed = options;
        form.Confirm(confirmed);
        EXPECT_EQ(confirmed.scope, c.scope);
    }
}

} // namespace
