/*
 * Checks the game's own network and replay messages, ids 951 to 963: their exact byte layout, and
 * what the handler does with each one depending on sender, role and mode. Encoded bodies go
 * through the receiving call into a recording set of services, which writes every effect as a
 * short text line, so a test compares both the effects and their order. The score counters, the
 * once-per-id warnings and the result screen live outside the fixture, so they are reset around
 * each fixture test. Tests of the sending side read the recorded packets back and compare them
 * with the encoders' output.
 */
#include "game/network/game_messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/warning_log.h"
#include "game/network/game_message_codec.h"
#include "game/network/score_counters.h"
#include "game/world/world_event_screens.h"
#include "testkit/message_table_writer.h"
#include "testkit/recording_message_services.h"
#include "testkit/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

using testkit::RecordingMessageServices;

class GameMessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        setWarningLogName(dir.file("warn.log").c_str());
        // Each id warns only once until this reset. Without it a short record refused in an
        // earlier test would use up a warning that the count of 11 further down expects.
        resetGameMessageWarnings();
        resetScoreCounters();
        resetWorldEventScreens();
        WorldEventScreens screens;
        // Results are shown through the installed screens and not through the services. Noting
        // them in the same recorder lets a test check their order against sends and other calls.
        screens.showResult = [this](int type) { s.note("result " + std::to_string(type)); };
        installWorldEventScreens(screens);
    }
    void TearDown() override {
        // The installed callback holds a pointer to this fixture, so it has to go before the
        // fixture is destroyed. The log name is put back for the same reason: it points into the
        // fixture's temporary directory.
        resetWorldEventScreens();
        setWarningLogName("warn.log");
    }
    // Returns the handler's answer: 1 for an id it owns, even when the body is refused, and 0 for
    // an id left to others. Sender 0 stands for a record that comes from no other station, such as
    // a replayed one.
    int receive(int id, const Bytes& body, int sender = 0) {
        return onGameMessage(id, body.data(), static_cast<int>(body.size()), sender, s);
    }

    testkit::TempDir dir;
    RecordingMessageServices s;
};

TEST(GameMessageCodecTest, GoldenBytesOfEveryMessage) {
    VehicleChange change;
    change.newVehicleId = 0x01020304;
    change.module = "M1";
    change.room = "room";
    change.matrix.at(3, 0) = 1.0f;  // 0x3f800000
    change.oldVehicleId = -2;
    const Bytes vehicle = encodeVehicleChange(change);
    // 120 is 4 for the new id, 32 each for module and room, 48 for twelve matrix floats and 4 for
    // the old id, so the fields start at 0, 4, 36, 68 and 116.
    ASSERT_EQ(vehicle.size(), 120u);
    Bytes golden(120, 0);
    const uint8_t head[] = {4, 3, 2, 1, 'M', '1'};
    std::copy(std::begin(head), std::end(head), golden.begin());
    golden[36] = 'r', golden[37] = 'o', golden[38] = 'o', golden[39] = 'm';
    // Four rows of three floats, the fourth column not being sent. Row 3 column 0 is float 9, so
    // its 1.0 lands at bytes 104 to 107 as 00 00 80 3f.
    const float identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0};
    for (int i = 0; i < 12; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &identity[i], 4);
        // Shifting the bits out, instead of copying the float's memory, keeps the expected bytes
        // low byte first on any machine.
        for (int b = 0; b < 4; ++b) golden[68 + 4 * i + b] = static_cast<uint8_t>(bits >> (8 * b));
    }
    golden[116] = 0xfe, golden[117] = 0xff, golden[118] = 0xff, golden[119] = 0xff;
    EXPECT_EQ(vehicle, golden);

    struct Case {
        const char* name;
        Bytes bytes, golden;
    };
    // The 955 body has two lengths: a preset of -1 is left out and gives 8 bytes, while any real
    // preset adds a 32-bit word for 12. The hour 12.0 is 0x41400000, hence 00 00 40 41.
    const Case cases[] = {
        {"951", encodeStationJoined(5), {5, 0, 0}},
        {"952", encodeResult(6), {6, 0, 0}},
        {"953", encodeScore(2, 0x01020304), {2, 4, 3, 2, 1}},
        {"955", encodeClock(12.0f, 0.5f, -1), {0, 0, 0x40, 0x41, 0, 0, 0, 0x3f}},
        {"955 with preset", encodeClock(12.0f, 0.5f, 3), {0, 0, 0x40, 0x41, 0, 0, 0, 0x3f, 3, 0, 0, 0}},
        {"956", encodeObjectState(0x10, 2), {0x10, 0, 0, 0, 2, 0, 0, 0}},
        {"963", encodeObjectState(-1, 0xC), {0xff, 0xff, 0xff, 0xff, 0xC, 0, 0, 0}},
        {"959", encodeFollowedTruck(0x1234), {0x34, 0x12, 0, 0}},
        {"960", encodeReplayedValue(9), {9}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.bytes, c.golden) << c.name;

    // Long names keep a terminator inside their field.
    change.module = std::string(40, 'x');
    VehicleChange back;
    ASSERT_TRUE(decodeVehicleChange(encodeVehicleChange(change), back));
    EXPECT_EQ(back.module, std::string(31, 'x'));
    EXPECT_EQ(back.room, "room");
    EXPECT_EQ(back.oldVehicleId, -2);
    EXPECT_EQ(back.matrix.at(3, 0), 1.0f);
}

TEST_F(GameMessagesTest, ShortVehicleChangeReplaysWithOldIdZeroAndIdentity) {
    VehicleChange change;
    change.newVehicleId = 12;
    change.module = "M2";
    change.room = "hall";
    change.matrix.at(3, 0) = 55;
    change.oldVehicleId = 3;
    const Bytes full = encodeVehicleChange(change);
    VehicleChange back;
    // 68 bytes end right after the room name, the shortest body accepted. The 55 and the old id 3
    // are cut off, so the decoder has to supply the identity and 0.
    ASSERT_TRUE(decodeVehicleChange(Bytes(full.begin(), full.begin() + 68), back));
    EXPECT_EQ(back.oldVehicleId, 0);
    EXPECT_EQ(back.matrix.at(3, 0), 0.0f);
    ASSERT_TRUE(decodeVehicleChange(Bytes(full.begin(), full.begin() + 116), back));
    EXPECT_EQ(back.oldVehicleId, 0);  // the old id only from a full body
    EXPECT_EQ(back.matrix.at(3, 0), 55.0f);
    EXPECT_FALSE(decodeVehicleChange(Bytes(full.begin(), full.begin() + 67), back));
    // The matrix places the camera: one that is no number places nothing.
    for (const float bad : {NAN, INFINITY}) {
        VehicleChange lost = change;
        lost.matrix.at(3, 0) = bad;
        EXPECT_FALSE(decodeVehicleChange(encodeVehicleChange(lost), back));
        // The answer is still 1: the id is the game's own, so a refused body must not be offered
        // to anyone else.
        EXPECT_EQ(receive(958, encodeVehicleChange(lost)), 1);
        EXPECT_TRUE(s.calls.empty());
    }

    // An unloaded vehicle: the room switches to its module and room.
    EXPECT_EQ(receive(958, Bytes(full.begin(), full.begin() + 68)), 1);
    // The short body carries no matrix, so the camera goes to the identity's 0 and not to 55. The
    // camera is placed and the mirror switched off before the room switch.
    EXPECT_EQ(s.calls, (std::vector<std::string>{"follow 12", "last module ''", "await 12", "camera at 0",
                                                 "mirror off", "switch M2/hall"}));
    // A loaded one: the viewer moves to it, remembering the module it left.
    s.calls.clear();
    s.loaded = true;
    s.viewerModule = "M1";
    receive(958, full);
    EXPECT_EQ(s.calls,
              (std::vector<std::string>{"follow 12", "last module ''", "last module 'M1'", "attach 12"}));
}

// The vehicle change moves the viewer, and may switch the room: a replay's
// record, never another station's, not even the host's.
TEST_F(GameMessagesTest, AnotherStationsVehicleChangeIsRefused) {
    VehicleChange change;
    change.newVehicleId = 12;
    change.module = "M2";
    change.room = "hall";
    const Bytes body = encodeVehicleChange(change);
    // Both states are tried because they take different paths: an unloaded vehicle would switch
    // the room, a loaded one would attach the viewer.
    for (const bool loaded : {false, true}) {
        s.loaded = loaded;
        for (const int sender : {7, 8}) {
            EXPECT_EQ(receive(958, body, sender), 1);
            EXPECT_TRUE(s.calls.empty()) << s.calls.front();
        }
    }
    EXPECT_NE(dir.read("warn.log").find("vehicle change from another station refused"), std::string::npos);
    // The loop leaves the vehicle marked as loaded, so the same body from sender 0 attaches. This
    // shows that the sender alone caused the refusals.
    EXPECT_EQ(receive(958, body, 0), 1);
    EXPECT_EQ(s.calls.back(), "attach 12");
}

TEST_F(GameMessagesTest, ReplayWaitsForABusyLoader) {
    // Each poll of the loader takes one off the counter, so reaching 0 before the switch shows
    // that the replay waited through all 50.
    s.busyPolls = 50;
    replayVehicleChange(4, 0, "M", "R", qvMatrix(), s);
    EXPECT_EQ(s.busyPolls, 0);
    EXPECT_EQ(s.calls.back(), "switch M/R");
    // Without names nothing brings an unloaded vehicle.
    s.calls.clear();
    replayVehicleChange(4, 0, nullptr, "R", qvMatrix(), s);
    EXPECT_EQ(s.calls, std::vector<std::string>{"last module ''"});
}

TEST(GameMessagesDeathTest, ALoaderThatNeverFinishesEndsTheProgramNamingTheModule) {
    // The threadsafe style starts the test binary afresh for the child instead of only forking it,
    // so threads of the parent cannot upset it. The child makes its own temporary directory and
    // leaves with 0 if the call ever returns.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            testkit::TempDir dir;
            setWarningLogName(dir.file("warn.log").c_str());
            RecordingMessageServices s;
            s.busyPolls = 1 << 30;
            replayVehicleChange(4, 0, "NeverLoads", "R", qvMatrix(), s);
            std::exit(0);
        },
        ::testing::ExitedWithCode(kFatalExitCode), "");
}

TEST_F(GameMessagesTest, ClockOnlyInReplayOrOnAGuest) {
    const Bytes clock = encodeClock(6.5f, 0.25f, 2);
    // The host of a live game ignores it.
    s.role = 1;
    receive(955, clock);
    EXPECT_TRUE(s.calls.empty());
    s.role = 0;
    s.mode = 2;
    receive(955, clock);
    EXPECT_EQ(s.calls, (std::vector<std::string>{"clock 6.5 0.25", "preset 2"}));
    s.calls.clear();
    s.mode = 0;
    s.role = 2;
    receive(955, encodeClock(1, 2, -1));
    EXPECT_EQ(s.calls, std::vector<std::string>{"clock 1 2"});

    // 9 to 11 bytes, a preset outside 0–7, a hour that is not a number.
    s.calls.clear();
    // The role is still a guest's, which accepts clocks, so only the contents can cause these
    // refusals. A bad preset also drops the valid hour beside it: nothing is applied in part.
    receive(955, Bytes(clock.begin(), clock.begin() + 10));
    receive(955, encodeClock(1, 2, 8));
    receive(955, encodeClock(std::nanf(""), 2, 1));
    EXPECT_TRUE(s.calls.empty());
}

TEST_F(GameMessagesTest, ResultsAndQuitsComeOnlyFromTheRightStations) {
    struct Case {
        int code, sender;
        const char* expected;  // null: ignored
    };
    // Codes 6 and 4 count from the host, gate id 7, but not from the guests tried here, while 3
    // and 0 are also taken from guests 8 and 9. Id 99 belongs to no station of the session.
    const Case cases[] = {
        {6, 7, "quit"},     {6, 8, nullptr},    {6, 0, "quit"},   {4, 9, nullptr},
        {4, 7, "result 4"}, {3, 8, "result 3"}, {3, 99, nullptr}, {0, 9, "result 0"},
    };
    for (const Case& c : cases) {
        s.calls.clear();
        EXPECT_EQ(receive(952, encodeResult(c.code), c.sender), 1);
        if (c.expected)
            EXPECT_EQ(s.calls, std::vector<std::string>{c.expected}) << c.code << " from " << c.sender;
        else
            EXPECT_TRUE(s.calls.empty()) << c.code << " from " << c.sender;
    }
}

TEST_F(GameMessagesTest, ObjectStatesStationsAndShortRecords) {
    receive(956, encodeObjectState(5, 2));
    receive(956, encodeObjectState(6, 1));
    receive(956, encodeObjectState(404, 2));  // missing object: no explosion
    receive(961, encodeObjectState(5, 2));
    receive(962, encodeObjectState(8, 1));
    receive(963, encodeObjectState(9, 0xC));
    receive(951, encodeStationJoined(3));
    receive(951, encodeStationJoined(4));  // outside the session's four stations
    receive(953, encodeScore(2, 640));
    receive(953, encodeScore(200, 640));
    receive(959, encodeFollowedTruck(77));  // not replaying
    receive(960, encodeReplayedValue(1));
    // State 2 sets off an explosion through 956 but not through 961, though both report the
    // object's state. Station 4, counter 200 and the followed truck leave no line at all.
    EXPECT_EQ(s.calls,
              (std::vector<std::string>{"object 5 2", "explosion 5", "object 6 1", "object 404 2",
                                        "object 5 2", "item 8 1", "pumps 9 12", "joined 3", "value 1"}));
    EXPECT_EQ(scoreCounter(2), 640);
    // From another station: only its own counter (gate id 9 is the
    // session's third station).
    receive(953, encodeScore(2, 700), 9);
    // Gate ids start at 7 for the first station, so 9 owns counter 2 and may not write counter 1.
    // Id 12 would be a sixth station, beyond the four.
    receive(953, encodeScore(1, 700), 9);
    receive(953, encodeScore(0, 700), 12);  // not of the session
    EXPECT_EQ(scoreCounter(2), 700);
    EXPECT_EQ(scoreCounter(1), 0);
    EXPECT_EQ(scoreCounter(0), 0);

    // Short records: ignored, one warning per id; other ids are not ours.
    s.calls.clear();
    for (int id : {951, 952, 953, 955, 956, 958, 959, 960, 961, 962, 963}) {
        EXPECT_EQ(receive(id, {}), 1) << id;
        EXPECT_EQ(receive(id, {}), 1) << id;
    }
    // A score needs five bytes. Its id has already warned in the loop, so this one adds nothing to
    // the count.
    EXPECT_EQ(receive(953, {1, 2, 3, 4}), 1);
    EXPECT_TRUE(s.calls.empty());
    for (int id : {950, 954, 957, 964}) EXPECT_EQ(receive(id, {1, 2, 3, 4, 5, 6, 7, 8}), 0) << id;
    const std::string log = dir.read("warn.log");
    int warnings = 0;
    for (size_t at = log.find("too short"); at != std::string::npos; at = log.find("too short", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 11);
}

TEST_F(GameMessagesTest, ReachingAThousandShowsTheResultBeforeTellingTheOthers) {
    const std::string path = dir.write("mess.txt", testkit::messageTable({{86, "Score %d"}}));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    loadMessages(f);
    std::fclose(f);

    addScore(600.5, s);
    EXPECT_EQ(s.calls, (std::vector<std::string>{"pager Score 600", "send 953"}));
    // The fraction is dropped for the message: 600.5 is shown and sent as 600.
    EXPECT_EQ(s.sent.back().second, encodeScore(1, 600));
    s.calls.clear();
    addScore(400, s);
    EXPECT_EQ(s.calls, (std::vector<std::string>{"result 3", "send 953", "send 952"}));
    // Only the calls were cleared, so entry 0 is still the first score of 600 and the second
    // addition's packets start at 1.
    EXPECT_EQ(s.sent[1].second, encodeScore(1, 1000));
    EXPECT_EQ(s.sent[2].second, encodeResult(3));
    loadMessages();
}

TEST_F(GameMessagesTest, VehicleChangeIsRecordedOnlyWhileRecording) {
    recordVehicleChange(3, 3, nullptr, nullptr, qvMatrix(), s);
    EXPECT_TRUE(s.recorded.empty());
    s.mode = 1;
    // An unchanged vehicle, 3 to 3, is recorded too, and null names are written as empty ones.
    recordVehicleChange(3, 3, nullptr, nullptr, qvMatrix(), s);
    ASSERT_EQ(s.recorded.size(), 1u);
    EXPECT_EQ(s.recorded[0].first, 958);
    VehicleChange back;
    ASSERT_TRUE(decodeVehicleChange(s.recorded[0].second, back));
    EXPECT_EQ(back.newVehicleId, 3);
    EXPECT_EQ(back.oldVehicleId, 3);
    EXPECT_EQ(back.module, "");
}

TEST_F(GameMessagesTest, TheWaitingBannerTellsEveryStationThisOneJoined) {
    s.local = 2;
    announceStationJoined(s);
    ASSERT_EQ(s.sent.size(), 1u);
    EXPECT_EQ(s.sent[0].first, 951);
    EXPECT_EQ(s.sent[0].second, (Bytes{2, 0, 0}));
    // What arrives marks that station.
    receive(951, s.sent[0].second);
    EXPECT_EQ(s.calls.back(), "joined 2");
}

}  // namespace
