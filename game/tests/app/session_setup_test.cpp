// The session setup record: its bytes, and records a guest must not take.
#include "game/app/session_setup.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The record has a head of 10 bytes, with the stations at byte 4 and the number of names at byte
// 5. The names follow in fields of 20 bytes, the first at 10 and the second at 30.
TEST(SessionSetup, GoldenBytes) {
    SessionSetup setup;
    setup.worldKind = 1;
    setup.traffic = 40;
    setup.weather = 100;
    setup.timeOfDay = 7;
    setup.stations = 2;
    setup.names = {"Host", "A name far longer than fifteen"};
    const auto record = encodeSessionSetup(setup);
    // Starting from zeros makes the comparison cover the unused bytes too: the rest of the head,
    // the ends of the name fields and the tail.
    std::array<uint8_t, kSessionSetupSize> expected{};
    const uint8_t head[] = {1, 40, 100, 7, 2, 2};
    std::memcpy(expected.data(), head, sizeof head);
    std::memcpy(expected.data() + 10, "Host", 4);
    std::memcpy(expected.data() + 30, "A name far long", 15);
    EXPECT_EQ(record, expected);

    SessionSetup back;
    ASSERT_TRUE(decodeSessionSetup(record.data(), record.size(), back));
    EXPECT_EQ(back.worldKind, 1);
    EXPECT_EQ(back.traffic, 40);
    EXPECT_EQ(back.weather, 100);
    EXPECT_EQ(back.timeOfDay, 7);
    EXPECT_EQ(back.stations, 2);
    // The second name comes back cut to 15 characters, as it was stored.
    EXPECT_EQ(back.names, (std::vector<std::string>{"Host", "A name far long"}));
}

TEST(SessionSetup, HostileRecordsAreRefusedWhole) {
    SessionSetup good;
    good.stations = 2;
    good.names = {"one", "two"};
    // Two names need 10 + 2 * 20 = 50 bytes, so the sizes 9 and 49 below are each one byte short.
    const auto base = encodeSessionSetup(good);
    struct Case {
        const char* what;
        size_t size;
        int offset, value;  // one byte changed (offset -1: none)
    } cases[] = {
        {"shorter than its head", 9, -1, 0},        {"shorter than its names", 49, -1, 0},
        {"nine stations", kSessionSetupSize, 4, 9}, {"nine names", kSessionSetupSize, 5, 9},
        {"255 names", kSessionSetupSize, 5, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy of the good record, so its own change alone causes
        // the refusal.
        auto record = base;
        if (c.offset >= 0) record[static_cast<size_t>(c.offset)] = static_cast<uint8_t>(c.value);
        SessionSetup out;
        // A marker value: a decoder that filled in fields before it found the fault would
        // overwrite it.
        out.traffic = 77;
        std::string reason;
        EXPECT_FALSE(decodeSessionSetup(record.data(), c.size, out, &reason));
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(out.traffic, 77);  // untouched
    }
    // A name that fills its 20 bytes has no end.
    auto record = base;
    std::memset(record.data() + 30, 'x', kSetupNameField);
    SessionSetup out;
    EXPECT_FALSE(decodeSessionSetup(record.data(), record.size(), out));
    // A name of 19 characters and its zero is read and cut to 15.
    std::memset(record.data() + 30, 'y', kSetupNameField - 1);
    // Byte 49, the last of the second field, holds the closing zero.
    record[30 + kSetupNameField - 1] = 0;
    ASSERT_TRUE(decodeSessionSetup(record.data(), record.size(), out));
    EXPECT_EQ(out.names[1], std::string(15, 'y'));
    // A null record is refused even with a size well above the 50 bytes two names need.
    EXPECT_FALSE(decodeSessionSetup(nullptr, 200, out));
}

}  // namespace
