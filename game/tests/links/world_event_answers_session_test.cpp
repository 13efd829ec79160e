// The game's own answers to the simulation's player and present messages
// in a new single game on the sample world, headless: the local player
// announced takes the driver's logo and photo from the driver's profile
// (holding the logo's slot so no computer company draws it, and letting
// the one it held before go), and a present's object placed again is sized
// by its roadside kind's cluster.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ai/rules/player_accessors.h"
#include "ai/rules/present_data.h"
#include "ai/world/ai_player.h"
#include "ai/world/game_link.h"
#include "ai/world/player_list.h"
#include "ai/world/present_record.h"
#include "ai/world/simulation_state.h"
#include "ai/world/world_registries.h"
#include "ai/world/world_walkers.h"
#include "engine/anm_registry.h"
#include "game/saves/driver_profile.h"
#include "game/tests/sample_session_fixture.h"
#include "moving/roadside_kinds.h"
#include "physics/trash_tech.h"
#include "platform/storage.h"
#include "render/overlay.h"
#include "vehicles/placement/world_events.h"

namespace {

using sample_session::SampleSessionTest;

class WorldEventAnswersSession : public SampleSessionTest {
protected:
    void TearDown() override {
        SampleSessionTest::TearDown();
        currentDriverName().clear();
    }
    // The driver's page keeps a chosen look in the driver's profile.
    static void keepLookInProfile(const DriverLook& look) {
        auto file = openDriverFile(currentDriverName(), kProfileReadWrite);
        ASSERT_NE(file, nullptr) << currentDriverName();
        file->root().writeStream(kSettingsStream, writeSettingsStream(look));
        ASSERT_EQ(file->commit(), platform::kStorageOk);
    }
};

TEST_F(WorldEventAnswersSession, TheAnnouncedLocalPlayerTakesTheDriversLogoAndPhoto) {
    // A driver made on the driver page, with its profile.
    currentDriverName() = "Ann";
    {
        auto file = openDriverFile("Ann", kProfileCreate);
        ASSERT_NE(file, nullptr);
        fillNewProfile(file->root(), DriverLook{});
        ASSERT_EQ(file->commit(), platform::kStorageOk);
    }
    ASSERT_NO_FATAL_FAILURE(startNewGame());
    frames(2);
    const PlayerId live = getLivePlayer();
    ASSERT_FALSE(live == noPlayer());
    const int before = playerRecord(live).logo;
    ASSERT_GE(before, 0);
    ASSERT_LT(before, kLogoSlots);
    const auto& slots = simulationState().logoSlots;
    EXPECT_TRUE(slots[static_cast<size_t>(before)] & kLogoTaken) << "the start's logo is held";

    // A look other than the start's, kept as the driver's page keeps it.
    const DriverLook chosen{before == 2 ? 3 : 2, 1};
    ASSERT_NO_FATAL_FAILURE(keepLookInProfile(chosen));
    const WorldEventGame& game = worldEventGame();
    ASSERT_NE(game.announceLocalPlayer, nullptr) << "the game answers the local player's announcement";
    game.announceLocalPlayer(live);

    EXPECT_EQ(playerRecord(live).logo, chosen.logo);
    EXPECT_EQ(getPlayerImage(live), chosen.photo + 1);
    EXPECT_TRUE(slots[static_cast<size_t>(chosen.logo)] & kLogoTaken);
    EXPECT_FALSE(slots[static_cast<size_t>(before)] & kLogoTaken) << "the old logo is free again";
}

TEST_F(WorldEventAnswersSession, APresentPlacedAgainIsSizedByItsKindsCluster) {
    ASSERT_NO_FATAL_FAILURE(startNewGame());
    frames(2);
    AnmRegistry* registry = worldEventGame().registry;
    ASSERT_NE(registry, nullptr);
    ASSERT_NE(worldEventGame().simVehicleClusterSize, nullptr) << "the game answers the clusters' sizes";
    // A size no cluster of the sample world has.
    constexpr uint32_t kStale = 0x7654321;
    int sized = 0;
    for (PresentId p = firstPresent(); !(p == noPresent()); p = nextPresent(p)) {
        const int32_t id = presentRecord(p).object;
        AnmObject* object = id >= 0 ? registry->getObject(id) : nullptr;
        if (!object || (getPresentFlags(p) & kPresentClassSemitrailer)) continue;
        GetPresentData data;
        getPresentData(gameLink()->currentPlayerId(), p, data);
        ASSERT_GE(data.objectTech, 0);
        ASSERT_LT(data.objectTech, kMaxTrashTech);
        const auto* cluster = static_cast<const OverlayItem*>(roadsideClusters[data.objectTech].variant[0]);
        ASSERT_NE(cluster, nullptr) << "the sample world's roadside kind " << data.objectTech << " has its cluster";
        object->size = kStale;
        EXPECT_EQ(onPresentEvent(p, kPresentEventPlaced), 0);
        EXPECT_EQ(registry->getObject(id)->size, cluster->size()) << id;
        ++sized;
    }
    EXPECT_GT(sized, 0) << "the sample world's new game places presents with roadside objects";
}

}  // namespace
