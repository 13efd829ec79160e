// A guest whose link to the host went while it played: the game goes on and
// the banner says why the host no longer answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/warning_log.h"
#include "engine/world/system_view.h"
#include "game/app/game_hooks.h"
#include "game/hud/message_banner.h"
#include "game/network_pages/front_end_network.h"
#include "game/session/game_session.h"
#include "game/session/player_session.h"
#include "game/tests/screen_fixture.h"
#include "testkit/message_table_writer.h"

namespace {

class LinkLostNoticeTest : public screens::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        const std::string path = dir.write("mess.txt", testkit::messageTable({{309, "The connection was lost"}}));
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        loadMessages(f);
        std::fclose(f);
        kept = gameHooks();
        installGameHooks(GameHooks{});
        resetSession();
    }
    void TearDown() override {
        resetSession();
        installPlayerSessionSteps(PlayerSessionSteps{});
        installGameHooks(kept);
        loadMessages();
        ScreenFixture::TearDown();
    }
    GameHooks kept;
};

TEST_F(LinkLostNoticeTest, AGuestThatLostItsLinkInAGameGoesOnAndTheBannerSaysSo) {
    installFrontEndNetwork();
    ASSERT_EQ(gameHooks().tellLinkLost, tellLinkLost);
    MessageBanner banner;
    // Without a game the popups that wait for the host report it themselves.
    gameHooks().tellLinkLost();
    EXPECT_EQ(bannerType(), 0);

    qvSystem world(app->baseView, SurfaceRect{0, 0, 0, 0}, "truck.ini");
    session().world = &world;
    gameHooks().tellLinkLost();
    EXPECT_EQ(bannerType(), kBannerSimulation);
    EXPECT_EQ(banner.text(), "The connection was lost");
    EXPECT_NE(log().find("The link to the host was lost; the game goes on alone"), std::string::npos);
}

}  // namespace
