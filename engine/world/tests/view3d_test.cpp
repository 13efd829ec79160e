// The 3-D module view: posted values, the module list and its base module,
// camera angles, portals between modules and room switching.
#include "engine/world/view3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/anm_registry.h"
#include "engine/pos_angles.h"
#include "engine/world/tests/world_fixture.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/palette.h"

namespace {

// Drives a 3-D module view directly, without the frame tasks of the system view. Modules are
// either written as files and loaded or put together in memory; the tests then check which module
// is the base, where portals point and which modules are dropped. The camera's root node decides
// which module counts as the current one, and the portals of that module lead to its neighbours,
// so the switching tests set the root before they act. Fatal cases run in a child process, which
// leaves the modules of the test itself unchanged.
class View3DTest : public ::testing::Test, public WorldFixture {
protected:
    qvView3D view{&base, {0, 0, 0, 0}, nullptr, nullptr};
};

// The hundredth value is lost rather than pushing out the oldest, so 1 to 99 come back in order.
// An empty ring answers 0, which therefore also serves as the end mark.
TEST_F(View3DTest, PostedRingKeepsNinetyNineAndStopsAtZero) {
    for (int i = 1; i <= 100; ++i) view.postValue(i);
    std::vector<int> taken;
    while (int v = view.takeValue()) taken.push_back(v);
    ASSERT_EQ(taken.size(), 99u);
    EXPECT_EQ(taken.front(), 1);
    EXPECT_EQ(taken.back(), 99);

    struct Recording : qvView3D {
        using qvView3D::qvView3D;
        void onPosted(int value) override { seen.push_back(value); }
        std::vector<int> seen;
    } recording(&base, {0, 0, 0, 0}, nullptr, nullptr);
    // Dispatching hands on 5 and 6, takes the 0 and stops there, so 7 is the next value left in
    // the ring.
    for (int v : {5, 6, 0, 7}) recording.postValue(v);
    EXPECT_EQ(recording.dispatchPosted(), 0);
    EXPECT_EQ(recording.seen, (std::vector<int>{5, 6}));
    EXPECT_EQ(recording.takeValue(), 7);
}

// The base is moved to the front and later modules are placed right behind it, which gives the
// order coloured, third, plain. A later module without a palette does not change the base.
TEST_F(View3DTest, FirstModuleWithAPaletteBecomesTheBase) {
    auto* plain = new qvModule("pl");
    view.addModule(plain);
    auto* coloured = new qvModule(1, 0, 0, 0, 0, 0, 0);
    coloured->addPalette(std::make_unique<Palette>());
    view.addModule(coloured);
    EXPECT_EQ(view.baseModule(), coloured);
    EXPECT_EQ(coloured->next(), plain);
    auto* third = new qvModule("th");
    view.addModule(third);
    EXPECT_EQ(view.baseModule(), coloured);
    EXPECT_EQ(coloured->next(), third);  // right after the base
    EXPECT_EQ(view.findModule("th"), third);
    // Module names are compared with their case.
    EXPECT_EQ(view.findModule("TH"), nullptr);
}

TEST_F(View3DTest, MatrixToAnglesNegatesPitchAndRoll) {
    // The expected angles come from matrixToPosAngles and not from these inputs, so the test fixes
    // just the two changed signs and the narrowing to float.
    const qvMatrix m = matrixFromPosAngles(1, 2, 3, 0.3, 0.2, 0.1);
    double x, y, z, a, b, c;
    matrixToPosAngles(m, x, y, z, a, b, c);
    float fa, fb, fc;
    view.matrixToAngles(m, fa, fb, fc);
    EXPECT_FLOAT_EQ(fa, static_cast<float>(a));
    EXPECT_FLOAT_EQ(fb, static_cast<float>(-b));
    EXPECT_FLOAT_EQ(fc, static_cast<float>(-c));
}

TEST_F(View3DTest, FileNamesOfAModule) {
    char folder[qvView3D::kPathLimit], scene[qvView3D::kPathLimit], resource[qvView3D::kPathLimit];
    view.moduleFileNames("ab", folder, scene, resource);
    EXPECT_STREQ(folder, ".\\");
    EXPECT_STREQ(scene, "ab.b3d");
    EXPECT_STREQ(resource, "ab.res");
}

// Portals are named after both ends, "portal_aa_ab" for the one leading from aa to ab. Callers use
// the result without a check, so the portal must exist in the module.
PortalNode* portalOf(qvModule* module, const std::string& to) {
    return static_cast<PortalNode*>(
        module->findNode(("portal_" + std::string(module->name()) + "_" + to).c_str()));
}

TEST_F(View3DTest, PortalsAreLinkedBothWaysAndUnlinked) {
    ASSERT_TRUE(write({"cc", true, {}, ""}));
    ASSERT_TRUE(write({"aa", false, {"ab"}, ""}));
    ASSERT_TRUE(write({"ab", false, {"aa"}, ""}));
    view.loadModule(".\\", "cc.b3d", nullptr);
    qvModule* aa = view.loadModule(".\\", "aa.b3d", nullptr);
    view.onModuleLoaded(aa);  // its neighbour is not there yet
    EXPECT_EQ(portalOf(aa, "ab")->target, nullptr);
    qvModule* ab = view.loadModule(".\\", "ab.b3d", nullptr);
    // A null result means that no name is left unresolved; this is settled before the portals are
    // linked.
    ASSERT_EQ(NameTable::resolveLinks(), nullptr);
    view.onModuleLoaded(ab);
    EXPECT_EQ(portalOf(ab, "aa")->target, aa->findNode("room_aa"));
    EXPECT_EQ(portalOf(aa, "ab")->target, ab->findNode("room_ab"));
    // Both directions must be cleared, or aa would keep a pointer into a module that is going
    // away. The test still reads ab afterwards, so the unload itself must not free it.
    view.unloadModule(ab);
    EXPECT_EQ(portalOf(ab, "aa")->target, nullptr);
    EXPECT_EQ(portalOf(aa, "ab")->target, nullptr);
}

// Records the registry's load and unload calls by module.
std::vector<std::string> registryCalls;
int recordLoad(AnmObject* o, int) {
    registryCalls.push_back(std::string("load ") + o->module->name());
    return 1;
}
int recordUnload(AnmObject* o, int) {
    registryCalls.push_back(std::string("unload ") + o->module->name());
    return 1;
}

// The ready hook writes to the same record as the registry's callbacks, so their order relative to
// each other can be checked.
struct RegistryView : qvView3D {
    using qvView3D::qvView3D;
    AnmRegistry* anmRegistry() override { return &registry; }
    void onModuleReady(qvModule* m) override { registryCalls.push_back(std::string("ready ") + m->name()); }
    AnmRegistry registry;
};

TEST_F(View3DTest, SwitchRoomDropsTheNeighboursAndTellsTheRegistry) {
    for (const testkit::StreamingModule& m : std::vector<testkit::StreamingModule>{{"cc", true, {}, ""},
                                                                                   {"aa", false, {"ab"}, ""},
                                                                                   {"ab", false, {"aa"}, ""},
                                                                                   {"ac", false, {}, ""}})
        ASSERT_TRUE(write(m));
    qvCamera camera;
    RegistryView v(&base, {0, 0, 0, 0}, &camera, nullptr);
    AnmRegistry& r = v.registry;
    r.addClass(0);
    r.setBudget(100);
    r.setLoadCallback(recordLoad);
    r.setUnloadCallback(recordUnload);
    const char* names[] = {"aa", "ab", "ac"};
    for (int i = 0; i < 3; ++i) {
        r.createObject(i, names[i]);
        r.setObjectData(i, names[i], 0, nullptr);
    }
    v.loadModule(".\\", "cc.b3d", nullptr);
    qvModule* aa = v.loadModule(".\\", "aa.b3d", nullptr);
    // Reporting ab, the later of the two, is enough to link the portals in both directions.
    v.onModuleLoaded(v.loadModule(".\\", "ab.b3d", nullptr));
    ASSERT_EQ(NameTable::resolveLinks(), nullptr);
    // Both modules are made known to the registry as loaded, so dropping them has something to
    // unload. The calls this causes are cleared before the switch.
    r.loadModule("aa");
    r.loadModule("ab");
    // With the camera in aa, that is the room's own module and ab is its neighbour through the
    // portal.
    camera.root = aa->findNode("room_aa");
    registryCalls.clear();

    qvModule* ac = v.switchRoom("ac", "room_ac");
    // The neighbour goes before the camera's own module, and the new module is reported ready
    // before the registry loads its objects. The base module cc is not touched.
    EXPECT_EQ(registryCalls, (std::vector<std::string>{"unload ab", "unload aa", "ready ac", "load ac"}));
    EXPECT_EQ(v.findModule("aa"), nullptr);
    EXPECT_EQ(v.findModule("ab"), nullptr);
    EXPECT_EQ(v.findModule("ac"), ac);
    EXPECT_STREQ(v.baseModule()->name(), "cc");
    EXPECT_EQ(camera.root, ac->findNode("room_ac"));
    EXPECT_EQ(r.findStateMod("ac")->state(), qvStateMod::kWanted);
}

TEST_F(View3DTest, SwitchRoomFaults) {
    ASSERT_TRUE(write({"cc", true, {}, ""}));
    ASSERT_TRUE(write({"ac", false, {}, ""}));
    qvCamera camera;
    qvView3D v(&base, {0, 0, 0, 0}, &camera, nullptr);
    v.loadModule(".\\", "cc.b3d", nullptr);
    EXPECT_EXIT(v.switchRoom("ac", "room_zz"), ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(log().find("(Module has not needed room)"), std::string::npos);
    // The camera standing in the base module while another goes.
    qvModule* ac = v.loadModule(".\\", "ac.b3d", nullptr);
    camera.root = v.baseModule()->findNode("room_cc");
    EXPECT_EXIT(v.unloadModule(ac), ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(log().find("(Try to unload module with viewerac)"), std::string::npos);
}

// A room whose portals lead into more modules than a load can drop at
// once: the camera's module "hm" with portals into `count` modules of one
// room each, all loaded, after a base module with a palette.
qvModule* crowdedRoom(qvView3D& view, int count) {
    // Takes the place of the base module, so that "hm" is an ordinary module that can be dropped.
    view.createEmptyModule(0, 0, 0, 0, 0, 0, 0);
    auto* home = new qvModule("hm");
    auto* room = new RoomNode("room_hm");
    home->addTopLevelNode(room);
    view.addModule(home);
    for (int i = 0; i < count; ++i) {
        const std::string name = "m" + std::to_string(i);
        auto* neighbour = new qvModule(name.c_str());
        auto* target = new RoomNode(("room_" + name).c_str());
        neighbour->addTopLevelNode(target);
        view.addModule(neighbour);
        auto* portal = new PortalNode(("portal_" + name).c_str());
        portal->flags |= kNodeExternalPortal;
        std::snprintf(portal->externalModule, sizeof portal->externalModule, "%s", name.c_str());
        std::snprintf(portal->externalNode, sizeof portal->externalNode, "room_%s", name.c_str());
        // The target is set by hand, as if the portal had already been linked, because these
        // modules never go through a load.
        portal->target = target;
        home->addTopLevelNode(portal);
    }
    return home;
}

// Both limits are passed with 100 neighbours: the ring holds 99, and a switch would have to drop
// 100 + 1 = 101 modules.
TEST_F(View3DTest, TooManyModulesToDropIsFatal) {
    qvCamera camera;
    // A background load's ring keeps 99 modules; switching rooms drops the
    // neighbours and the room's own module, 100 at most.
    struct Case {
        int neighbours;
        bool background;
    } cases[] = {{100, true}, {100, false}};
    for (const Case& c : cases) {
        qvView3D v(&base, {0, 0, 0, 0}, &camera, nullptr);
        camera.root = crowdedRoom(v, c.neighbours)->findNode("room_hm");
        ASSERT_NE(camera.root, nullptr);
        // Without this the message of the first case would still be in the log and satisfy the
        // second.
        std::remove("warn.log");
        ModuleLoadRecord record;
        EXPECT_EXIT(
            c.background ? (void)v.loadModuleStep("zz", 0, &record) : (void)v.switchRoom("zz", "room_zz"),
            ::testing::ExitedWithCode(kFatalExitCode), "")
            << c.background;
        EXPECT_NE(log().find("(DL Module to delete too many)"), std::string::npos) << log();
        // The camera outlives the view, so its root must not go on pointing into the view's
        // modules.
        camera.root = nullptr;
    }
    // One fewer fits the ring of a background load.
    qvView3D v(&base, {0, 0, 0, 0}, &camera, nullptr);
    camera.root = crowdedRoom(v, 99)->findNode("room_hm");
    ModuleLoadRecord record;
    // No module is returned by this step, yet the neighbours have already left the view and stand
    // in the record.
    EXPECT_EQ(v.loadModuleStep("zz", 0, &record), nullptr);
    EXPECT_EQ(record.dropWrite, 99);
    EXPECT_EQ(v.findModule("m98"), nullptr);
    // The dropped modules no longer belong to the view, so the test has to delete them.
    for (int i = 0; i < record.dropWrite; ++i) delete record.dropped[i];
    camera.root = nullptr;
}

}  // namespace
