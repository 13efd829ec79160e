// The vehicle sound set's look-ups and fall-backs.
#include "game/app/vehicle_sound_set.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

std::set<std::string> present;
// Elements of a std::map stay where they are when others are added, so an address handed out
// earlier remains valid for comparison.
std::map<std::string, int> tokens;  // a distinct address per name

void* lookup(const char* name) {
    if (!present.count(name)) return nullptr;
    return &tokens[name];
}

void* token(const char* name) {
    return &tokens[name];
}

// Gives the first match, so for the doubled "pssSound" it never reaches entry 31. A name not in
// the table gives -1, which must not be used as an index.
int indexOf(const char* name) {
    for (int i = 0; i < kVehicleSoundCount; ++i)
        if (std::string(vehicleSoundName(i)) == name) return i;
    return -1;
}

TEST(VehicleSoundSet, EveryNamePresentFillsItsOwnEntry) {
    present.clear();
    for (int i = 0; i < kVehicleSoundCount; ++i) present.insert(vehicleSoundName(i));
    loadVehicleSoundSet(lookup);
    const VehicleSoundSet& set = vehicleSoundSet();
    for (int i = 0; i < kVehicleSoundCount; ++i) {
        // Entry 31 repeats a name but takes another sound, "pss2Sound", so it is checked on its
        // own after the loop.
        if (i == 31) continue;  // the second "pssSound"
        EXPECT_EQ(set.sounds[i], token(vehicleSoundName(i))) << vehicleSoundName(i);
    }
    EXPECT_EQ(set.sounds[31], token("pss2Sound"));
    EXPECT_EQ(set.flagA, 1);
    EXPECT_EQ(set.flagB, 0);
}

TEST(VehicleSoundSet, MissingSoundsTakeTheirFallBacksOrStayEmpty) {
    // Holds the substitutes but none of the sounds they stand in for.
    present = {"extcarSound", "hornSound", "applauseSound", "repairSound", "pss2Sound"};
    loadVehicleSoundSet(lookup);
    // Both tests fill the same set, so a load must also empty entries that an earlier load filled:
    // "explosSound" has to be null here even after the test above.
    const VehicleSoundSet& set = vehicleSoundSet();
    const struct {
        const char* entry;
        const char* takes;
    } cases[] = {{"helicopterSound", "extcarSound"},
                 {"antiradarSound", "hornSound"},
                 {"startglochSound", "applauseSound"},
                 {"kriakSound", "repairSound"}};
    for (const auto& c : cases) EXPECT_EQ(set.sounds[indexOf(c.entry)], token(c.takes)) << c.entry;
    EXPECT_EQ(set.sounds[indexOf("explosSound")], nullptr);
    EXPECT_EQ(set.sounds[31], nullptr);  // no "pssSound": empty even with "pss2Sound"
    EXPECT_EQ(set.sounds[indexOf("hit_bulletSound")], nullptr);
}

}  // namespace
