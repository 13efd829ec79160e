// The viewer's test road and its return-point nodes.
#include "testkit/viewer_road.h"

#include <algorithm>
#include <bit>

#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/game_link.h"
#include "platform/fs.h"
#include "testkit/recording_game_link.h"
#include "testkit/road_network_builder.h"

namespace testkit {

namespace {
constexpr int kReturnPointCode = 11;

// The road's own game when the test brings none: no room of tasks, no
// weather clock, no world object loaded or loadable on demand, and the
// players' messages left to the simulation.
struct RoadOnlyGame : RecordingGameLink {
    RoadOnlyGame() {
        hasRoom = false;
        hour = -1.0;
    }
    bool anmObjModuleFlag(int) override { return false; }
    void loadAnmObj(int) override {}
    int onWorldEvent(PlayerId, int, void*) override { return -1; }
    void onPresentEvent(PresentId, int) override {}
};
}  // namespace

ViewerRoad::ViewerRoad(GameLink* link) {
    if (!link) {
        ownLink_ = std::make_unique<RoadOnlyGame>();
        link = ownLink_.get();
    }
    platform::makeDirectory("ENV");
    RoadNetworkBuilder roads;
    roads.room(kRoom);
    const int a = roads.node("v0", {kRoadX, kStartY, 0});
    const int b = roads.node("v1", {kRoadX, kEndY, 0});
    roads.road(a, b, 10);
    roads.save("ENV/viewer.way");
    clearTasks();
    loadAIWorld("ENV", link);
}

ViewerRoad::~ViewerRoad() {
    shutdownAI();
    // The simulation keeps the link it was loaded with; its own one goes
    // with the road.
    if (ownLink_ && gameLink() == ownLink_.get()) installGameLink(nullptr);
}

TagRecord returnPointNode(int id, const std::vector<std::pair<qvVector, qvVector>>& entries,
                          const std::string& room) {
    std::vector<uint32_t> words;
    auto put = [&words](float f) { words.push_back(std::bit_cast<uint32_t>(f)); };
    for (const auto& [point, direction] : entries) {
        for (float f : {point.x, point.y, point.z}) put(f);
        for (float f : {direction.x, direction.y, direction.z}) put(f);
    }
    if (!room.empty()) {
        // The name's bytes in memory order, NUL-ended, padded to whole words.
        const size_t first = words.size();
        words.resize(first + room.size() / sizeof(uint32_t) + 1, 0);
        for (size_t i = 0; i < room.size(); ++i)
            words[first + i / sizeof(uint32_t)] |= uint32_t{static_cast<unsigned char>(room[i])}
                                                   << (8 * (i % sizeof(uint32_t)));
    }
    TagRecord t;
    t.code = kReturnPointCode;
    t.value = 10 * id + static_cast<int>(entries.size());
    t.wordCount = static_cast<int32_t>(words.size());
    if (!words.empty()) {
        t.words = std::make_unique<uint32_t[]>(words.size());
        std::copy(words.begin(), words.end(), t.words.get());
    }
    return t;
}

}  // namespace testkit
