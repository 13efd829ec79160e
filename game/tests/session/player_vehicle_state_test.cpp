/*
 * Applies equipment records to a vehicle's own tech systems and to those of its car model, then
 * reads back the level each system ended on. Most tests start from fresh systems at level 0 and
 * compare all levels as one digit string, so a change to the wrong system shows as well as a
 * missing one.
 */
#include "game/session/player_vehicle_state.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/warning_log.h"
#include "testkit/temp_dir.h"

namespace {

// Systems with three levels each, all at level 0.
struct Systems {
    TechSystem own[kVehicleOwnTechSystems];
    TechSystem car[MAX_CARV_TECHSYS];
    Systems() {
        // In this list both arrays decay to pointers and lose their lengths, so the count is
        // chosen by comparing addresses.
        for (TechSystem* set : {own, car}) {
            const int count = set == own ? kVehicleOwnTechSystems : MAX_CARV_TECHSYS;
            for (int s = 0; s < count; ++s) {
                set[s].init();
                for (int level = 0; level < TechSystem::kLevels; ++level)
                    set[s].setLevel(level, 0.0f, 1.0f + level, 100.0f);
            }
        }
    }
};

Equipment recordWith(int entry, int level) {
    Equipment record{};
    record[static_cast<size_t>(entry)].level = level;
    return record;
}

// The levels of all systems as "V0..V7 C0..C6" digits.
std::string levels(const Systems& s) {
    // One character per system holds only for levels 0 to 9, enough for the three levels used
    // here.
    std::string out;
    for (const TechSystem& t : s.own) out += static_cast<char>('0' + t.level);
    out += ' ';
    for (const TechSystem& t : s.car) out += static_cast<char>('0' + t.level);
    return out;
}

TEST(PlayerVehicleState, EachEntryReachesItsOneSystem) {
    struct Case {
        int entry;
        const char* expected;  // V0..V7 C0..C6
    };
    // Entry 2, for example, sets the sixth digit of the first group, V5. Entries 8, 10 and 14
    // change nothing, and entry 9 has its own test below.
    const Case cases[] = {
        {0, "00000000 1000000"},  {1, "00000000 0000010"},  {2, "00000100 0000000"},
        {3, "01000000 0000000"},  {4, "00000000 0001000"},  {5, "00000000 0000001"},
        {6, "10000000 0000000"},  {7, "00100000 0000000"},  {8, "00000000 0000000"},
        {10, "00000000 0000000"}, {11, "00010000 0000000"}, {12, "00001000 0000000"},
        {13, "00000000 0100000"}, {14, "00000000 0000000"}, {15, "00000010 0000000"},
    };
    for (const Case& c : cases) {
        // Fresh systems for each row, so that a level set by an earlier entry cannot show up in
        // this one.
        Systems s;
        applyTruckRecord(recordWith(c.entry, 1), s.own, s.car);
        EXPECT_EQ(levels(s), c.expected) << "entry " << c.entry;
    }
}

TEST(PlayerVehicleState, EntryNineChoosesTheTyreVariant) {
    struct Case {
        int level, expected;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 0}, Case{-1, 0}}) {
        Systems s;
        // Starting from level 1 shows that 3 and -1 really write 0 and do not leave the tyres as
        // they were. Unlike the other entries, an out-of-range value here does not go to the
        // nearest level: 3 gives 0, not 2.
        s.car[TS_TYRES].set_upgrade(1);
        applyTruckRecord(recordWith(kEquipmentVariantEntry, c.level), s.own, s.car);
        EXPECT_EQ(s.car[TS_TYRES].level, c.expected) << "entry 9 = " << c.level;
    }
}

TEST(PlayerVehicleState, SystemsOutsideTheTableKeepTheirLevels) {
    Systems s;
    // V7 and the brake reserve are reached by no entry and keep 2 and 1; V0, reached by entry 6,
    // is the contrast and falls from 2 to 0.
    s.own[7].set_upgrade(2);
    s.car[TS_BRAKE_RESERVE].set_upgrade(1);
    s.own[0].set_upgrade(2);
    applyTruckRecord(Equipment{}, s.own, s.car);
    // The empty record takes every listed system back to level 0.
    EXPECT_EQ(levels(s), "00000002 0000100");
}

TEST(PlayerVehicleState, ALevelTheSystemLacksTakesTheNearestWithAWarning) {
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    setWarningLogName("warn.log");
    Systems s;
    // Initialised again to drop the three levels from the constructor, so that level 1 becomes the
    // highest and a request for 7 ends there.
    s.own[0].init();
    s.own[0].setLevel(0, 0.0f, 1.0f, 10.0f);
    s.own[0].setLevel(1, 0.0f, 2.0f, 10.0f);
    Equipment record = recordWith(6, 7);  // V0 has levels 0 and 1
    // Below the lowest level, so it ends at 0.
    record[3].level = -4;                 // V1
    applyTruckRecord(record, s.own, s.car);
    EXPECT_EQ(s.own[0].level, 1);
    EXPECT_EQ(s.own[1].level, 0);
    const std::string log = dir.read("warn.log");
    EXPECT_NE(log.find("truck record level the system does not have"), std::string::npos);
}

TEST(PlayerVehicleState, AModelWithoutSystemsSetsOnlyTheVehicles) {
    Systems s;
    Equipment record{};
    for (EquipmentEntry& e : record) e.level = 1;
    // With no car systems passed, entries that would reach them must be skipped, entry 9 included.
    // V7 stays 0 although each entry asks for level 1.
    applyTruckRecord(record, s.own, nullptr);
    EXPECT_EQ(levels(s), "11111110 0000000");
}

}  // namespace
