// Headless runs of the simulation and the state digest.
#include "testkit/sim_run.h"

#include <algorithm>
#include <cstring>

#include "ai/rules/ai_rules.h"
#include "ai/rules/order_loading.h"
#include "ai/world/ai_clock.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "ai/world/player_messages.h"
#include "ai/world/world_registries.h"
#include "physics/car_tech.h"
#include "physics/tech_file.h"
#include "physics/trash_tech.h"
#include "scheme/scheme_messages.h"
#include "testkit/sim_run_world.h"

namespace testkit {

namespace {

// FNV-1a over the bytes of each value.
class Digest {
public:
    // Takes whatever the overloads below don't match and hashes its bytes in memory order. It
    // suits plain numbers and enums; a type with pointers or padding would make equal values hash
    // differently. Doubles are compared by bits, so 0.0 and -0.0 give different digests.
    template <class T>
    void add(const T& value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char b : bytes) hash_ = (hash_ ^ b) * 1099511628211ull;
    }
    void add(const std::string& text) {
        for (char c : text) add(c);
        // The terminator marks where a text ends; without it "ab" then "c" would hash the same as
        // "a" then "bc".
        add('\0');
    }
    void add(const dvector3& v) {
        add(v.x);
        add(v.y);
        add(v.z);
    }
    // The two indices count as well as the words: generators with equal tables but different
    // places in them go on to draw different numbers.
    void add(const SubtractiveRandom& random) {
        for (uint32_t w : random.words()) add(w);
        add(random.firstIndex());
        add(random.secondIndex());
    }
    uint64_t value() const { return hash_; }

private:
    uint64_t hash_ = 14695981039346656037ull;
};

}  // namespace

bool SimRunLink::anmObjHasPhys(int id) {
    return std::find(loaded.begin(), loaded.end(), id) != loaded.end();
}

int SimRunLink::onWorldEvent(PlayerId, int kind, void* data) {
    ++playerMessages;
    // Only for this kind is `data` read as a `DeliveryReport`; other messages are counted and
    // their data left alone.
    if (kind == kMessageResult && data) {
        ++results;
        paid += static_cast<const DeliveryReport*>(data)->total;
    }
    return 1;
}

void SimRunLink::loadAnmObj(int id) {
    // Keeps each id in the list at most once, however often a load is asked for.
    if (!anmObjHasPhys(id)) loaded.push_back(id);
}

void SimRunLink::unloadAnmObj(int id) {
    loaded.erase(std::remove(loaded.begin(), loaded.end(), id), loaded.end());
}

SimRun::SimRun(double frame) : SimRun(frame, 0.0, nullptr) {}

SimRun::SimRun(double frame, double startClock, const platform::Storage* saved)
    : SimRun(SimStart{frame, startClock, saved, 0, nullptr, nullptr}) {}

SimRun::SimRun(SimStart start)
    : dir_(TempDir::Enter::Yes),
      link_(start.link ? std::move(start.link) : std::make_unique<SimRunLink>()),
      frame_(start.frame) {
    link_->clock = start.startClock;
    // The paths are relative and depend on `dir_`, the first member, having entered the fresh
    // folder already. On failure the constructor returns without throwing and `started_` stays
    // false, so callers have to ask `started()`.
    if (!writeSimRunWorld(".") || readTechFile(".\\trucks.tch") != 0) return;
    readTrashTech(".\\trucks.tch", false);
    installAiRules();
    // The clock generator is seeded from the clock the start finds: a fresh
    // run starts where a fresh program would.
    setAiTime(link_->clock);
    loadAIWorld("ENV", link_.get());
    startAI(start.saved, start.flags, start.settings);
    started_ = aiStartState().started;
}

// The simulation lives in globals, so each must be put back before another run in the same
// process, and two runs can't overlap. The link is uninstalled here in the body, before the
// members, and with them the link object, are destroyed.
SimRun::~SimRun() {
    shutdownAI();
    installLifeCycleHooks(LifeCycleHooks());
    installCycleHooks(CycleHooks());
    aiStartState() = AiStartState();
    setSchemeErrorCallback(nullptr);
    schemeLog = stderr;
    installGameLink(nullptr);
    vehicleCount = 0;
    trashCount = 0;
}

void SimRun::runFor(double seconds) {
    const double end = link_->clock + seconds;
    // The half frame absorbs rounding in the summed clock and rounds to the nearest whole frame.
    // With frames of 0.1 s, 0.24 s runs two frames and 0.26 s three.
    while (link_->clock + frame_ * 0.5 < end) {
        // The clock moves first, so the cycle already sees the new frame's time.
        link_->clock += frame_;
        doXCycle();
    }
}

uint64_t simStateDigest(bool savedPartsOnly) {
    Digest d;
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        const AI_Player& p = playerRecord(id);
        d.add(p.name());
        d.add(p.kind);
        d.add(p.state);
        d.add(p.flags);
        d.add(p.money);
        d.add(p.position.road.value);
        d.add(p.position.node.value);
        d.add(p.position.offset);
        d.add(p.position.segment);
        d.add(p.position.curve);
        d.add(p.coordinates);
        // Only the length of the route enters the digest, not its nodes.
        d.add(p.route.size());
    }
    presentList().forEach([&d](PresentId, const PresentRecord& present) {
        d.add(present.flags);
        d.add(present.position);
    });
    if (!savedPartsOnly) {
        d.add(worldRandom());
        d.add(clockRandom());
    }
    return d.value();
}

namespace {

// Gives the run peers by id only: the sending calls stay the inherited ones that drop their data.
struct ThreeStations : SimRunLink {
    std::vector<int32_t> gateStationIds() override { return {1, 5, 7}; }
    int32_t gateLocalStationId() override { return 1; }
};

}  // namespace

SimStart threeStationNetworkStart() {
    SimStart start;
    start.flags = kStartNetworkGame;
    start.link = std::make_unique<ThreeStations>();
    return start;
}

}  // namespace testkit
