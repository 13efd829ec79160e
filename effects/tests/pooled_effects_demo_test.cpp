// Two stations from end to end, pinned: with every effect off, a burst of
// car parts on station A shows nothing there but leaves one 52-byte kind-3
// effect record in its outgoing packet; station B, whose room's effects
// were set up by its steps, replays the record from the received bytes:
// its ten pieces fall at 9.81 m/s², are drawn nearest first, and are gone
// after their 3 s.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "effect_world_link.h"
#include "effects/animated_effect_steps.h"
#include "effects/effect_event.h"
#include "effects/effect_pools.h"
#include "effects/pedestrians.h"
#include "effects/room_effects.h"
#include "effects/sort_node.h"
#include "effects/spawners.h"
#include "engine/name_table.h"
#include "net/event_packet.h"
#include "platform/crt.h"
#include "testkit/effect_event_writer.h"
#include "testkit/effect_world.h"
#include "testkit/recording_effects_link.h"
#include "testkit/recording_view.h"
#include "testkit/temp_dir.h"

namespace {

class PooledEffectsDemoTest : public effects_test::EffectRoomTest {
protected:
    PooledEffectsDemoTest() {
        link.viewer = qvVector(0, 0, 100);
        platform::crtSrand(7);
        view.context->setHardwareMode(kDeviceMode);
        installAnimatedEffectSteps();
    }
    ~PooledEffectsDemoTest() override { releaseModuleEffects(); }

    testkit::RecordingView view;
};

TEST_F(PooledEffectsDemoTest, ACarPartBurstFromOneStationFallsOnTheOther) {
    const qvVector impact(0, 30, 2), direction(0, -1, 0), carried(0, 0, 6);

    // Station A: every effect off, a network game.
    EventPacket outgoing;
    link.packet = &outgoing;
    link.role = 1;
    link.settings = {0, 100};
    startRoomEffects(room.get());
    createModuleEffects(room.get());
    spawnCarParts(impact, direction, carried, 2, 10, 0.4f, true);
    EXPECT_EQ(carPartPool->usedCount(), 0);
    ASSERT_EQ(outgoing.recordCount(), 1);
    outgoing.rewind();
    int id = 0, n = 0;
    uint8_t record[64];
    ASSERT_EQ(outgoing.readData(&id, record, &n, sizeof record), EventPacket::kRecord);
    EXPECT_EQ(id, kEffectEventMessage);
    ASSERT_EQ(n, 52);
    EXPECT_EQ(record[0], 3);
    EXPECT_EQ(std::vector<uint8_t>(record, record + n),
              testkit::carPartsEvent(impact, direction, carried, 2, 10, 0.4f));
    const std::vector<uint8_t> wire(outgoing.bytes(), outgoing.bytes() + outgoing.size());
    releaseModuleEffects();

    // Station B: its own room with full settings, set up by the steps.
    room = std::make_unique<NetSystemBase>();
    room->frameStep = 0.1;
    link.packet = nullptr;
    link.settings = {100, 100};
    startRoomEffects(room.get());
    createModuleEffects(room.get());
    room->runFrame(0.1);  // the pools' manager starts a frame after the entry
    qvNode* sort = roomEffects().sortNode;
    ASSERT_NE(sort, nullptr);
    EXPECT_EQ(world.foreground->childList(0), sort);
    EXPECT_NE(twinsCollector(), nullptr);
    EXPECT_NE(peopleNode(), nullptr);
    EXPECT_EQ(NameTable::find(kPeopleName), reinterpret_cast<void*>(&peopleGenerator));

    EventPacket received;
    ASSERT_EQ(received.assign(wire.data(), static_cast<int>(wire.size())), 0);
    ASSERT_EQ(received.readData(&id, record, &n, sizeof record), EventPacket::kRecord);
    EXPECT_EQ(replayEffectEvent(id, record, n), 1);
    ASSERT_EQ(carPartPool->usedCount(), 10);
    int hung = 0;
    for (qvNode* c = sort->childList(0); c; c = c->nextSibling()) ++hung;
    EXPECT_EQ(hung, 10);

    std::vector<float> rising;
    for (PooledObject* o = carPartPool->firstUsed(); o; o = carPartPool->nextUsed(o))
        rising.push_back(static_cast<CarPartPiece*>(o)->velocity.z);
    room->runFrame(0.1);
    int i = 0;
    for (PooledObject* o = carPartPool->firstUsed(); o; o = carPartPool->nextUsed(o), ++i)
        EXPECT_NEAR(static_cast<CarPartPiece*>(o)->velocity.z, rising[i] - 0.981f, 1e-4);

    // Drawn nearest first, seen from behind the impact.
    view.context->setCamera(translationMatrix(qvVector(0, 10, -2)), qvMatrix());
    view.gfx.keepVertices(true);
    sort->render(0, view.context.get());
    std::vector<float> depths;
    for (const std::vector<uint8_t>& v : view.gfx.keptVertices()) {
        float y;
        std::memcpy(&y, v.data() + 4, sizeof y);
        depths.push_back(y);
    }
    EXPECT_EQ(depths.size(), 10u);
    EXPECT_TRUE(std::is_sorted(depths.begin(), depths.end()));

    for (int frame = 0; frame < 31; ++frame) room->runFrame(0.1);
    EXPECT_EQ(carPartPool->usedCount(), 0);
    EXPECT_EQ(sort->childList(0), nullptr);
}

}  // namespace
