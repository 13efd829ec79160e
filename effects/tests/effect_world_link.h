// The effects' world as the recording link shows it to the effects (its
// modules, its drawing surface's palette and, unless left out, its
// foreground), whether a room runs a task of a name, and a room loaded
// with full settings whose installed steps are taken out again after.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "effects/room_effects.h"
#include "net/system_view.h"
#include "testkit/effect_world.h"
#include "testkit/recording_effects_link.h"
#include "testkit/temp_dir.h"

namespace effects_test {

inline void showEffectWorld(testkit::RecordingEffectsLink& link, testkit::EffectWorld& world,
                            bool foreground = true) {
    link.foreground = foreground ? world.foreground.get() : nullptr;
    link.modules["common"] = world.common.get();
    link.modules["trucks"] = world.trucks.get();
    link.palette = &world.palette;
}

inline bool hasTask(NetSystemBase& room, const char* name) {
    for (Task* t = room.taskManager().firstTask(); t; t = static_cast<Task*>(t->next()))
        if (std::string(t->name() ? t->name() : "") == name) return true;
    return false;
}

class EffectRoomTest : public ::testing::Test {
protected:
    EffectRoomTest() : dir(testkit::TempDir::Enter::Yes) {
        showEffectWorld(link, world);
        link.settings = {100, 100};
    }
    ~EffectRoomTest() override {
        for (int s = 0; s < static_cast<int>(RoomStep::Count); ++s)
            installRoomStep(static_cast<RoomStep>(s), nullptr);
        room.reset();
    }

    // Loading a room: the entry, then the module set-up.
    void load() {
        startRoomEffects(room.get());
        createModuleEffects(room.get());
    }
    bool hasTask(const char* name) const { return effects_test::hasTask(*room, name); }

    testkit::TempDir dir;
    testkit::EffectWorld world;
    testkit::RecordingEffectsLink link;
    std::unique_ptr<NetSystemBase> room = std::make_unique<NetSystemBase>();
};

}  // namespace effects_test
