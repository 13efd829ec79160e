// The world room: where its keys go, what a restart rebuilds, leaving the
// room and the turn-signal glows of the frame.
#include "game/game_world.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/input_event.h"
#include "engine/name_table.h"
#include "engine/warning_log.h"
#include "game/game_state.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "platform/window_messages.h"
#include "render/engine_install.h"
#include "render/group_nodes.h"
#include "testkit/temp_dir.h"
#include "viewer/input_state.h"

namespace {

// Shared by all the recording hooks, which append to it in call order. Tests clear it just before
// the step they check, so that entries from the set-up or an earlier case do not count.
std::vector<std::string> journal;
// The answer the information page hook gives: true means the page has used the key and nobody else
// should see it.
bool pageTakes = false;

InputEvent keyDown(int key) {
    InputEvent e;
    e.message = platform::kWmKeyDown;
    e.key = static_cast<uint16_t>(key);
    return e;
}

// The numbers in an entry are the message and then the key, in decimal: 256 is a key-down, 257 a
// key-up and 512 a mouse move. The viewerExists hook answers true without leaving an entry, so
// asking it never shows in an expected list.
GameHooks recordingHooks() {
    GameHooks h;
    h.viewerExists = [] { return true; };
    h.viewerInput = [](const InputEvent& e) {
        journal.push_back("viewer " + std::to_string(e.message) + " " + std::to_string(e.key));
    };
    h.informationPageKey = [](int key) {
        journal.push_back("page " + std::to_string(key));
        return pageTakes;
    };
    h.createViewer = [] { journal.push_back("create viewer"); };
    h.createTrafficLight = [] { journal.push_back("traffic light"); };
    h.forgetViewer = [] { journal.push_back("forget viewer"); };
    h.startGameWorld = [] { journal.push_back("start world"); };
    h.releaseSessionObjects = [] { journal.push_back("release session"); };
    h.openEscMenu = [] { journal.push_back("esc menu"); };
    return h;
}

class GameWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        installRenderInEngine();
        setWarningLogName("warn.log");
        resetGameState();
        installGameHooks(recordingHooks());
        journal.clear();
        pageTakes = false;
        // The file goes into the temporary directory the fixture has entered. The two calls after
        // it drop what the platform layer remembers of files and profiles, so that settings cached
        // by an earlier test are not used for the world built below.
        dir.write("truck.ini", "[ENV]\nfullscreen=off\n");
        platform::noteFileSystemChange();
        platform::profileFlushCache();
        base = std::make_unique<qvView>(640, 480, 2, 0);
        world = std::make_unique<GameWorld>(base.get(), SurfaceRect{0, 90, 640, 390}, "truck.ini");
    }
    void TearDown() override {
        // The world was built on the base view's pointer, so it has to go first. The name table is
        // cleared only after both are gone.
        world.reset();
        base.reset();
        NameTable::clear();
        resetGameState();
    }
    bool photoTaken() const { return platform::fileExists(platform::resolvePath(".\\F5DIR\\photo0000.tga")); }

    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    std::unique_ptr<qvView> base;
    std::unique_ptr<GameWorld> world;
};

TEST_F(GameWorldTest, KeysGoWhereTheyBelong) {
    // The F2 rows form a pair: the page is asked first in both, and the viewer gets the key only
    // when the page declines. Esc and Pause reach neither of them.
    const struct {
        InputEvent event;
        bool pageTakes;
        std::vector<std::string> expected;
    } cases[] = {
        {keyDown(19), false, {}},                                      // Pause: the engine's only
        {keyDown(27), false, {"esc menu"}},                            // Esc: the engine opens the menu
        {keyDown(113), false, {"page 113", "viewer 256 113"}},         // F2 not taken
        {keyDown(113), true, {"page 113"}},                            // F2 taken by the page
        {keyDown(65), false, {"viewer 256 65"}},                       // any other key
        {{platform::kWmKeyUp, 0, 0, 113}, false, {"viewer 257 113"}},  // key-up
        {{platform::kWmMouseMove, 5, 6, 0}, false, {"viewer 512 0"}},  // the mouse
    };
    for (const auto& c : cases) {
        journal.clear();
        pageTakes = c.pageTakes;
        world->onKey(c.event);
        EXPECT_EQ(journal, c.expected) << c.event.message << " " << c.event.key;
    }
}

TEST_F(GameWorldTest, F5ReachesTheEngineOnlyWithTheSwitch) {
    // Off has to be tried before on. The photo written with the switch on stays in the directory,
    // so the reverse order would find it again in the off case. The viewer gets the key both
    // times, and the page is not asked about it.
    for (int on : {0, 1}) {
        truckSettings().f5f6f7 = on;
        journal.clear();
        world->onKey(keyDown(116));
        EXPECT_EQ(journal, std::vector<std::string>{"viewer 256 116"}) << on;
        EXPECT_EQ(photoTaken(), on == 1) << on;
    }
}

TEST_F(GameWorldTest, RestartRebuildsTheViewerAndClearsInput) {
    // A control held down when the restart comes; it must not still count as held in the rebuilt
    // world.
    inputState.controls[5].down = 1;
    world->begin();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"forget viewer", "start world", "create viewer", "traffic light"}));
    EXPECT_EQ(inputState.controls[5].down, 0);
    const SurfaceRect r = world->surface()->getRect();
    EXPECT_EQ(r, kRestartRect);
}

TEST_F(GameWorldTest, OnlySinglePlayAndTheHostGetATrafficLight) {
    const struct {
        NetworkRole role;
        bool light;
    } cases[] = {{NetworkRole::Single, true}, {NetworkRole::Host, true}, {NetworkRole::Guest, false}};
    // The same world is restarted for every role. The guest comes last, after a host that had a
    // light, so its case also shows that hasTrafficLight is taken back and not merely left unset.
    for (const auto& c : cases) {
        world->networkRole = c.role;
        journal.clear();
        world->restart();
        EXPECT_EQ(world->hasTrafficLight, c.light);
        EXPECT_EQ(journal.back() == "traffic light", c.light) << static_cast<int>(c.role);
    }
}

TEST_F(GameWorldTest, LeavingNamesNoRoom) {
    world->begin();
    world->roomName = "Town";
    // Drops the entries begin() made, leaving only what close() does: the session objects are
    // released before the viewer is forgotten.
    journal.clear();
    world->close();
    EXPECT_EQ(world->roomName, kNoRoom);
    EXPECT_EQ(journal, (std::vector<std::string>{"release session", "forget viewer"}));
}

TEST(WinkerGlows, AreTakenFromTheirGroupWithWhatTheyOwn) {
    qvGroupNode sort("__ThatSortNode");
    // Three of the five names match exactly, among them the first and the last, so removal at both
    // ends of the child list is covered. The longer winkerGlowX must stay, which rules out a
    // comparison by prefix.
    for (const char* name : {"winkerGlow", "halo", "winkerGlow", "winkerGlowX", "winkerGlow"}) {
        auto* node = new qvGroupNode(name);
        // Gives each matching node a child of its own, so that removal has to deal with a subtree
        // and not just a single node.
        if (std::string(name) == "winkerGlow") node->pushChild(0, new qvGroupNode("space"));
        sort.pushChild(0, node);
    }
    EXPECT_EQ(removeWinkerGlows(&sort), 3);
    std::vector<std::string> left;
    for (qvNode* n = sort.childList(0); n; n = n->nextSibling()) left.push_back(n->getName());
    EXPECT_EQ(left.size(), 2u);
    // A second pass finds nothing left to take, and a null group counts as an empty one.
    EXPECT_EQ(removeWinkerGlows(&sort), 0);
    EXPECT_EQ(removeWinkerGlows(nullptr), 0);
}

}  // namespace
