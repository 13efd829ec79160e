// The trading world of the loading tests stretched to a chain of twelve
// nodes t0..t11, 50 m apart, every node a destination for police and
// racketeer cars; the fine and violation texts in the message table; three
// identities (an honest officer, one who takes bribes, a woman); and a game
// link that also records the states of the ambush posts' objects.
#pragma once

#include <memory>
#include <string>

#include "ai/rules/tests/loading_fixture.h"
#include "ai/world/ai_task.h"
#include "ai/world/identity_record.h"
#include "ai/world/road_records.h"
#include "ai/world/route_ends.h"

struct LawLink : ReportingLink {
    void setPinObjectState(int number, int state) override {
        calls.push_back("pin " + std::to_string(number) + " " + std::to_string(state));
    }
    void setMineObjectState(int number, int state) override {
        calls.push_back("mine " + std::to_string(number) + " " + std::to_string(state));
    }
    bool saw(const std::string& line) const {
        for (const std::string& c : calls)
            if (c == line) return true;
        return false;
    }
    // The banner lines only.
    std::vector<std::string> banners() const {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.rfind("banner ", 0) == 0) out.push_back(c);
        return out;
    }
};

class LawTest : public LoadingTest {
protected:
    static constexpr int32_t kHonestOfficer = 0;
    static constexpr int32_t kCorruptOfficer = 1;
    static constexpr int32_t kWoman = 2;

    testkit::RoadNetworkBuilder network() const override {
        return testkit::RoadNetworkBuilder::chain(12, 50.0, "t");
    }
    void SetUp() override {
        LoadingTest::SetUp();
        installGameLink(&law);
        for (const auto& n : roadNetwork().nodes) n->flags |= kNodeDestination;
        auto& messages = worldTables().messages;
        for (auto [key, text] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"FINE_IM", "cargo %.0f"},
                 {"FINE_ACCIDENT", "accident %.0f"},
                 {"FINE_SPEEDING", "speeding %.0f"},
                 {"FINE_RED_LIGHT", "red light %.0f"},
                 {"FINE_BRIBERY", "bribery %.0f %s%n"},
                 {"FINE_STOLEN", "stolen %.0f"},
                 {"VIOLATION_WRONG_SIDE", "wrong side"},
                 {"VIOLATION_REVERSE_GEAR", "reverse gear"},
                 {"VIOLATION_ILLEGAL_PARKING", "parking"},
                 {"VIOLATION_CROSSING_FULL_LINE", "full line"},
                 {"VIOLATION_CHANGING_LANE", "lane"},
                 {"VIOLATION_NEGLIGENCE", "negligence"}})
            messages.push_back(makePair(schemeKernel(), makeIdentifier(key), makeString(text)));
        auto& identities = worldTables().identities;
        for (auto [sex, flags] : {std::pair{1, 0}, std::pair{1, kIdentityTakesBribes}, std::pair{2, 0}}) {
            auto identity = std::make_unique<IdentityRecord>();
            identity->sex = sex;
            identity->flags = flags;
            identities.push_back(std::move(identity));
        }
    }
    void TearDown() override {
        worldTables().identities.clear();
        worldTables().ambushes.clear();
        worldTables().obstacles.clear();
        LoadingTest::TearDown();
    }

    // A car of the kind standing at the node.
    AI_Player& car(const char* name, int32_t kind, const char* at) {
        AI_Player& p = driver(name, kCar);
        p.kind = kind;
        p.setPosition(PositionId(node(at)));
        return p;
    }
    // The human driver standing at the node.
    AI_Player& liveAt(const char* at) {
        AI_Player& p = liveDriver();
        p.setPosition(PositionId(node(at)));
        return p;
    }
    // Runs every task of the list that falls due within `seconds`.
    void runTasksFor(double seconds) {
        const double end = aiTime() + seconds;
        while (aiTime() < end) {
            setAiTime(aiTime() + 0.5);
            aiTaskList().runScheduledTask(aiTime());
        }
    }
    bool hasWayPoint(const AI_Player& p, int key) const {
        for (const TrajectoryPoint& t : p.trajectory)
            if (t.key == key) return true;
        return false;
    }

    LawLink law;
};
