// The running game's own answers to what the session, the saves and the
// world events ask, in a new single game on the sample world: the texture
// state from the display and the machine, the presents' world objects, and
// a save with the simulation's stream dated by the clock.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ai/rules/present_data.h"
#include "ai/world/present_record.h"
#include "ai/world/world_registries.h"
#include "ai/world/world_walkers.h"
#include "engine/anm_registry.h"
#include "game/saves/driver_profile.h"
#include "game/saves/save_picture.h"
#include "game/saves/saved_game.h"
#include "game/session/world_objects.h"
#include "game/tests/sample_session_fixture.h"
#include "platform/clock.h"
#include "platform/storage.h"
#include "vehicles/placement/anm_obj_record.h"

namespace {

class SessionAnswersTest : public sample_session::SampleSessionTest {
protected:
    AnmRegistry& registry() { return *app->world()->anmRegistry(); }
};

TEST_F(SessionAnswersTest, TheTextureStateComesFromTheDisplayAndTheMachine) {
    // Not the fixture's capable card: the game's own figures.
    sessionSteps().videoMemory = nullptr;
    sessionSteps().physicalMemory = nullptr;
    ASSERT_NO_FATAL_FAILURE(startNewGame());
    frames(3);
    // The software path has no 3-D device: the plain kind, whose local
    // memory (all of the display's) gives state 1.
    EXPECT_EQ(session().texture.acceleratorLevel, 2);
    EXPECT_EQ(session().texture.textureState, 1);
    EXPECT_EQ(warnings().find("Not enough texture memory"), std::string::npos) << warnings();
}

TEST_F(SessionAnswersTest, ThePresentsOfANewGameStandInTheWorld) {
    ASSERT_NO_FATAL_FAILURE(startNewGame());
    frames(20);
    std::set<int> classes;
    int presents = 0;
    for (PresentId p = firstPresent(); !(p == noPresent()); p = nextPresent(p)) {
        ++presents;
        const uint32_t flags = getPresentFlags(p);
        const int32_t id = presentRecord(p).object;
        const uint32_t presentClass = flags & kPresentClassMask;
        const bool roadside = presentClass == kPresentClassFuel || presentClass == kPresentClassContainer ||
                              presentClass == kPresentClassParked;
        // A mission is a semitrailer with its cargo.
        const bool semitrailer = (flags & kPresentClassSemitrailer) != 0;
        if (!roadside && !semitrailer) continue;
        ASSERT_GT(id, 0) << "present of flags " << flags << " without an object";
        AnmObject* object = registry().getObject(id);
        ASSERT_NE(object, nullptr) << id;
        if (semitrailer) {
            EXPECT_EQ(id / kAnmIdsPerBlock, kAnmBlockSemitrailers) << id;
            AnmObjRecord record;
            ASSERT_TRUE(loadAnmObjRecord(*object, kAnmModelVariantStep, &record)) << id;
            EXPECT_EQ(record.player, noPlayer()) << id;
        } else {
            EXPECT_EQ(id / 100000, 2) << id;
        }
        classes.insert(semitrailer ? kPresentClassSemitrailer : 0);
    }
    EXPECT_GT(presents, 0);
    // The sample world places both kinds.
    EXPECT_EQ(classes, (std::set<int>{0, kPresentClassSemitrailer}));
    EXPECT_EQ(warnings().find(kNoSemitrailerCluster), std::string::npos) << warnings();
    EXPECT_EQ(warnings().find("not found"), std::string::npos) << warnings();
    EXPECT_EQ(warnings().find("present of an unknown roadside tech"), std::string::npos) << warnings();
}

TEST_F(SessionAnswersTest, ASaveHoldsTheSimulationAndIsDatedNow) {
    // The driver page made the driver's profile, as it does for a new name.
    {
        auto profile = openDriverFile("Ann", kProfileCreate);
        ASSERT_NE(profile, nullptr);
        fillNewProfile(profile->root(), DriverLook{});
        ASSERT_EQ(profile->commit(), platform::kStorageOk);
    }
    currentDriverName() = "Ann";
    ASSERT_NO_FATAL_FAILURE(startNewGame());
    frames(5);
    const platform::LocalTime before = platform::localTime();
    ASSERT_TRUE(saveGame("Noon", 0)) << warnings();
    const platform::LocalTime after = platform::localTime();
    auto file = openDriverFile(currentDriverName(), kProfileRead);
    ASSERT_NE(file, nullptr);
    const platform::Storage* games = file->root().openStorage(kGamesStorage);
    ASSERT_NE(games, nullptr);
    const platform::Storage* game = games->openStorage("Noon");
    ASSERT_NE(game, nullptr);
    // The simulation's own stream: the one a load checks against the world.
    ASSERT_TRUE(game->hasStream(kSimulationStream));
    EXPECT_EQ(checkSavedGame(*game), "");
    SavePicture picture;
    ASSERT_TRUE(readSavePicture(*game->readStream("cont"), picture));
    // Dated by the clock (the minute may turn during the save).
    EXPECT_EQ(picture.year, before.year % 100);
    EXPECT_EQ(picture.month, before.month);
    EXPECT_EQ(picture.day, before.day);
    const int minute = picture.hour * 60 + picture.minute;
    EXPECT_GE(minute, before.hour * 60 + before.minute);
    EXPECT_LE(minute, after.hour * 60 + after.minute);
    currentDriverName().clear();
}

}  // namespace
