// Overlays: the line classifier, cluster and overlay sizes, loading by room
// into a shared block, palettes and backdrops of rooms, surfaces, the view
// context's part, and every fault of an overlay file.
#include "render/overlay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/name_table.h"
#include "render/group_nodes.h"
#include "render/load_fatal.h"
#include "render/mask.h"
#include "render/palette.h"
#include "render/surface.h"
#include "render/tests/format_guard.h"
#include "render/tests/module_files.h"
#include "render/texture.h"
#include "render/view_render_context.h"
#include "render/world_module.h"
#include "testkit/overlay_writer.h"
#include "testkit/recording_texture_device.h"

namespace {

// The table pins the edges of the rule: case counts, so "GRASS.TXR" is unknown; "a.b.msk" goes by
// its last dot; a dot that opens the word marks no ending, so ".msk" is a name; and just the first
// word decides, which makes "ROOM hall" a name too.
TEST(OverlayLine, WordsAreClassifiedByTheTextAfterTheirLastDot) {
    struct Case {
        const char* line;
        int kind;
    };
    const Case cases[] = {
        {"END\n", kOverlayEnd},         {"  grass.txr\n", kOverlayImage},
        {"sky.tga\n", kOverlayImage},   {"GRASS.TXR\n", kOverlayUnknown},
        {"fence.msk\n", kOverlayMask},  {"a.b.msk\n", kOverlayMask},
        {"horn.wav\n", kOverlaySound},  {"day.plm\n", kOverlayPalette},
        {"pic.bmp\n", kOverlayUnknown}, {".msk\n", kOverlayName},
        {"forest\n", kOverlayName},     {"\t \n", kOverlayBlank},
        {"\n", kOverlayBlank},          {"ROOM hall\n", kOverlayName},
    };
    for (const Case& c : cases) {
        // Each line gets a stream of its own, so a reader that takes too much or too little can't
        // disturb the next case. The rewind is needed because the write leaves the position at the
        // end.
        std::FILE* f = std::tmpfile();
        std::fputs(c.line, f);
        std::rewind(f);
        OverlayLine line;
        EXPECT_EQ(readOverlayLine(f, line), c.kind) << c.line;
        std::fclose(f);
    }
    // The last line may end without a line break; after it comes the end.
    std::FILE* f = std::tmpfile();
    std::fputs("ROOM hall\nEND", f);
    std::rewind(f);
    OverlayLine line;
    ASSERT_EQ(readOverlayLine(f, line), kOverlayName);
    EXPECT_STREQ(line.word, "ROOM");
    // The rest of the line keeps its line break, so code that uses it as a name has to cut that
    // off.
    EXPECT_STREQ(line.rest, "hall\n");
    EXPECT_EQ(readOverlayLine(f, line), kOverlayEnd);
    // The word END and the end of the file are different answers, which lets a caller tell a
    // closed block from one that was cut short.
    EXPECT_EQ(readOverlayLine(f, line), kOverlayEndOfFile);
    std::fclose(f);
}

// A module of three rooms whose map holds textures and a mask to load on
// demand, a texture loaded now, three colour tables and two backdrops.
class OverlayWorld : public ::testing::Test {
protected:
    // The sizes expected below count two bytes per pixel, so a 4 by 4 picture takes 32 bytes and
    // an 8 by 8 one 128.
    OverlayWorld() : format(2) {}

    // Builds the module in the order the later steps need: the rooms first, then the map with its
    // resources. An overlay can be read only after both, since its lines refer to them by name. It
    // returns void because the ASSERT macros demand that.
    void load(int form, bool withBackdrops = true) {
        testkit::B3dWriter scene;
        for (const char* room : {"r1", "r2", "r3"}) scene.add(testkit::b3d::room(room));
        const std::string b3d = dir.path() + "/world.b3d";
        ASSERT_TRUE(scene.write(b3d));
        module = std::make_unique<qvModule>("world");
        std::FILE* f = std::fopen(b3d.c_str(), "rb");
        ASSERT_EQ(module->readB3d(f), 1);
        std::fclose(f);
        testkit::ResourceMapWriter map;
        // t1 to t3 and m1 are marked noload, which a cluster requires of its images. t4 lacks the
        // mark on purpose: it serves as the image a cluster has to refuse, while a room may still
        // list it.
        map.section("TEXTUREFILES", {testkit::fileEntry("t1.txr noload memfix", textureFile(4, 4, 100)),
                                     testkit::fileEntry("t2.txr noload memfix", textureFile(8, 4, 200)),
                                     testkit::fileEntry("t3.txr noload memfix", textureFile(8, 8, 300)),
                                     testkit::fileEntry("t4.txr", textureFile(2, 2, 400))});
        map.section("MASKFILES", {testkit::fileEntry("m1.msk noload", maskBytes(4, 2, 50))});
        // The order of the entries gives the palette numbers, and so the bits of a room's mask:
        // day is 0, night 1, dusk 2.
        map.section("PALETTEFILES", {testkit::fileEntry("day.plm", paletteFile(1)),
                                     testkit::fileEntry("night.plm", paletteFile(2)),
                                     testkit::fileEntry("dusk.plm", paletteFile(3))});
        if (withBackdrops)
            map.section("BACKFILES", {testkit::fileEntry("sky.txr", textureFile(4, 2, 600)),
                                      testkit::fileEntry("dusk.txr", textureFile(4, 2, 700))});
        ASSERT_EQ(readMapInForm(*module, map, form, dir), nullptr);
    }
    // Hands the new system to the module, replacing the one it had. The tests that expect pictures
    // inside the overlay's block pass mode 1.
    void readOverlay(const std::string& text, int mode) {
        const std::string path = dir.write("world.ovl", text);
        module->setOverlaySystem(readOverlayFile(path.c_str(), module.get(), mode));
    }
    // Works only for a room that exists and while a system with a ROOM entry for it is set;
    // neither the node nor the cast is checked. After the system is taken away the room's pointer
    // is null.
    RoomOverlay* record(const char* room) {
        return static_cast<RoomOverlay*>(static_cast<RoomNode*>(module->findNode(room))->overlayItem);
    }
    // The lookup goes by name alone and the cast is unchecked, so the caller must know that the
    // name belongs to a texture. The same holds for item() and overlay items.
    Texture* texture(const char* name) { return static_cast<Texture*>(NameTable::find(name)); }
    OverlayItem* item(const char* name) { return static_cast<OverlayItem*>(NameTable::find(name)); }
    // Two rivals share the unnamed overlay: outer, which contains inner, and other. Room r1 needs
    // the first and r2 the second, so going from one room to the other forces an exchange. Room r3
    // uses no cluster at all.
    static std::string standardOverlay() {
        testkit::OverlayWriter w;
        w.comment("; the clusters of the world");
        w.cluster("inner", {"t1.txr"});
        w.cluster("outer", {"t2.txr", "m1.msk", "inner"});
        w.cluster("other", {"t3.txr"});
        w.overlay("", {"outer", "other"});
        w.room("r1", {"outer", "day.plm", "night.plm"});
        w.room("r2", {"other", "dusk.txr", "dusk.plm", "night.plm"});
        w.room("r3", {"t4.txr"});
        return w.text();
    }

    // Members are destroyed in reverse order, so the module goes first, while its folder, the
    // pixel format and the recording of fatal reports are still in place.
    RecordedFatals fatals;
    FormatGuard format;
    testkit::TempDir dir;
    std::unique_ptr<qvModule> module;
};

// A cluster adds up its own resources and its nested clusters, because all of them are in memory
// together. An overlay takes the maximum, because its clusters take turns in the same block.
TEST_F(OverlayWorld, NestedClustersSumAndAnOverlayTakesItsLargest) {
    load(kResourceMapText);
    readOverlay(standardOverlay(), 0);
    ASSERT_TRUE(fatalReports().empty()) << fatalReports()[0];
    // The mask is counted through Cluster::placed, the room it takes inside a cluster, and not by
    // its bare data size.
    const size_t mask = Cluster::placed(module->masks()[0]->dataSize());
    EXPECT_EQ(item("inner")->size(), 32u);
    EXPECT_EQ(item("outer")->size(), 64u + mask + 32u);
    EXPECT_EQ(item("other")->size(), 128u);
    const OverlaySystem* system = module->overlaySystem();
    ASSERT_EQ(system->rootOverlays().size(), 1u);
    // The two sides are other with 128 bytes and outer with 64 + 32 + the mask.
    EXPECT_EQ(system->rootOverlays()[0]->size(), std::max<size_t>(128, 96 + mask));
    EXPECT_EQ(system->clusters().size(), 3u);
    EXPECT_EQ(item("inner")->parent(), item("outer"));
}

// Follows one block through two rooms. What r1 loaded must be marked unloaded once r2 takes the
// same bytes, or its textures would show the pixels of t3.
TEST_F(OverlayWorld, EnteringARoomLoadsItsClusterIntoTheBlockAndUnloadsTheOneBefore) {
    load(kResourceMapText);
    readOverlay(standardOverlay(), 1);
    const uint8_t* block = module->overlaySystem()->rootOverlays()[0]->block();
    ASSERT_NE(block, nullptr);
    ViewRenderContext ctx(nullptr);
    ctx.setModule(module.get());
    // One call loads the whole of outer: its own texture and mask, and t1 through the nested
    // inner.
    ctx.enterRoom(record("r1"));
    Texture* t1 = texture("t1.txr");
    Texture* t2 = texture("t2.txr");
    Texture* t3 = texture("t3.txr");
    EXPECT_TRUE(t1->loaded());
    EXPECT_TRUE(t2->loaded());
    EXPECT_TRUE(module->masks()[0]->loaded());
    EXPECT_FALSE(t3->loaded());
    // The pictures lie in the overlay's block, read from their files.
    EXPECT_EQ(t2->pixels(), block);
    EXPECT_EQ(t2->pixels()[0], 200);
    // The nested cluster lies behind the outer one's first picture, so t1 starts further on in the
    // block.
    EXPECT_GT(t1->pixels(), block);
    // Byte 2 is the low byte of the second 16-bit pixel, one more than the 100 the picture starts
    // with.
    EXPECT_EQ(t1->pixels()[2], 101);
    ctx.enterRoom(record("r2"));
    EXPECT_TRUE(t3->loaded());
    EXPECT_FALSE(t2->loaded());
    EXPECT_FALSE(t1->loaded());
    EXPECT_FALSE(module->masks()[0]->loaded());
    EXPECT_FALSE(item("outer")->loaded());
    // t3 starts at the very address where t2 lay, which shows that the block is reused and not
    // extended.
    EXPECT_EQ(t3->pixels(), block);
    EXPECT_EQ(t3->pixels()[0], 44);  // 300 & 0xFF
    EXPECT_EQ(static_cast<Overlay*>(module->overlaySystem()->rootOverlays()[0])->activeChild(),
              item("other"));
}

// The block goes with the system, so each texture placed in it has to let go of its pixels, the
// room has to forget its record, and the cluster names have to leave the name table.
TEST_F(OverlayWorld, ResourcesLeaveTheBlockOfASystemThatGoes) {
    load(kResourceMapText);
    readOverlay(standardOverlay(), 1);
    ViewRenderContext ctx(nullptr);
    ctx.setModule(module.get());
    ctx.enterRoom(record("r1"));
    Texture* t2 = texture("t2.txr");
    ASSERT_TRUE(t2->loaded());
    module->setOverlaySystem(nullptr);
    EXPECT_FALSE(t2->loaded());
    EXPECT_EQ(t2->pixels(), nullptr);
    EXPECT_EQ(static_cast<RoomNode*>(module->findNode("r1"))->overlayItem, nullptr);
    EXPECT_EQ(NameTable::find("outer"), nullptr);
    // Still on demand, now in memory of its own.
    t2->use();
    ASSERT_TRUE(t2->loaded());
    EXPECT_EQ(t2->pixels()[0], 200);
}

// With a mapped map the pixels are already in memory, so no block is made and entering a room
// marks the texture loaded without moving it.
TEST_F(OverlayWorld, AMappedMapsClustersKeepTheMapsData) {
    load(kResourceMapMapped);
    readOverlay(standardOverlay(), 0);
    Texture* t2 = texture("t2.txr");
    const uint8_t* inMap = t2->pixels();
    ASSERT_NE(inMap, nullptr);
    EXPECT_EQ(module->overlaySystem()->rootOverlays()[0]->block(), nullptr);
    ViewRenderContext ctx(nullptr);
    ctx.setModule(module.get());
    ctx.enterRoom(record("r1"));
    EXPECT_TRUE(t2->loaded());
    EXPECT_EQ(t2->pixels(), inMap);
    EXPECT_EQ(t2->pixels()[0], 200);
}

// Each room entered narrows the request to the palettes it allows, and applyPalette takes the
// lowest one left and then opens the request again for the next frame.
TEST_F(OverlayWorld, TheLowestPaletteRequestedWinsAndNoRoomMeansPaletteZero) {
    load(kResourceMapText);
    readOverlay(standardOverlay(), 1);
    Surface screen(8, 8, 2, 0);
    ViewRenderContext ctx(&screen);
    ctx.setModule(module.get());
    OverlaySystem* system = module->overlaySystem();
    // r2 allows night and dusk, bits 2 and 4, so the mask is 6 and its lowest bit gives palette 1.
    ctx.enterRoom(record("r2"));  // night and dusk
    system->applyPalette(&ctx);
    EXPECT_EQ(module->currentPalette, 1);
    EXPECT_EQ(screen.palette(), module->palette(1));
    ctx.enterRoom(record("r2"));
    // The masks 6 of r2 and 3 of r1 have only bit 2 in common, which is night, palette 1. Day
    // would be lower, but r2 does not allow it.
    ctx.enterRoom(record("r1"));  // both rooms: night alone is allowed
    system->applyPalette(&ctx);
    EXPECT_EQ(module->currentPalette, 1);
    // The request was reset by the call before, so with no room entered all bits are still set and
    // the lowest is palette 0.
    system->applyPalette(&ctx);  // a frame without rooms
    EXPECT_EQ(module->currentPalette, 0);
    EXPECT_EQ(screen.palette(), module->palette(0));
    // All bits set is the open request, from which the next rooms start narrowing.
    EXPECT_EQ(system->paletteRequest(), 0xFFFFFFFFu);
}

TEST_F(OverlayWorld, RoomsRecordTheirBackdrops) {
    load(kResourceMapText);
    // The added text gives r3 a second entry. The room node then points to the later record, while
    // the system keeps both, which makes four records for three rooms.
    readOverlay(standardOverlay() + "ROOM r3\n null.txr\nEND\n", 0);
    EXPECT_EQ(record("r1")->backdrop, 0);  // the module's first
    EXPECT_EQ(record("r2")->backdrop, 1);
    EXPECT_EQ(record("r3")->backdrop, -1);  // none
    // Day is bit 1 and night is bit 2, together 3.
    EXPECT_EQ(record("r1")->paletteMask, 3u);
    EXPECT_EQ(record("r1")->room, module->findNode("r1"));
    EXPECT_EQ(module->overlaySystem()->rooms().size(), 4u);
}

TEST_F(OverlayWorld, WithoutBackdropsARoomHasNone) {
    load(kResourceMapText, false);
    readOverlay("ROOM r1\n t4.txr\nEND\n", 0);
    // -2 says that the module has no backdrops to choose from, unlike -1, with which a room asks
    // for none by null.txr.
    EXPECT_EQ(record("r1")->backdrop, -2);
}

TEST_F(OverlayWorld, TheViewContextPausesTheClockOverALoad) {
    // Each event notes whether the texture was loaded at that moment. "pause" followed by "resume
    // loaded" therefore proves that the load took place between the two calls.
    struct ClockContext : ViewRenderContext {
        ClockContext() : ViewRenderContext(nullptr) {}
        void pauseClock() override { events.push_back(texture->loaded() ? "pause after" : "pause"); }
        void resumeClock() override { events.push_back(texture->loaded() ? "resume loaded" : "resume"); }
        Texture* texture = nullptr;
        std::vector<std::string> events;
    };
    load(kResourceMapText);
    readOverlay(standardOverlay(), 1);
    ClockContext ctx;
    // Both overrides read this pointer, so it has to be set before a room is entered.
    ctx.texture = texture("t2.txr");
    ctx.enterRoom(record("r1"));  // no module yet: nothing
    EXPECT_TRUE(ctx.events.empty());
    ctx.setModule(module.get());
    EXPECT_EQ(ctx.resources().textures, module->textures().data());
    EXPECT_EQ(ctx.resources().materialCount, module->materialCount());
    ctx.enterRoom(record("r1"));
    EXPECT_EQ(ctx.events, (std::vector<std::string>{"pause", "resume loaded"}));
}

// Only one cluster of an overlay holds surfaces at a time. Making those of other releases the two
// of outer, including the one that belongs to the nested inner.
TEST_F(OverlayWorld, MakingAClustersSurfacesReleasesThoseOfItsSiblings) {
    testkit::RecordingTextureDevice device;
    load(kResourceMapText);
    readOverlay(standardOverlay(), 1);
    setTextureDevice(&device);
    item("outer")->makeSurfaces();
    EXPECT_EQ(device.made.size(), 2u);  // t2 and, through inner, t1
    EXPECT_TRUE(item("inner")->surfacesMade());
    item("other")->makeSurfaces();
    EXPECT_EQ(device.made.size(), 3u);
    EXPECT_EQ(device.released.size(), 2u);
    EXPECT_FALSE(item("outer")->surfacesMade());
    EXPECT_FALSE(item("inner")->surfacesMade());
    // The device is a local and goes before the fixture's module does, so the last surface is
    // released and the device unset while it still exists.
    item("other")->releaseSurfaces();
    EXPECT_EQ(device.released.size(), 3u);
    setTextureDevice(nullptr);
}

// Every case runs against the same module. Fatal reports are recorded and do not end the process,
// so reading may go on after a fault; only the first report is compared.
TEST_F(OverlayWorld, EveryFaultOfTheFileIsReported) {
    load(kResourceMapText);
    std::string tooMany = "CLUSTER many\n";
    // The loop runs up to and including the limit, which gives one entry more than a cluster can
    // hold.
    for (int i = 0; i <= OverlayItem::kMaxEntries; ++i) tooMany += "t1.txr\n";
    tooMany += "END\n";
    struct Case {
        std::string text;
        std::string report;
    };
    // Some cases differ only in the kind of block: a missing image, cluster or palette is worded
    // differently in a CLUSTER and in a ROOM. A palette is a fault in a cluster but not in a room,
    // and a mask the other way round.
    const Case cases[] = {
        {"CLUSTER\nEND\n", "Cluster have not name."},
        {"ROOM\nEND\n", "Room have not name."},
        {"CLUSTER c\n nothere.txr\nEND\n", "Not found nothere.txr image in cluster c."},
        {"CLUSTER c\n t4.txr\nEND\n", "Image t4.txr in cluster c has not \"noload\"."},
        {"CLUSTER c\n x.msk\nEND\n", "Not found x.msk mask in cluster c."},
        {"CLUSTER c\n ghost\nEND\n", "Not found ghost cluster."},
        {"CLUSTER c\n r1\nEND\n", "Not found r1 cluster."},  // a room is no cluster
        {"CLUSTER a\n t1.txr\nEND\nCLUSTER b\n a\nEND\nCLUSTER c\n a\nEND\n", "Twice using cluster a."},
        {"CLUSTER a\n t1.txr\nEND\nCLUSTER b\n a\n a\nEND\n", "Error in using 1 overlay in cluster b."},
        {"CLUSTER c\n x.bmp\nEND\n", "Unrecognize error in cluster c."},
        {"CLUSTER c\n day.plm\nEND\n", "Unrecognize error in cluster c."},
        {"CLUSTER c\n t1.txr\n", "Unrecognize error in cluster c."},
        {"OVERLAY\n t1.txr\nEND\n", "Unrecognize error in overlay ."},
        {"OVERLAY top\n ghost\nEND\n", "Not found ghost cluster."},
        {"ROOM nowhere\nEND\n", "Not found room nowhere."},
        {"ROOM t1.txr\nEND\n", "Not found room t1.txr."},
        {"ROOM r1\n x.txr\nEND\n", "Not found x.txr image"},
        {"ROOM r1\n ghost\nEND\n", "Not found cluster ghost."},
        {"ROOM r1\n x.plm\nEND\n", "Not found Palette x.plm."},
        {"ROOM r1\n m1.msk\nEND\n", "Unrecognize error in ROOM OVL DESCRIPTION r1."},
        {tooMany, "Too many images in cluster many."},
    };
    for (const Case& c : cases) {
        // Reports left from the case before would otherwise be taken for this one's first.
        fatalReports().clear();
        readOverlay(c.text, 1);
        ASSERT_FALSE(fatalReports().empty()) << c.text;
        EXPECT_EQ(fatalReports()[0], c.report) << c.text;
        // Whatever was read before the fault stays owned and whole.
        module->setOverlaySystem(nullptr);
    }
}

// The caller gets a system it can use without a null check. It holds no room records, so
// applyPalette leaves the module's palette at -1, unlike a system with rooms of which none was
// entered, which picks palette 0.
TEST_F(OverlayWorld, AMissingOverlayFileGivesAnEmptySystem) {
    load(kResourceMapText);
    auto system = readOverlayFile((dir.path() + "/none.ovl").c_str(), module.get(), 1);
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->rootOverlays().empty());
    Surface screen(4, 4, 2, 0);
    ViewRenderContext ctx(&screen);
    system->applyPalette(&ctx);  // no room records: nothing
    EXPECT_EQ(module->currentPalette, -1);
}

TEST_F(OverlayWorld, ABlockTooSmallForAClusterIsFatal) {
    load(kResourceMapText);
    // The cluster is built by hand, without an overlay that would size the block for it. t3 needs
    // 8 * 8 * 2 = 128 bytes and the block ends after 64.
    Cluster c(module.get(), "c", {texture("t3.txr")}, {}, {}, 0);
    uint8_t block[64];
    c.attach(block, block + sizeof block);
    ASSERT_EQ(fatalReports().size(), 1u);
    EXPECT_EQ(fatalReports()[0], "Incorrect attach.");
    // The texture must not be left pointing into a block that cannot hold it.
    EXPECT_EQ(texture("t3.txr")->pixels(), nullptr);
}

// This test stands outside the fixture, so no RecordedFatals is in place and the missing END
// really ends the process with code 1. That is why the reading runs in a child process.
TEST(OverlayFile, ABlockWithoutEndIsFatal) {
    // The folder is the working folder of the child too, which writes its
    // report there and ends without tidying up.
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    const std::string path = dir.write("m.ovl", "CLUSTER c\n");
    // The empty pattern accepts whatever the child prints; only the exit code counts.
    EXPECT_EXIT(
        {
            qvModule module("m");
            readOverlayFile(path.c_str(), &module, 0);
        },
        ::testing::ExitedWithCode(1), "");
}

}  // namespace
