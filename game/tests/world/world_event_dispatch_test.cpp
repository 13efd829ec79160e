/*
 * Feeds hand-built event records to dispatchWorldEvent and compares the outcome with expected
 * service calls and state. The recording services object s plays two parts: its fields are the
 * inputs (money, damage, speed, race, mode), and its calls list holds what the dispatcher asked
 * for, as lines of text in order. The event state st carries over from one send to the next, so
 * the order of sends inside a test matters and many steps build on the ones before them. Mines and
 * petrol pumps are tested at the end through their own functions, with a fake that extends the
 * same recorder.
 */
#include "game/world/world_event_dispatch.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/warning_log.h"
#include "game/world/event_state.h"
#include "game/world/world_event_screens.h"
#include "render/collision_shape.h"
#include "testkit/message_table_writer.h"
#include "testkit/recording_event_services.h"
#include "testkit/temp_dir.h"

namespace {
using testkit::RecordingEventServices;

// Builds a record whose data words hold the raw bits of the given floats, the form in which the
// dispatcher reads them. With no data the word count is 0 and no array is allocated, which is how
// the short-node test gets a node without words.
TagRecord event(int type, int value, std::initializer_list<float> data = {}) {
    TagRecord e;
    e.code = type;
    e.value = value;
    e.wordCount = static_cast<int32_t>(data.size());
    if (data.size()) {
        e.words = std::make_unique<uint32_t[]>(data.size());
        int i = 0;
        for (float f : data) e.words[i++] = std::bit_cast<uint32_t>(f);
    }
    return e;
}

// Gives each test fresh services and state, a three-line message table and its own warning log.
// The message table, log name, warning memory and installed screens are global, so SetUp and
// TearDown have to put them in place and take them back.
class WorldEventDispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        setWarningLogName(dir.file("warn.log").c_str());
        // The pager texts expected below come from these lines: message 11 with 3 paid reads
        // "Fuel: $3", and message 10 with 1000 reads "Repair: $1000".
        const std::string path = dir.write(
            "mess.txt", testkit::messageTable({{10, "Repair: $%d"}, {11, "Fuel: $%d"}, {119, "Traded"}}));
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        loadMessages(f);
        std::fclose(f);
        // Short nodes are warned about once per node, so what earlier tests left in that memory
        // has to go or a warning counted here could be missing.
        resetWorldEventWarnings();
        resetWorldEventScreens();
        WorldEventScreens screens;
        // Opening the screen goes into the same list as the service calls, so a test can check
        // that it comes before the repair and the charge. The lambda holds the fixture's address,
        // and tests may assign a new value to s without breaking it, since s stays the same
        // object.
        screens.openServiceScreen = [this] { s.calls.push_back("open service"); };
        installWorldEventScreens(screens);
    }
    // Runs even when the assertion in SetUp fails. The screens must be removed here because the
    // installed lambda points into this fixture, which is destroyed right afterwards; the log name
    // and message table go back to their usual sources for the tests that follow.
    void TearDown() override {
        resetWorldEventScreens();
        setWarningLogName("warn.log");
        loadMessages();
    }
    int send(const TagRecord& e) { return dispatchWorldEvent(e, s, st); }
    int send(int type, int value, std::initializer_list<float> data = {}) {
        // The record is a temporary that lives for this one call, so two sends may reuse one
        // address. Tests that count warnings per node keep a named record instead where the count
        // must be exact.
        return send(event(type, value, data));
    }

    testkit::TempDir dir;
    RecordingEventServices s;
    WorldEventState st;
};

TEST_F(WorldEventDispatchTest, PetrolStationBuysWhatTheCashPays) {
    // A full tank (missing at most 5) pays and hears nothing; the line says
    // the tank is full.
    s.state = 0.98;
    // The tank holds 200, so a state of 0.98 leaves 4 missing, which is within the 5 that still
    // count as full.
    EXPECT_EQ(send(kEventPetrol, 0), 1);
    EXPECT_EQ(s.calls, std::vector<std::string>{"banner 8 353 0 0"});

    // 100 missing with 3 of cash: pays 3, gets 0.6.
    s.calls.clear();
    s.state = 0.5;
    s.money = 3;
    // Fuel costs 5 per unit: 3 of cash buys 3 / 5 = 0.6, which takes the half-full tank from 100
    // to 100.6 and the money to 0.
    EXPECT_EQ(send(kEventPetrol, 0), 1);
    EXPECT_EQ(s.calls,
              (std::vector<std::string>{"fuel 100.6", "money 0", "pager Fuel: $3", "sound refuelSound"}));

    // Enough cash fills the tank at 5 per unit; type 21 is a petrol station too.
    s.calls.clear();
    s.money = 1000;
    EXPECT_EQ(send(kEventPetrolToo, 0), 1);
    EXPECT_EQ(s.calls,
              (std::vector<std::string>{"fuel 200", "money 500", "pager Fuel: $500", "sound refuelSound"}));

    // Cash of 1 or less buys nothing, and the line says so.
    s.calls.clear();
    s.money = 1;
    s.state = 0.5;
    EXPECT_EQ(send(kEventPetrol, 0), 1);
    EXPECT_EQ(s.calls, std::vector<std::string>{"banner 8 354 0 0"});

    // A banner already shown (a fine, a check point) keeps the screen.
    s.calls.clear();
    s.state = 1.0;
    // The tank is full, so banner 353 would be due here; the banner already on the screen is what
    // holds it back.
    s.banner = 3;
    EXPECT_EQ(send(kEventPetrol, 0), 1);
    EXPECT_TRUE(s.calls.empty());
}

TEST_F(WorldEventDispatchTest, RepairStationOpensTheServiceScreenAndChargesByDamage) {
    // Damage 0.005: the screen opens, nothing is charged.
    s.damage = 0.005;
    EXPECT_EQ(send(kEventRepair, 0), 1);
    EXPECT_EQ(s.calls, std::vector<std::string>{"open service"});
    EXPECT_TRUE(st.atServiceMark);

    // Repair costs 5000 per unit of damage. Damage 0.2 costs 1000 and is repaired by 0.3, a margin
    // of 0.1 above the damage; with only 500 the repair is 500 / 5000 = 0.1. The trade-in adds the
    // sale value of 1500 to the 1000, so 2500 is charged and 2500 of the 5000 remains.
    struct Case {
        const char* name;
        double damage, money;
        int role, flags;
        double saleValue;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"full repair",
         0.2,
         5000,
         0,
         0,
         0,
         {"open service", "repair 0.3", "money 4000", "pager Repair: $1000", "sound repairSound"}},
        {"what the money buys",
         0.2,
         500,
         0,
         0,
         0,
         {"open service", "repair 0.1", "money 0", "pager Repair: $500", "sound repairSound"}},
        {"a debt buys nothing",
         0.2,
         -50,
         0,
         0,
         0,
         {"open service", "repair 0", "money 0", "pager Repair: $0", "sound repairSound"}},
        {"network repair is free and silent",
         0.2,
         5000,
         1,
         0,
         0,
         {"open service", "repair 0.3", "sound repairSound"}},
        {"trade-in",
         0.2,
         5000,
         0,
         0x2000000,
         1500,
         {"open service", "pager Traded", "clear marks", "repair 0.3", "money 2500", "pager Repair: $2500",
          "sound repairSound"}},
    };
    for (const Case& c : cases) {
        RecordingEventServices fresh;
        s = fresh;
        s.damage = c.damage, s.money = c.money, s.role = c.role, s.flags = c.flags, s.saleValue = c.saleValue;
        EXPECT_EQ(send(kEventRepair, 0), 1) << c.name;
        EXPECT_EQ(s.calls, c.calls) << c.name;
    }

    // Neither the world nor the service screen active: nothing at all.
    RecordingEventServices fresh;
    s = fresh;
    s.worldActive = false;
    s.damage = 0.5;
    // The cases above left the mark set, so it has to be cleared for the last check to show that
    // this send did not set it.
    st.atServiceMark = false;
    EXPECT_EQ(send(kEventRepair, 0), 1);
    EXPECT_TRUE(s.calls.empty());
    EXPECT_FALSE(st.atServiceMark);
}

TEST_F(WorldEventDispatchTest, RaceLapsCountCheckPointsInOrder) {
    s.race = 1;
    // A lap is check points 0 to 4 in order. After the last one lastCheckPoint goes back to -1,
    // ready for the next lap, and the banner shows the laps done out of 3.
    for (int lap = 1; lap <= 2; ++lap)
        for (int cp = 0; cp <= 4; ++cp) EXPECT_EQ(send(kEventCheckPoint, cp), 1);
    EXPECT_TRUE(s.called("banner 3 -1 1 3"));
    EXPECT_TRUE(s.called("banner 3 -1 2 3"));
    EXPECT_EQ(st.lastCheckPoint, -1);
    EXPECT_EQ(st.lapsDone, 2);

    // Check point 3 right after 1 is ignored; 2 after 0 warns.
    s.calls.clear();
    send(kEventCheckPoint, 0);
    send(kEventCheckPoint, 1);
    send(kEventCheckPoint, 3);
    EXPECT_EQ(st.lastCheckPoint, 1);
    EXPECT_FALSE(s.called("check point 3"));
    // Puts the player just past check point 0 directly, so that sending 2 next skips check point
    // 1.
    st.lastCheckPoint = 0;
    send(kEventCheckPoint, 2);
    EXPECT_TRUE(s.called("banner 6 -1 0 0"));

    // The third lap finishes the player.
    st.lastCheckPoint = -1;
    s.calls.clear();
    for (int cp = 0; cp <= 4; ++cp) send(kEventCheckPoint, cp);
    EXPECT_TRUE(s.called("finish"));
    EXPECT_EQ(st.lapsDone, 0);

    // No race running: check points do nothing.
    s.race = 0;
    s.calls.clear();
    EXPECT_EQ(send(kEventCheckPoint, 0), 1);
    EXPECT_TRUE(s.calls.empty());
}

TEST_F(WorldEventDispatchTest, NetworkRaceOnWorldKindOneIsOneLapOfThree) {
    // With these settings check points 0 to 2 make up the whole race, so a single round finishes
    // it, against three rounds of five in the test above.
    s.race = 1, s.role = 2, s.worldKind = 1;
    for (int cp = 0; cp <= 2; ++cp) send(kEventCheckPoint, cp);
    EXPECT_TRUE(s.called("finish"));
    EXPECT_EQ(st.lastCheckPoint, -1);
}

TEST_F(WorldEventDispatchTest, LoadingRepeatsEachFrameWhileTheBuyKeyIsHeld) {
    s.order = 7;
    // The value packs town and order number as town * 100 + number, so 1203 is town 12, order 3,
    // and appears as "12/3" in the load call.
    const int value = 12 * 100 + 3;
    // Without the key nothing is loaded; the offer is shown.
    EXPECT_EQ(send(kEventLoadingPoint, value), 1);
    EXPECT_FALSE(s.called("load 12/3 10"));
    EXPECT_TRUE(s.called("banner 8 57 0 0"));
    EXPECT_EQ(st.info.eventType, kEventLoadingPoint);
    EXPECT_EQ(st.info.eventValue, value);

    // Held over three frames (the monitor sets the request every frame).
    s.calls.clear();
    s.loads = {10, 100, 1};
    for (int frame = 0; frame < 3; ++frame) {
        // Each send uses up the request, so it must be set again before every frame; three frames
        // with the key held give three loads of 10.
        st.buyRequested = 1;
        send(kEventLoadingPoint, value);
        EXPECT_EQ(st.buyRequested, 0);
    }
    int loadsDone = 0;
    for (const auto& c : s.calls) loadsDone += c == "load 12/3 10";
    EXPECT_EQ(loadsDone, 3);
    EXPECT_TRUE(s.called("truck load 1000 10"));
    EXPECT_TRUE(s.called("sound orderSound"));
    EXPECT_TRUE(s.called("state panel"));

    // A full truck loads nothing; no order offered, nothing at all.
    s.calls.clear();
    s.mass = s.maxMass;
    st.buyRequested = 1;
    send(kEventLoadingPoint, value);
    EXPECT_FALSE(s.called("load 12/3 10"));
    s.order = -1;
    s.calls.clear();
    // The earlier sends left this loading point in the info, so it is emptied first to show that a
    // point without an order does not fill it in again.
    st.info = {};
    send(kEventLoadingPoint, value);
    EXPECT_TRUE(s.calls.empty());
    EXPECT_EQ(st.info.eventType, -1);
}

TEST_F(WorldEventDispatchTest, UnloadingPointUnloadsALoadedTruck) {
    s.canUnload = true;
    s.mass = 500;
    // Value 400 is town 4 with order number 0, an unloading point. The load call carries a
    // negative amount, and no buy request is set: unloading does not wait for the key.
    EXPECT_EQ(send(kEventLoadingPoint, 400), 1);
    EXPECT_TRUE(s.called("load 4/0 -10"));
    EXPECT_TRUE(s.called("state panel"));
    EXPECT_EQ(st.info.eventValue, 400);
}

// The line at a point says what the point offers the truck as it is: the
// buy key's offer only to an empty truck (a loaded one takes no second lot
// there), and at an unloading point that takes nothing from it, why.
TEST_F(WorldEventDispatchTest, ThePointsLineFitsTheTruckAsItIs) {
    struct Case {
        const char* what;
        int value;  // town * 100 + order number
        int order;  // the order id offered there, -1 for none
        double mass;
        const char* banner;
    };
    const Case cases[] = {
        {"empty at a loading point", 103, 7, 0, "banner 8 57 0 0"},
        {"loaded at a loading point", 103, 7, 5000, "banner 8 350 0 0"},
        {"loaded for another town at an unloading point", 100, -1, 5000, "banner 8 351 0 0"},
        {"empty at an unloading point", 100, -1, 0, "banner 8 352 0 0"},
        {"loaded at an unloading point that offers a load", 100, 7, 5000, "banner 8 351 0 0"},
    };
    const std::vector<std::string> lines = {"banner 8 57 0 0", "banner 8 350 0 0", "banner 8 351 0 0",
                                            "banner 8 352 0 0"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.calls.clear();
        s.order = c.order;
        s.mass = c.mass;
        send(kEventLoadingPoint, c.value);
        // Checks all four lines for each case, so the expected one must be there and the other
        // three must not. The last case shows that order number 0 decides: a loaded truck there
        // gets 351 even though an order is offered, not the 350 of a loading point.
        for (const std::string& line : lines) EXPECT_EQ(s.called(line), line == c.banner) << line;
    }
}

TEST_F(WorldEventDispatchTest, SpeedCameraFinesByDegree) {
    const float limit = 90;
    // The first word is the limit in km/h and the other three are the direction compared with the
    // truck's forward vector.
    const std::initializer_list<float> facing = {limit, 1, 0, 0};
    struct Case {
        double kmh;
        const char* fine;
    };
    const Case cases[] = {{90, nullptr}, {100, "speeding 250"}, {120, "speeding 500"}, {140, "speeding 750"}};
    for (const Case& c : cases) {
        RecordingEventServices fresh;
        s = fresh;
        // The services give speed in metres per second, so 100 km/h is set as about 27.8. The
        // camera warning is expected in every case, even at exactly 90, where no fine follows.
        s.speed = c.kmh / 3.6;
        EXPECT_EQ(send(kEventSpeedCamera, 55, facing), 1);
        EXPECT_TRUE(s.called("camera warning 0.5")) << c.kmh;
        if (!c.fine) {
            EXPECT_FALSE(s.called("flash 55")) << c.kmh;
            continue;
        }
        EXPECT_TRUE(s.called("flash 55")) << c.kmh;
        EXPECT_TRUE(s.called(c.fine)) << c.kmh;
        // The limit kept for the driver is 5 below the one in the node: 90 gives 85.
        EXPECT_EQ(st.speedCameraLimit, 85);
        EXPECT_EQ(st.speedCameraKmh, static_cast<int>(c.kmh)) << c.kmh;
    }

    // Driving away from the camera, a disabled or flashing camera: no fine.
    RecordingEventServices fresh;
    s = fresh;
    // 50 metres per second is 180 km/h, far above the limit, so here only the direction keeps the
    // camera quiet. Below, the truck faces it again and the flash already under way is what
    // prevents another.
    s.speed = 50;
    s.forward[0] = -1;
    send(kEventSpeedCamera, 55, facing);
    EXPECT_TRUE(s.calls.empty());
    s.forward[0] = 1;
    s.cameraFlashing = true;
    send(kEventSpeedCamera, 55, facing);
    EXPECT_FALSE(s.called("flash 55"));

    // While recording, the flash is recorded as states 0 then 1.
    s = fresh;
    s.mode = 1;
    s.speed = 50;
    send(kEventSpeedCamera, 55, facing);
    EXPECT_TRUE(s.called("record 962 55 0"));
    EXPECT_TRUE(s.called("record 962 55 1"));
}

TEST_F(WorldEventDispatchTest, RedLightIsFinedOnlyAtTheStopLineWithPoliceNear) {
    s.police = true;
    s.phase = 0;
    // Zone 2 side 0 on phase 0: no pass; the stop line then fines.
    send(kEventTrafficLight, 20);
    EXPECT_EQ(st.lightPassAllowed, 0);
    send(kEventTrafficLight, 40);
    EXPECT_TRUE(s.called("fine 830"));
    EXPECT_EQ(st.lightPassAllowed, 1);
    // Zone 1 inverts: phase 0 lets the truck pass.
    s.calls.clear();
    send(kEventTrafficLight, 10);
    EXPECT_EQ(st.lightPassAllowed, 1);
    send(kEventTrafficLight, 40);
    EXPECT_TRUE(s.calls.empty());
}

TEST_F(WorldEventDispatchTest, EveryChangingTypeIsRefusedInReplay) {
    // Mode 2 is replay. The other fields give the events something to do (an empty tank, full
    // damage, an offered order, a buy request), and four data words keep the nodes from being
    // dropped as too short, so the refusal comes from the replay.
    s.mode = 2;
    s.race = 1;
    s.state = 0;
    s.damage = 1;
    s.order = 1;
    st.buyRequested = 1;
    const int changing[] = {7, 14, 15, 16, 17, 18, 19, 20, 21, 25, 26, 29, 30, 3264};
    for (int type : changing) EXPECT_EQ(send(type, 1, {1, 1, 1, 1}), 0) << type;
    EXPECT_TRUE(s.calls.empty());
    EXPECT_EQ(st.truckLost, 0);
    // The look of the world follows the replay.
    EXPECT_EQ(send(kEventTunnel, 0), 1);
    EXPECT_EQ(st.coveredThisFrame, 1);
}

TEST_F(WorldEventDispatchTest, UnknownTypesAndShortNodesChangeNothing) {
    for (int type : {0, 8, 9, 10, 11, 12, 13, 24, 27, 31, 3263, -1}) EXPECT_EQ(send(type, 0), 0) << type;
    EXPECT_TRUE(s.calls.empty());

    // Nodes with fewer data words than their type reads: ignored, one
    // warning per node.
    const TagRecord water = event(kEventDeepWater, 0);
    const TagRecord camera = event(kEventSpeedCamera, 5, {90, 1});
    // A height of -100 and a speed of 100 would drown or fine the truck if the missing words were
    // read anyway.
    s.height = -100;
    s.speed = 100;
    for (int frame = 0; frame < 3; ++frame) {
        send(water);
        send(camera);
        send(kEventWeatherBoundary, 1, {1, 0});
    }
    EXPECT_EQ(st.truckLost, 0);
    EXPECT_TRUE(s.calls.empty());
    const std::string log = dir.read("warn.log");
    int warnings = 0;
    for (size_t at = log.find("too few data words"); at != std::string::npos;
         at = log.find("too few data words", at + 1))
        ++warnings;
    // The water and camera records keep their addresses over the three frames and give one warning
    // each. The weather node is built anew each frame and gives one to three, hence 3 to 5 in all.
    EXPECT_GE(warnings, 3);
    EXPECT_LE(warnings, 5);  // the temporary weather nodes may share an address
}

TEST_F(WorldEventDispatchTest, WaterFatalZoneWeatherAndSea) {
    s.height = 1;
    // The data word is the water level: at height 1 the truck is above 0.5 and survives, but below
    // 2.0 and is lost.
    send(kEventDeepWater, 0, {0.5f});
    EXPECT_EQ(st.truckLost, 0);
    send(kEventDeepWater, 0, {2.0f});
    EXPECT_EQ(st.truckLost, 1);
    st.truckLost = 0;
    send(kEventFatalZone, 0);
    EXPECT_EQ(st.truckLost, 1);

    // Weather boundary: the plane's distance × 0.02, clamped.
    s.position[0] = 10;
    send(kEventWeatherBoundary, 3, {1, 0, 0, 0});
    EXPECT_TRUE(s.called("weather state 2 0.8"));
    s.position[0] = 1000;
    send(kEventWeatherBoundary, 3, {1, 0, 0, 0});
    EXPECT_TRUE(s.called("weather state 2 0"));

    s.calls.clear();
    send(kEventRainStops, 0);
    EXPECT_EQ(s.calls, (std::vector<std::string>{"wiper clear 18", "weather flags 128"}));
    send(kEventSeaShore, 0);
    EXPECT_DOUBLE_EQ(st.seaSoundLevel, 0.4);
}

TEST_F(WorldEventDispatchTest, InformationPointOnlyWhenSlow) {
    // The limit lies between the two speeds tried: 2.0 metres per second still opens the
    // information, while 2.5 is refused with 0 and leaves the info empty.
    s.speed = 2.0;
    EXPECT_EQ(send(kEventInformation, 6), 1);
    EXPECT_EQ(st.info.eventType, kEventInformation);
    st.info = {};
    s.speed = 2.5;
    EXPECT_EQ(send(kEventInformation, 6), 0);
    EXPECT_EQ(st.info.eventType, -1);
}

TEST(WorldEventServicesTest, MinesGoOffOnceAndPumpsBlowOncePerPump) {
    // Answers for one mine and one station's pumps from plain fields, and notes each action in the
    // shared call list. startPumpBlast does not change the pump state, so the test sets pumps by
    // hand to mark one as blown.
    struct Mines : RecordingEventServices {
        bool armed = true;
        int mineState = 1;
        bool off = false;
        bool minesOff() override { return off; }
        bool mine(int, bool& a, int& s) override {
            a = armed, s = mineState;
            return true;
        }
        void setMineState(int id, int s) override {
            note("mine %g state %g", id, s);
            mineState = s;
        }
        void activateMine(int id) override { note("activate %g", id); }
        void mineExplosion(int id) override { note("puff %g", id); }
        int pumps = 0;
        int pumpState(int) override { return pumps; }
        void startPumpBlast(int id, int pump) override { note("blast %g %g", id, pump); }
    } s;
    // Mode 1 is recording, so states 1 and 2 of the mine are written to the record before the mine
    // itself is set to 2 and activated.
    s.mode = 1;
    triggerMine(9, s);
    EXPECT_EQ(s.calls, (std::vector<std::string>{"record 956 9 1", "record 956 9 2", "mine 9 state 2",
                                                 "activate 9", "puff 9"}));
    s.calls.clear();
    s.off = true;
    triggerMine(9, s);
    EXPECT_TRUE(s.calls.empty());

    hitPetrolPump(4, 1, true, s);
    EXPECT_EQ(s.calls, (std::vector<std::string>{"damage charge 6200", "second flags 32", "blast 4 1"}));
    s.calls.clear();
    // Each pump has two bits in the state, so 3 << 2 fills those of pump 1 and leaves pump 2
    // clear; that is why pump 2 can still blow at the end. Its hit passes false, which gives the
    // blast without the damage charge.
    s.pumps = 3 << 2;  // pump 1 already blown: no charge, no blast
    hitPetrolPump(4, 1, true, s);
    hitPetrolPump(4, 99, true, s);  // no such pump
    hitPetrolPump(4, -1, true, s);
    EXPECT_TRUE(s.calls.empty());
    hitPetrolPump(4, 2, false, s);
    EXPECT_EQ(s.calls, std::vector<std::string>{"blast 4 2"});
}

}  // namespace
