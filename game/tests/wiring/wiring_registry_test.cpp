// The wiring registry on small tables of its own: what it names as
// unanswered, and its faults when a table's entries are named twice or
// left out.
#include "game/wiring/wiring_registry.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace wiring_registry_test {

using Strings = std::vector<std::string>;

// All members are pointers that default to null, so each place in the struct is an entry that can
// be missing. The signatures differ on purpose: a check has to work whatever the function type.
struct Steps {
    void (*first)() = nullptr;
    int (*second)(int) = nullptr;
    void (*third)() = nullptr;
};

// Plain settings sit between the pointers, so the struct can't be treated as a run of entries;
// `width` and `networkGame` are values with nothing to install.
struct StepsWithSettings {
    int width = 640;
    void (*draw)() = nullptr;
    bool networkGame = false;
    void (*clear)() = nullptr;
};

// Holds `std::function` members, where a missing answer is an empty object and not a null pointer.
struct Screens {
    std::function<void()> open;
    std::function<bool()> active;
};

Steps installedSteps;
StepsWithSettings installedSettings;
Screens installedScreens;
bool linkInstalled = false;

// Returns the live global by reference, so a registry that was given this getter sees entries
// installed after the table was registered.
const Steps& steps() {
    return installedSteps;
}
const StepsWithSettings& settings() {
    return installedSettings;
}
const Screens& screens() {
    return installedScreens;
}

void nothing() {}
int same(int v) {
    return v;
}

class WiringRegistryTest : public ::testing::Test {
protected:
    // The tables are globals shared by the tests, so an entry installed by one would otherwise
    // hide a gap that the next expects.
    void SetUp() override {
        installedSteps = Steps{};
        installedSettings = StepsWithSettings{};
        installedScreens = Screens{};
        linkInstalled = false;
    }
};

TEST_F(WiringRegistryTest, NamesEachMissingAnswerByTableAndEntryUntilItIsInstalled) {
    WiringRegistry r;
    r.table("Steps", WiringScope::kProgram, steps,
            {WIRED(Steps, first), WIRED(Steps, second), WIRED(Steps, third)});
    r.table("Screens", WiringScope::kProgram, screens, {WIRED(Screens, open), WIRED(Screens, active)});
    r.link("GameLink", WiringScope::kProgram, [] { return linkInstalled; });
    EXPECT_EQ(r.faults(), Strings{});
    // Gaps come in the order of registration, a table's entries as "Table.entry" and a link by its
    // name alone. The parentheses keep the macro from splitting its arguments at the commas inside
    // the braces.
    EXPECT_EQ(r.gaps(WiringScope::kProgram),
              (Strings{"Steps.first", "Steps.second", "Steps.third", "Screens.open", "Screens.active", "GameLink"}));

    installedSteps.first = nothing;
    installedSteps.second = same;
    installedScreens.active = [] { return true; };
    linkInstalled = true;
    EXPECT_EQ(r.gaps(WiringScope::kProgram), (Strings{"Steps.third", "Screens.open"}));
    installedSteps.third = nothing;
    // An empty lambda still makes a non-empty `std::function`, so it counts as an answer.
    installedScreens.open = [] {};
    EXPECT_EQ(r.gaps(WiringScope::kProgram), Strings{});
}

TEST_F(WiringRegistryTest, TheProgramsStartChecksOnlyItsOwnAnswersASessionBoth) {
    WiringRegistry r;
    r.link("ProgramLink", WiringScope::kProgram, [] { return false; });
    r.link("SessionLink", WiringScope::kSession, [] { return false; });
    EXPECT_EQ(r.gaps(WiringScope::kProgram), Strings{"ProgramLink"});
    EXPECT_EQ(r.gaps(WiringScope::kSession), (Strings{"ProgramLink", "SessionLink"}));
}

TEST_F(WiringRegistryTest, AnEntryLeftOutIsNamedByItsPlaceAndTheEntryBeforeIt) {
    struct Case {
        std::vector<WiringRegistry::Entry<Steps>> entries;
        Strings faults;
    };
    // Places count from 1 in the order of declaration. With `first` and `third` named, the gap is
    // place 2 and `first` is the entry before it; where nothing earlier is named, the "after" part
    // is dropped.
    const std::vector<Case> cases = {
        {{WIRED(Steps, first), WIRED(Steps, third)}, {"Steps: entry 2 of 3 is not named (after `first`)"}},
        {{WIRED(Steps, second), WIRED(Steps, third)}, {"Steps: entry 1 of 3 is not named"}},
        {{WIRED(Steps, first), WIRED(Steps, second)}, {"Steps: entry 3 of 3 is not named (after `second`)"}},
        {{WIRED(Steps, third)},
         {"Steps: entry 1 of 3 is not named", "Steps: entry 2 of 3 is not named"}},
    };
    for (const Case& c : cases) {
        WiringRegistry r;
        r.table("Steps", WiringScope::kProgram, steps, c.entries);
        // `front()` needs each case to list at least one fault. The second and fourth cases print
        // the same first line and differ only in the count of faults.
        EXPECT_EQ(r.faults(), c.faults) << c.faults.front();
    }
}

TEST_F(WiringRegistryTest, AnEntryNamedTwiceIsAFaultEvenWhenTheCountIsRight) {
    WiringRegistry twice;
    // Three names for three entries, but `first` twice hides `third`.
    twice.table("Steps", WiringScope::kProgram, steps,
                {WIRED(Steps, first), WIRED(Steps, second), WIRED(Steps, first)});
    EXPECT_EQ(twice.faults(),
              (Strings{"Steps.first is named twice", "Steps: entry 3 of 3 is not named (after `second`)"}));

    WiringRegistry aliased;
    // The third entry pairs the name "third" with the member `second`, so no name repeats and the
    // clash shows only by comparing members.
    aliased.table("Steps", WiringScope::kProgram, steps,
                  {WIRED(Steps, first), WIRED(Steps, second),
                   WiringRegistry::Entry<Steps>("third", &Steps::second)});
    EXPECT_EQ(aliased.faults(), (Strings{"Steps: `second` and `third` name one entry",
                                         "Steps: entry 3 of 3 is not named (after `second`)"}));

    // Differing scopes don't make the two links distinct, and the fault is reported although both
    // answer true.
    WiringRegistry links;
    links.link("GameLink", WiringScope::kProgram, [] { return true; });
    links.link("GameLink", WiringScope::kSession, [] { return true; });
    EXPECT_EQ(links.faults(), Strings{"GameLink is named twice"});
}

TEST_F(WiringRegistryTest, ATableWithSettingsChecksItsNamedEntriesOnly) {
    WiringRegistry r;
    // Naming only the two pointers is no fault here, since the settings between them aren't
    // expected to have names.
    r.entries("Settings", WiringScope::kSession, settings,
              {WIRED(StepsWithSettings, draw), WIRED(StepsWithSettings, clear)});
    EXPECT_EQ(r.faults(), Strings{});
    EXPECT_EQ(r.gaps(WiringScope::kProgram), Strings{});
    EXPECT_EQ(r.gaps(WiringScope::kSession), (Strings{"Settings.draw", "Settings.clear"}));
    installedSettings.clear = nothing;
    EXPECT_EQ(r.gaps(WiringScope::kSession), Strings{"Settings.draw"});

    // As a table of entries alone it would have places no name covers.
    WiringRegistry whole;
    whole.table("Settings", WiringScope::kSession, settings,
                {WIRED(StepsWithSettings, draw), WIRED(StepsWithSettings, clear)});
    // Checks only that some fault is reported, not its wording or how many there are.
    EXPECT_FALSE(whole.faults().empty());
}

}  // namespace wiring_registry_test
