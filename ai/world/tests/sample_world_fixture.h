// The simulation's part of the sample world (sim_run_world.h) loaded and
// started as the game loads and starts it: written into a fresh folder, its
// tech list read, every data file read through the steps of the life cycle.
// A test adds the hooks of the rules it needs before the start.
#pragma once

#include <gtest/gtest.h>

#include "ai/rules/data_tables.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/game_config.h"
#include "physics/car_tech.h"
#include "physics/tech_file.h"
#include "physics/trash_tech.h"
#include "scheme/scheme_messages.h"
#include "testkit/recording_game_link.h"
#include "testkit/sim_run_world.h"
#include "testkit/temp_dir.h"

template <class Link = testkit::RecordingGameLink>
class SampleWorldTest : public ::testing::Test {
protected:
    SampleWorldTest() : dir(testkit::TempDir::Enter::Yes) {}
    void SetUp() override {
        ASSERT_TRUE(testkit::writeSimRunWorld("."));
        ASSERT_EQ(readTechFile(".\\trucks.tch"), 0);
        readTrashTech(".\\trucks.tch", false);
        LifeCycleHooks hooks;
        addDataFileHooks(hooks);
        addHooks(hooks);
        installLifeCycleHooks(hooks);
        loadAIWorld("ENV", &link);
        startAI(nullptr, 0, nullptr);
    }
    void TearDown() override {
        shutdownAI();
        installLifeCycleHooks(LifeCycleHooks());
        keptConfiguration() = KeptConfiguration();
        aiStartState() = AiStartState();
        setSchemeErrorCallback(nullptr);
        schemeLog = stderr;
        installGameLink(nullptr);
        vehicleCount = 0;
        trashCount = 0;
    }
    // The steps of other units the test wants at the start.
    virtual void addHooks(LifeCycleHooks& hooks) { (void)hooks; }

    testkit::TempDir dir;
    Link link;
};
