/*
 * Checks what ConnectScreen does on its two commands and what it draws for the listed stations.
 * The fixture installs a fake link and opens the screen; a command then goes through the screen to
 * the link, which writes the call down as text. Comparing the whole journal checks calls,
 * arguments and order at once, and an extra call fails too. The drawing test builds the
 * application and the screen anew and reads the recorded texts instead.
 */
#include "game/network_pages/connect_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/view_surface.h"
#include "game/app/station_names.h"
#include "game/in_game/result_screen.h"
#include "game/tests/screen_fixture.h"
#include "testkit/message_table_writer.h"

namespace {

class FakeConnectLink : public ConnectLink {
public:
    std::vector<std::string> journal;
    void resumeWorld() override { journal.push_back("resume world"); }
    void restartStartLight() override { journal.push_back("restart light"); }
    void placeCursor(int x, int y) override {
        journal.push_back("cursor " + std::to_string(x) + "," + std::to_string(y));
    }
    void notifyMenuOverGame(int resume) override {
        journal.push_back("menu over game " + std::to_string(resume));
    }
    // Id and body bytes are written in decimal: "send 952 4 0 0" is message 952 with the three
    // bytes 4, 0 and 0.
    void sendToAll(int id, const std::vector<uint8_t>& body) override {
        std::string text = "send " + std::to_string(id);
        for (uint8_t b : body) text += " " + std::to_string(b);
        journal.push_back(text);
    }
    void showResult(int type) override { journal.push_back("result " + std::to_string(type)); }
};

class ConnectScreenTest : public screens::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        installConnectLink(&link);
        screen = std::make_unique<ConnectScreen>(app->baseView, SurfaceRect{0, 0, 799, 599});
        screen->open();
    }
    void TearDown() override {
        // The screen goes while its link is still installed. The link is a member of this fixture,
        // so the installed pointer must be cleared before the fixture ends.
        screen.reset();
        installConnectLink(nullptr);
        clearStationNames();
        installSurfaceFactory(SurfaceFactory{});
        ScreenFixture::TearDown();
    }
    FakeConnectLink link;
    std::unique_ptr<ConnectScreen> screen;
};

TEST_F(ConnectScreenTest, StartResumesTheWorldWithTheCursorInTheMiddle) {
    screen->onScreenCommand(kConnectStart);
    EXPECT_FALSE(screen->isOpen());
    EXPECT_EQ(link.journal, (std::vector<std::string>{"resume world", "restart light", "cursor 400,300",
                                                      "menu over game 1"}));
}

TEST_F(ConnectScreenTest, MainMenuTellsEveryStationBeforeTheHostsResult) {
    screen->onScreenCommand(kConnectMainMenu);
    EXPECT_FALSE(screen->isOpen());
    EXPECT_EQ(link.journal, (std::vector<std::string>{"send 952 4 0 0", "result 4"}));
}

TEST_F(ConnectScreenTest, OneLinePerStationWithItsJoinedState) {
    screens::recordDrawnTexts();
    app = std::make_unique<screens::App>();
    screen = std::make_unique<ConnectScreen>(app->baseView, SurfaceRect{0, 0, 799, 599});
    dir.write("mess.txt", testkit::messageTable({{98, "joined"}, {99, "waiting"}}));
    loadMessages();
    markStationJoined(addStationName("Host"));
    addStationName("Guest");
    screens::drawnTexts().clear();
    screen->execute();
    std::vector<std::string> texts;
    for (const screens::DrawnText& t : screens::drawnTexts())
        texts.push_back(std::to_string(t.x) + "," + std::to_string(t.y) + "," + std::to_string(t.width) + " " +
                        t.text);
    // The name column is 67 wide from x 60 and ends at 127; the state column starts at 131 and its
    // 669 reach 800. The second station's line is 13 lower, 551 after 538.
    EXPECT_EQ(texts, (std::vector<std::string>{"60,538,67 Host", "131,538,669 joined", "60,551,67 Guest",
                                                 "131,551,669 waiting"}));
    dir.write("mess.txt", "");
    loadMessages();
}

}  // namespace
