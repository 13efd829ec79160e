// Movies through a fake player: the folder of each mode, a missing file,
// what follows each mode's end, the keys that stop it, and the centring.
#include "game/front_end/avi_screen.h"

#include <gtest/gtest.h>

#include "game/front_end/main_menu_screen.h"
#include "game/tests/screen_fixture.h"

namespace {

using namespace platform;

// Shared by the fake player and the hooks, so the order between player calls and game calls can be
// compared in one list.
std::vector<std::string> journal;
// Read when a movie is opened, so a test has to set it before starting the movie.
int stepsBeforeEnd = 1;

class FakePlayback : public MoviePlayback {
public:
    int open(const std::string& path, bool gameSound) override {
        journal.push_back("open " + path + (gameSound ? " with sound" : ""));
        left_ = stepsBeforeEnd;
        return 0;
    }
    bool step(int x, int y, int width, int height) override {
        journal.push_back("step " + std::to_string(x) + " " + std::to_string(y) + " " +
                          std::to_string(width) + " " + std::to_string(height));
        // Reports the end one call after the count runs out: with 1 the first step leaves 0 and
        // the movie goes on, and the second leaves -1 and ends it.
        return --left_ < 0;
    }
    void close() override { journal.push_back("close"); }

private:
    int left_ = 0;
};

// Each hook writes one line to the journal instead of acting on a game. The "bindings" line serves
// as the sign that the start-up check has run, and the driver profile counts as readable.
FrontEndHooks recordingHooks() {
    FrontEndHooks h;
    h.driverProfileReadable = [] { return true; };
    h.showResult = [](int r) { journal.push_back("result " + std::to_string(r)); };
    h.resumeGameAfterClip = [] { journal.push_back("resume"); };
    h.beginNewGame = [](int f) { journal.push_back("new game " + std::to_string(f)); };
    h.closeGameForClip = [] { journal.push_back("close game"); };
    h.loadDeviceControls = [] { journal.push_back("bindings"); };
    return h;
}

// Replaces the movie player and the game hooks, and lays out empty-handed movie files that only
// need to exist, since the fake player never reads them.
class AviTest : public screens::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        journal.clear();
        stepsBeforeEnd = 1;
        setMoviePlaybackFactory(
            []() -> std::unique_ptr<MoviePlayback> { return std::make_unique<FakePlayback>(); });
        installFrontEndHooks(recordingHooks());
        // The movie folder comes from this entry, so "\\Korsend.avi" is opened as
        // ".\\movies\\Korsend.avi".
        writeIni("[INSTALL]\nmovie=.\\movies\n");
        dir.write("movies/Korsend.avi", "x");
        dir.write("movies/KorsendDemo.avi", "x");
        dir.write("movies/KorsendNewgame.avi", "x");
        // The clips lie in the working folder itself, outside the movie folder.
        for (const char* clip : {"trirr.bne", "trw.bne", "trbn.bne", "trp.bne"}) dir.write(clip, "x");
    }
    void TearDown() override {
        setMoviePlaybackFactory(nullptr);
        ScreenFixture::TearDown();
    }
    void buildMenu(const SurfaceRect& rect = {0, 0, 799, 599}) {
        menu = new MainMenuScreen(app->baseView, rect);
        app->registerView(menu);
    }
    // Draws until the screen closes (at most a few frames).
    void runMovie() {
        for (int i = 0; i < 5 && menu->videoScreen()->flags & kViewActive; ++i)
            menu->videoScreen()->execute();
    }
    MainMenuScreen* menu = nullptr;
};

TEST_F(AviTest, TheIntroPlaysOnTheFirstDrawingThenTheMenuOpens) {
    buildMenu();
    // The first drawing of the menu starts the intro, which closes the menu until the movie is
    // over.
    menu->execute();
    EXPECT_FALSE(menu->isOpen());
    ASSERT_TRUE(menu->videoScreen()->flags & kViewActive);
    EXPECT_EQ(journal.front(), "open .\\movies\\Korsend.avi");
    runMovie();
    EXPECT_TRUE(menu->isOpen());
    EXPECT_EQ(journal.back(), "bindings");  // the start-up check ran
}

TEST_F(AviTest, WithoutTheIntroTheCheckRunsAtOnce) {
    std::remove("movies/Korsend.avi");
    platform::profileFlushCache();
    buildMenu();
    menu->execute();
    EXPECT_EQ(journal, std::vector<std::string>{"bindings"});
    // A movie that does not exist is turned down with 0, and nothing is opened.
    EXPECT_EQ(playMovie("\\nothing.avi", 1), 0);
}

TEST_F(AviTest, EachModeHasItsFolderAndItsAfterAction) {
    buildMenu();
    menu->execute();
    // The intro has to be over first, so that neither it nor the start-up check mixes with the
    // cases below.
    runMovie();
    struct Case {
        const char* name;
        int mode;
        // Modes 2 to 5 close the game before the clip opens and then show a result or resume. Mode
        // 6 opens with sound from the movie folder and begins a new game, and mode 1 plays
        // silently with no action after it.
        std::vector<std::string> expected;
    } cases[] = {
        {"\\trirr.bne", 2, {"close game", "open .\\trirr.bne with sound", "result 0"}},
        {"\\trw.bne", 3, {"close game", "open .\\trw.bne with sound", "result 2"}},
        {"\\trbn.bne", 4, {"close game", "open .\\trbn.bne with sound", "result 5"}},
        {"\\trp.bne", 5, {"close game", "open .\\trp.bne with sound", "resume"}},
        {"\\KorsendNewgame.avi", 6, {"open .\\movies\\KorsendNewgame.avi with sound", "new game 0"}},
        {"\\KorsendDemo.avi", 1, {"open .\\movies\\KorsendDemo.avi"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        journal.clear();
        ASSERT_EQ(playMovie(c.name, c.mode), 1);
        runMovie();
        // Step and close lines are left out, as only the order of opening and game actions matters
        // here.
        std::vector<std::string> seen;
        for (const std::string& line : journal)
            if (line.rfind("step", 0) != 0 && line != "close") seen.push_back(line);
        EXPECT_EQ(seen, c.expected);
    }
}

TEST_F(AviTest, EnterKeepsTheDemoAndAnyOtherCharacterStopsIt) {
    buildMenu();
    menu->execute();
    runMovie();
    // Long enough that the movie cannot end by itself during the test, so only a key can stop it.
    stepsBeforeEnd = 100;
    ASSERT_EQ(playMovie(kDemoMovie, kMovieDemo), 1);
    AviScreen* video = menu->videoScreen();
    EXPECT_EQ(video->filterEvent(screens::key(kWmKeyDown, 'A')), 0);  // only typed characters
    // Enter is consumed, but the movie is still playing after the next drawing.
    EXPECT_EQ(video->filterEvent(screens::key(kWmChar, kVkReturn)), 1);
    video->execute();
    EXPECT_EQ(video->state(), kMoviePlaying);
    // The stop takes two drawings: the first brings the state to finished, and the second closes
    // the screen and opens the menu again.
    video->filterEvent(screens::key(kWmChar, 'q'));
    video->execute();
    EXPECT_EQ(video->state(), kMovieFinished);
    video->execute();
    EXPECT_FALSE(video->flags & kViewActive);
    EXPECT_TRUE(menu->isOpen());
}

TEST_F(AviTest, ViewsFrom801PixelsWideCentreTheMovie) {
    struct Case {
        int width;
        // Up to 800 wide the picture fills the view, here 800 by 700. From 801 it keeps 800 by 600
        // and is centred: for 1000 by 700, x is (1000 - 800) / 2 = 100 and y is (700 - 600) / 2 =
        // 50. At 801 the spare pixel halves to 0.
        const char* step;
    } cases[] = {{800, "step 0 0 800 700"}, {801, "step 0 50 800 600"}, {1000, "step 100 50 800 600"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        app.reset();
        app = std::make_unique<screens::App>();
        // The base view is replaced by one large enough for the widest case, before the menu is
        // built on it.
        delete app->baseView;
        app->baseView = new qvView(1000, 700, 2, 0);
        journal.clear();
        buildMenu({0, 0, c.width - 1, 699});  // rectangles include both edges
        menu->execute();
        menu->videoScreen()->execute();
        ASSERT_GE(journal.size(), 2u);
        // Entry 0 is the opening of the intro, so entry 1 is its first step.
        EXPECT_EQ(journal[1], c.step);
    }
}

}  // namespace
