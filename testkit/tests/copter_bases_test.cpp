// The helicopters' bases read back with the road file reader: each base's
// road file names its module and holds its room, whose road passes under the
// helicopter's start.
#include "testkit/copter_bases.h"

#include <gtest/gtest.h>

#include <set>

#include "ai/world/rv_world.h"
#include "platform/fs.h"
#include "testkit/temp_dir.h"

namespace {

TEST(CopterBasesTest, EachBaseHasItsModuleRoomAndARoadUnderItsStart) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    ASSERT_TRUE(testkit::writeCopterBases("ENV"));
    std::set<std::string> modules, rooms;
    for (const testkit::CopterBase& base : testkit::copterBases()) {
        modules.insert(base.module);
        rooms.insert(base.room);
        EXPECT_TRUE(platform::fileExists("ENV/" + base.module + ".b3d")) << base.module;
        RvWorld roads;
        ASSERT_EQ(roads.loadWorldFile(("ENV/" + base.module + ".way").c_str()), 0) << base.module;
        EXPECT_FALSE(roads.damaged()) << roads.damage();
        EXPECT_EQ(roads.moduleName(), base.module);
        const WorldRoom* found = nullptr;
        for (const auto& room : roads.rooms())
            if (room->name == base.room) found = room.get();
        ASSERT_NE(found, nullptr) << base.room;
        const WorldRoom& room = *found;
        ASSERT_EQ(room.nodes.size(), 2u) << base.module;
        ASSERT_EQ(room.segments.size(), 1u) << base.module;
        const dvector3 west = room.nodes[0]->position, east = room.nodes[1]->position;
        EXPECT_LT(west.x, base.x) << base.module;
        EXPECT_GT(east.x, base.x) << base.module;
        EXPECT_DOUBLE_EQ(west.y, base.y) << base.module;
        EXPECT_DOUBLE_EQ(east.y, base.y) << base.module;
    }
    // Six helicopters, each in a module and a room of its own.
    EXPECT_EQ(modules.size(), 6u);
    EXPECT_EQ(rooms.size(), 6u);
    // The three rooms the game names for its helicopters.
    for (const char* room : {"room_al_082", "room_aq_008", "room_at_004"})
        EXPECT_EQ(rooms.count(room), 1u) << room;
}

}  // namespace
