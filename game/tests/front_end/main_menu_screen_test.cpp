// The main menu: its buttons and pages, switching with a page's veto, and
// where pointer moves and keys go between the menu and its centre pages.
#include "game/front_end/main_menu_screen.h"

#include <gtest/gtest.h>

#include "game/app/game_options.h"
#include "game/tests/screen_fixture.h"

namespace main_menu_screen_test {

using screens::key;
using screens::mouse;
using namespace platform;

std::vector<std::string> journal;

// A centre page that records what reaches it; it stores its settings on a
// switch and may refuse one.
class FakePage : public GameScreen {
public:
    FakePage(qvView* parent, const SurfaceRect& rect, const char* name, bool stores)
        : GameScreen(parent, rect, kPanelNoPicture, nullptr), name_(name), stores_(stores) {}
    bool acceptsOnSwitch() const override { return stores_; }
    void onScreenCommand(int id) override {
        journal.push_back(name_ + " command " + std::to_string(id));
        if (id == kCommandAccept && refuse) mainMenu()->switchAllowed = 0;
    }
    int filterEvent(const InputEvent& e) override {
        journal.push_back(name_ + " event " + std::to_string(e.message));
        return frontEndFilterEvent(*this, e);
    }
    bool refuse = false;

private:
    std::string name_;
    bool stores_;
};

// The menu, recording what its filter receives.
class RecordingMenu : public MainMenuScreen {
public:
    using MainMenuScreen::MainMenuScreen;
    int filterEvent(const InputEvent& e) override {
        journal.push_back("menu event " + std::to_string(e.message));
        return MainMenuScreen::filterEvent(e);
    }
};

class MainMenuTest : public screens::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        journal.clear();
        registerFrontEndPage(kPageGraphics, [](qvView* parent, const SurfaceRect& rect) -> GameScreen* {
            return new FakePage(parent, rect, "graphics", true);
        });
        registerFrontEndPage(kPageExit, [](qvView* parent, const SurfaceRect& rect) -> GameScreen* {
            return new FakePage(parent, rect, "exit", false);
        });
        menu = new RecordingMenu(app->baseView, {0, 0, 799, 599});
        app->registerView(menu);
    }
    void TearDown() override {
        for (int p = 0; p < kFrontEndPageCount; ++p) registerFrontEndPage(p, nullptr);
        ScreenFixture::TearDown();
    }
    FakePage* graphics() { return static_cast<FakePage*>(menu->page(kPageGraphics)); }
    FakePage* exitPage() { return static_cast<FakePage*>(menu->page(kPageExit)); }
    MainMenuScreen* menu = nullptr;
};

TEST_F(MainMenuTest, PagesAreBuiltThroughTheRegistryAndStartClosed) {
    EXPECT_EQ(mainMenu(), menu);
    ASSERT_NE(graphics(), nullptr);
    ASSERT_NE(exitPage(), nullptr);
    EXPECT_EQ(menu->page(kPageControls), nullptr);  // nothing registered
    EXPECT_FALSE(graphics()->isOpen());
    EXPECT_TRUE(menu->isOpen());
    EXPECT_EQ(app->activeView, menu);
}

TEST_F(MainMenuTest, SwitchingAcceptsTheStoringPageAndHonoursItsRefusal) {
    menu->onScreenCommand(kMenuGraphics);
    EXPECT_EQ(menu->currentPage, graphics());
    EXPECT_TRUE(graphics()->isOpen());

    graphics()->refuse = true;
    menu->onScreenCommand(kMenuExit);
    EXPECT_EQ(journal, std::vector<std::string>{"graphics command 1"});
    EXPECT_EQ(menu->currentPage, graphics());  // the page stays current
    EXPECT_FALSE(exitPage()->isOpen());

    graphics()->refuse = false;
    journal.clear();
    menu->onScreenCommand(kMenuExit);
    EXPECT_EQ(journal, std::vector<std::string>{"graphics command 1"});
    EXPECT_EQ(menu->currentPage, exitPage());
    EXPECT_FALSE(graphics()->isOpen());

    // A page that stores nothing is just closed; no page shows the menu.
    journal.clear();
    menu->switchScreen(nullptr);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(menu->currentPage, nullptr);
    EXPECT_EQ(app->activeView, menu);
}

TEST_F(MainMenuTest, SingleGameSetsSinglePlay) {
    gameOptions().networkRole = kRoleGuest;
    menu->onScreenCommand(kMenuSingle);
    EXPECT_EQ(gameOptions().networkRole, kRoleSingle);
}

TEST_F(MainMenuTest, PointerMovesSplitAtTheCentreRadiusDifferentlyForMenuAndPage) {
    menu->onScreenCommand(kMenuGraphics);
    // (400 + 144, 327 + 192) is 240 from the centre: the menu hands a move
    // to its page only when closer than 240, the page hands it to the menu
    // only when farther than 240.
    const std::string move = " event " + std::to_string(kWmMouseMove);
    struct Case {
        int x;
        std::vector<std::string> fromMenu, fromPage;
    } cases[] = {
        {543, {"menu" + move, "graphics" + move}, {"graphics" + move}},
        {544, {"menu" + move}, {"graphics" + move}},
        {545, {"menu" + move}, {"graphics" + move, "menu" + move}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        journal.clear();
        menu->filterEvent(mouse(kWmMouseMove, c.x, 519));
        EXPECT_EQ(journal, c.fromMenu);
        journal.clear();
        graphics()->filterEvent(mouse(kWmMouseMove, c.x, 519));
        EXPECT_EQ(journal, c.fromPage);
    }
}

TEST_F(MainMenuTest, KeysThePageLeavesGoToTheMenuAndBack) {
    menu->onScreenCommand(kMenuExit);
    // The page is active: a key it does not take reaches the menu, which
    // does not hand it back (only the active menu forwards to its page).
    app->setActiveView(exitPage());
    journal.clear();
    EXPECT_EQ(exitPage()->filterEvent(key(kWmKeyDown, 'Q')), 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"exit event 256", "menu event 256"}));
    // The menu active: what its buttons leave goes to the page.
    app->setActiveView(menu);
    journal.clear();
    EXPECT_EQ(menu->filterEvent(key(kWmKeyDown, 'Q')), 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"menu event 256", "exit event 256"}));
}

}  // namespace main_menu_screen_test
