/*
 * Runs takeOverDriverVehicle against a fake world that writes each action to a journal, and
 * compares that journal with the expected steps. Comparing whole journals checks the order of the
 * steps and also that nothing extra was done. The fake's fields choose the path: a refused trade,
 * a vehicle already loaded, one brought by the room switch or by loading, or one that never comes.
 * The paths that end the program run in a child process and are judged by its exit code and log.
 * The last test uses the game's own world instead, to check the bytes of the recorded message.
 */
#include "game/in_game/vehicle_takeover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/warning_log.h"
#include "game/network/game_message_codec.h"
#include "game/network/game_messages.h"
#include "testkit/recording_message_services.h"

namespace vehicle_takeover_test {

// The second field is the same for every slot, so two ids made for one slot compare equal.
PlayerId player(int slot) {
    return PlayerId{slot, 1};
}

// The player is the buyer and the driver the seller, which is why the journal reads "trade 2 1".
constexpr int kPlayer = 1, kDriver = 2;
constexpr int kOldTruck = 100001, kNewTruck = 200007;

// The world as the change sees it, every step written to a journal.
class FakeTakeOverWorld : public TakeOverWorld {
public:
    // Holds actions only. Questions such as vehicleLoaded or headlightMode leave no line, so
    // asking them more often or in another order does not break a test.
    std::vector<std::string> journal;
    std::map<int, int> vehicles{{kPlayer, kOldTruck}, {kDriver, kNewTruck}};
    // Both trucks start in the same module, so the plain path has no camera module line; a test
    // that wants one changes the new truck's module.
    std::map<int, std::string> modules{{kOldTruck, "ab"}, {kNewTruck, "ab"}};
    std::map<int, bool> loaded{{kOldTruck, true}, {kNewTruck, true}};
    bool loaderFinishes = true;
    bool driverOnRoad = true;
    // 0 lets the change go on; the refusal test uses -2.
    int tradeResult = 0;
    bool budgetLow = false;
    // What loading the new truck does: bring it, or fail.
    bool roomSwitchBringsIt = false;
    bool loadingBringsIt = true;
    int headlights = 2;

    void note(const std::string& line) { journal.push_back(line); }

    bool finishBackgroundLoad(double timeout) override {
        note("finish load " + std::to_string(static_cast<int>(timeout)));
        return loaderFinishes;
    }
    void noteRoomSwitch() override { note("room switch frame"); }
    int vehicleObjectOf(PlayerId p) override {
        auto found = vehicles.find(p.slot);
        // -1 stands for a player without a vehicle, which is how the test with the erased driver
        // stops the change.
        return found == vehicles.end() ? -1 : found->second;
    }
    std::string objectModule(int id) override { return modules[id]; }
    bool objectPlacement(int id, std::string& room, qvMatrix& matrix) override {
        // Only the new truck has a placement, so the room and matrix recorded can come from no
        // other object.
        if (id != kNewTruck) return false;
        room = "ab_room2";
        matrix = qvMatrix();
        matrix.row[3] = qvVector(10, 20, 30);
        return true;
    }
    bool roadPlace(PlayerId p, std::string& module, std::string& room) override {
        // The change must ask for the driver's place, not the player's. Its module, bf, differs
        // from the trucks' ab, so "switch bf bf_r1" shows which place was used.
        EXPECT_EQ(p, player(kDriver));
        if (!driverOnRoad) return false;
        module = "bf";
        room = "bf_r1";
        return true;
    }
    void storePositions() override { note("store positions"); }
    int trade(PlayerId seller, PlayerId buyer) override {
        note("trade " + std::to_string(seller.slot) + " " + std::to_string(buyer.slot));
        return tradeResult;
    }
    void recordChange(int newObject, int oldObject, const std::string& module, const std::string& room,
                      const qvMatrix& matrix) override {
        // One matrix element is enough to show that the placement was passed on: 20 is the y that
        // objectPlacement gives the new truck.
        note("record " + std::to_string(newObject) + " " + std::to_string(oldObject) + " " + module + " " +
             room + " " + std::to_string(static_cast<int>(matrix.row[3].y)));
    }
    bool vehicleLoaded(int id) override { return loaded[id]; }
    void parkVehicle(int id, PlayerId owner) override {
        note("park " + std::to_string(id) + " for " + std::to_string(owner.slot));
    }
    void setRecordOwner(int id, PlayerId p, bool own) override {
        note("owner " + std::to_string(id) + " " + std::to_string(p.slot) + (own ? " own" : ""));
    }
    void setLocalTruck(int id) override { note("local truck " + std::to_string(id)); }
    void driveVehicle(int id, PlayerId p) override {
        note("drive " + std::to_string(id) + " " + std::to_string(p.slot));
    }
    void setLastCameraModule(const std::string& module) override { note("camera module '" + module + "'"); }
    void switchRoom(const std::string& module, const std::string& room) override {
        note("switch " + module + " " + room);
        // Lets the vehicle arrive as a side effect of the switch, so the change has to check again
        // before it loads anything.
        if (roomSwitchBringsIt) loaded[kNewTruck] = true;
    }
    bool budgetBelowSizeOf(int) override { return budgetLow; }
    // The budget stays low after this, so the single "unload first" expected below also shows that
    // one vehicle is unloaded, with no loop until there is room.
    void unloadFirstVehicle() override { note("unload first"); }
    void loadObject(int id) override {
        note("load " + std::to_string(id));
        if (loadingBringsIt) loaded[id] = true;
    }
    // Any other truck answers 0, so "lights 2" in the journal proves the mode was read from the
    // old truck and carried over to the new one.
    int headlightMode(int id) override { return id == kOldTruck ? headlights : 0; }
    void attachViewer(int id, int mode) override {
        note("attach " + std::to_string(id) + " lights " + std::to_string(mode));
    }
    void updateCargoMass() override { note("cargo mass"); }
};

// The steps up to and including the trade, which a refused change goes through as well.
const std::vector<std::string> kBefore = {"finish load 30", "room switch frame", "store positions",
                                          "trade 2 1"};
// What follows an agreed trade on every path, whether or not the new vehicle is loaded yet.
const std::vector<std::string> kSwap = {"record 200007 100001 ab ab_room2 20", "park 100001 for 2",
                                        "owner 200007 1 own", "owner 100001 2", "local truck 200007"};

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(VehicleTakeOver, ALoadedVehicleIsDrivenOffAndTheViewerMovesToIt) {
    FakeTakeOverWorld w;
    ASSERT_TRUE(takeOverDriverVehicle(w, player(kPlayer), player(kDriver)));
    // A loaded vehicle is driven directly, with no room switch and no load line.
    EXPECT_EQ(w.journal,
              joined({kBefore, kSwap, {"drive 200007 1", "attach 200007 lights 2", "cargo mass"}}));

    // In another module the monitor remembers the one the player came from.
    FakeTakeOverWorld other;
    other.modules[kNewTruck] = "bf";
    ASSERT_TRUE(takeOverDriverVehicle(other, player(kPlayer), player(kDriver)));
    EXPECT_NE(std::find(other.journal.begin(), other.journal.end(), "camera module 'ab'"),
              other.journal.end());
}

TEST(VehicleTakeOver, ARefusedTradeChangesNothing) {
    FakeTakeOverWorld w;
    w.tradeResult = -2;
    EXPECT_FALSE(takeOverDriverVehicle(w, player(kPlayer), player(kDriver)));
    // The journal ends with the trade: waiting for the loader and storing positions come before
    // it, but no vehicle or owner is touched after a refusal.
    EXPECT_EQ(w.journal, kBefore);

    // Nor is anything done without two vehicles.
    FakeTakeOverWorld none;
    none.vehicles.erase(kDriver);
    EXPECT_FALSE(takeOverDriverVehicle(none, player(kPlayer), player(kDriver)));
    // Even the wait for the loader is skipped, so the vehicles are looked up before the first
    // action.
    EXPECT_TRUE(none.journal.empty());
}

TEST(VehicleTakeOver, AnAbsentVehicleIsFetchedByItsDriversRoomThenByLoading) {
    // The room switch brings it.
    FakeTakeOverWorld w;
    w.loaded[kNewTruck] = false;
    w.roomSwitchBringsIt = true;
    ASSERT_TRUE(takeOverDriverVehicle(w, player(kPlayer), player(kDriver)));
    // There is no load line, because the vehicle was found loaded after the switch.
    EXPECT_EQ(w.journal,
              joined({kBefore,
                      kSwap,
                      {"switch bf bf_r1", "camera module ''", "attach 200007 lights 2", "cargo mass"}}));

    // Loading it, after making room in a full budget.
    FakeTakeOverWorld full;
    // The room switch leaves it absent here, so loading has to bring it, and the unloading must
    // come before the load.
    full.loaded[kNewTruck] = false;
    full.budgetLow = true;
    ASSERT_TRUE(takeOverDriverVehicle(full, player(kPlayer), player(kDriver)));
    EXPECT_EQ(full.journal, joined({kBefore,
                                    kSwap,
                                    {"switch bf bf_r1", "unload first", "load 200007", "camera module ''",
                                     "attach 200007 lights 2", "cargo mass"}}));
}

// The fatal report goes to the log, which the test reads after the death.
// A death test runs again in a new process, so the log's name is one both
// processes make alike: the test's own.
class VehicleTakeOverDeathTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This style starts the test program again for the child, which runs SetUp and the test
        // body anew up to the fatal statement.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        log = ::testing::TempDir() + "rovan_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
    }
    void TearDown() override { std::remove(log.c_str()); }
    std::string dies(FakeTakeOverWorld& w) {
        // Removes any older log, so that the text read below can only come from this run.
        std::remove(log.c_str());
        EXPECT_EXIT(
            {
                setWarningLogName(log.c_str());
                takeOverDriverVehicle(w, player(kPlayer), player(kDriver));
                std::exit(0);
            },
            ::testing::ExitedWithCode(kFatalExitCode), "");
        std::ifstream in(log);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string log;
};

TEST_F(VehicleTakeOverDeathTest, AVehicleThatCannotBeBroughtEndsTheProgram) {
    FakeTakeOverWorld w;
    w.loaded[kNewTruck] = false;
    w.loadingBringsIt = false;
    // A module of its own for the vehicle tells the two names in the report apart: bf is the
    // driver's road module, tr the vehicle's.
    w.modules[kNewTruck] = "tr";
    const std::string report = dies(w);
    EXPECT_NE(report.find("(Vehicle after change plases not found bf/tr)"), std::string::npos) << report;
}

TEST_F(VehicleTakeOverDeathTest, ALoaderThatNeverFinishesEndsTheProgramNamingTheModule) {
    FakeTakeOverWorld w;
    w.loaderFinishes = false;
    const std::string report = dies(w);
    EXPECT_NE(report.find("module loader did not finish for the vehicle's module ab"), std::string::npos)
        << report;
}

// The change goes into a recording as message 958 with the new and old
// ids, the new vehicle's module and room and its stored matrix.
TEST(VehicleTakeOver, TheChangeIsRecordedAsMessage958) {
    testkit::RecordingMessageServices services;
    services.mode = 1;
    setGameMessageServices(&services);
    TakeOverWorld game;  // the game's own record step
    qvMatrix matrix;
    matrix.row[3] = qvVector(10, 20, 30);
    game.recordChange(kNewTruck, kOldTruck, "ab", "ab_room2", matrix);
    // Taken out before the first ASSERT, since a failed one leaves the test and the services are a
    // local object.
    setGameMessageServices(nullptr);
    ASSERT_EQ(services.recorded.size(), 1u);
    EXPECT_EQ(services.recorded[0].first, 958);
    VehicleChange change;
    // Reading the message back would miss a layout mistake that encoder and decoder share, so the
    // bytes are compared as well.
    ASSERT_TRUE(decodeVehicleChange(services.recorded[0].second, change));
    EXPECT_EQ(change.newVehicleId, kNewTruck);
    EXPECT_EQ(change.oldVehicleId, kOldTruck);
    EXPECT_EQ(change.module, "ab");
    EXPECT_EQ(change.room, "ab_room2");
    EXPECT_EQ(change.matrix.row[3].z, 30.0f);
    // Byte for byte: ids little-endian, names in 32-byte fields, the
    // matrix as 12 floats (rows, then the translation).
    std::vector<uint8_t> golden(VehicleChange::kBodySize, 0);
    // Lowest byte first: 200007 is 0x30D47 and is written as 47 0D 03 00.
    auto put = [&](size_t at, uint32_t v) {
        for (int b = 0; b < 4; ++b) golden[at + b] = static_cast<uint8_t>(v >> (8 * b));
    };
    auto putFloat = [&](size_t at, float f) {
        uint32_t bits;
        // Copies the float's bits unchanged; a cast would convert the value to a whole number.
        std::memcpy(&bits, &f, 4);
        put(at, bits);
    };
    // The fields follow one another: the new id at 0, the module at 4, the room at 36, the matrix
    // at 68 and the old id at 116, after 48 bytes of floats.
    put(0, kNewTruck);
    // Only the letters are copied; the rest of the field stays zero from the vector's fill, so the
    // encoder must pad with zeros too.
    std::memcpy(&golden[4], "ab", 2);
    std::memcpy(&golden[36], "ab_room2", 8);
    const float m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30};
    for (int i = 0; i < 12; ++i) putFloat(68 + 4 * static_cast<size_t>(i), m[i]);
    put(116, kOldTruck);
    EXPECT_EQ(services.recorded[0].second, golden);
}

}  // namespace vehicle_takeover_test
