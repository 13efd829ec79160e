/*
 * Checks what an info panel holds for an event: background, text lines, places, warning marks and
 * portrait. The layout tests hand an event type and value with fake data to layoutInfoPanel and
 * read the returned InfoPanel, so nothing is painted; a changed clock or flag takes effect at the
 * next layout call. An empty background is how a panel says there is nothing to draw. One test
 * goes through InfoTask::draw and the global event state instead.
 */
#include "game/hud/info_task.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/view_surface.h"
#include "engine/warning_log.h"
#include "game/tests/info_panel_fake.h"
#include "game/world/event_state.h"
#include "game/world/world_event_dispatch.h"
#include "testkit/temp_dir.h"

namespace {

// A screen that keeps nothing.
struct NullScreen : ViewSurface {
    int width() const override { return 800; }
    int height() const override { return 600; }
    int depth() const override { return 2; }
    uint32_t flags() const override { return 0; }
    SurfaceRect getRect() const override { return {0, 0, 800, 600}; }
    void toLocal(int&, int&) const override {}
    void clear(int) override {}
    void fillRect(const SurfaceRect&, int) override {}
    int present() override { return 0; }
    void restoreLost() override {}
};

using infotest::FakePanelData;

std::vector<std::string> texts(const InfoPanel& panel) {
    std::vector<std::string> out;
    for (const InfoLine& l : panel.lines) out.push_back(l.text);
    return out;
}

// The message table and the log name are process-wide, so TearDown has to set both again, or later
// tests would run with this fixture's words and log file.
class InfoPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        setWarningLogName(dir.file("warn.log").c_str());
        const std::string path = dir.write("mess.txt", infotest::panelMessages());
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        loadMessages(f);
        std::fclose(f);
    }
    void TearDown() override {
        setWarningLogName("warn.log");
        loadMessages();
    }
    testkit::TempDir dir;
    FakePanelData data;
};

TEST_F(InfoPanelTest, LoadingPointShowsTheOrderOrTheUnloadingText) {
    // The value packs the town and its place: 1203 is town 12, place 3, hence the title "Order 3",
    // and 1200 below is place 0, where goods are unloaded.
    InfoPanel panel = layoutInfoPanel({kEventLoadingPoint, 1203}, data);
    EXPECT_EQ(panel.background, "BackOrder.txr");
    EXPECT_EQ(texts(panel), (std::vector<std::string>{"Order 3", "Grain", "Lubov", "$1234", "02:05", "8.5 t",
                                                      "30 m3", "75%"}));
    EXPECT_EQ(panel.lines[1].y, 572);
    EXPECT_EQ(panel.lines[7].y, 692);

    // The scanner shows the disguised goods on odd seconds, in the warning font.
    data.scan = true;
    data.clock = 7.5;
    panel = layoutInfoPanel({kEventLoadingPoint, 1203}, data);
    EXPECT_EQ(panel.lines[1].text, "Arms");
    EXPECT_TRUE(panel.lines[1].warningFont);

    // An unloading point shows only its text; no offer draws nothing.
    panel = layoutInfoPanel({kEventLoadingPoint, 1200}, data);
    EXPECT_EQ(texts(panel), std::vector<std::string>{"Unload here"});
    data.offered = false;
    EXPECT_TRUE(layoutInfoPanel({kEventLoadingPoint, 1203}, data).background.empty());
}

TEST_F(InfoPanelTest, InformationPointListsTheTownsOrdersAndOtherTypesDrawNothing) {
    OrderInfo a;
    a.shownName = "Coal";
    a.sourceTownName = "Aa";
    a.destinationTownName = "Bb";
    a.timeLeft = 3599;
    data.list = {a, a};
    const InfoPanel panel = layoutInfoPanel({kEventInformation, 4}, data);
    EXPECT_EQ(panel.background, "BackInfo.txr");
    ASSERT_EQ(panel.lines.size(), 8u);
    EXPECT_EQ(panel.lines[3].text, "59:59");
    EXPECT_EQ(panel.lines[4].y, 570);
    EXPECT_EQ(panel.lines[7].x, 327);
    for (int type : {-1, 3, 18, 24, 20, 25, 99})
        EXPECT_TRUE(layoutInfoPanel({type, -1}, data).background.empty()) << type;
}

TEST_F(InfoPanelTest, DrawingForgetsTheTypeSoThePanelGoesTheFrameAfterTheZone) {
    NullScreen screen;
    worldEventState().info = {kEventInformation, 4};
    // A zone has to set the event anew for each frame, because the draw puts the type back to -1
    // and -1 has no panel.
    InfoTask::draw(screen);
    EXPECT_EQ(worldEventState().info.eventType, -1);
    // The event state is global and would otherwise carry over into later tests.
    resetWorldEventState();
}

TEST_F(InfoPanelTest, AVehicleForSaleShowsItsModelWorthAndCapacity) {
    InfoPanel panel = layoutInfoPanel({kEventDealer, 0}, data);
    EXPECT_EQ(panel.background, "BackSale.txr");
    EXPECT_EQ(texts(panel), (std::vector<std::string>{"MAN", "45000.50", "7", "20000"}));
    EXPECT_EQ(panel.lines[2].x, 148);
    EXPECT_EQ(panel.bannerMessage, 58);
    // A stolen vehicle's mark takes the model's place every other second.
    data.offerOnSale.flags = kParkingCarStolen;
    // 3.2 s lies in the odd second 3 and gives the mark; 4.2 s lies in the even second 4 and gives
    // the model.
    data.clock = 3.2;
    panel = layoutInfoPanel({kEventDealer, 0}, data);
    EXPECT_EQ(panel.lines[0].text, "STOLEN");
    EXPECT_TRUE(panel.lines[0].warningFont);
    data.clock = 4.2;
    EXPECT_EQ(layoutInfoPanel({kEventDealer, 0}, data).lines[0].text, "MAN");
}

TEST_F(InfoPanelTest, ADriverForHireShowsNameFeeAndVehicle) {
    data.offerOnSale.car = PlayerId{3, 1};
    InfoPanel panel = layoutInfoPanel({kEventDriverForHire, 0}, data);
    EXPECT_EQ(panel.background, "BackJob.txr");
    EXPECT_EQ(texts(panel), (std::vector<std::string>{"Ivan", "1200.25", "MAN", "45000.50", "7", "20000"}));
    EXPECT_EQ(panel.lines[0].y, 580);
    EXPECT_EQ(panel.lines[5].x, 147);
    EXPECT_EQ(panel.bannerMessage, 72);
    // The driver's portrait from the picture set.
    EXPECT_EQ(panel.portrait, 7);
    EXPECT_EQ(panel.portraitX, 98);
    EXPECT_EQ(panel.portraitY, 454);
    // Without an owner only the background.
    data.offerOnSale.car = noPlayer();
    panel = layoutInfoPanel({kEventDriverForHire, 0}, data);
    EXPECT_TRUE(panel.lines.empty());
    EXPECT_EQ(panel.portrait, 0);
}

TEST_F(InfoPanelTest, APresentShowsItsGoodsWithTheDestinationBlinking) {
    data.present = PresentId{2, 1};
    data.clock = 10.2;
    for (int type : {kEventCargoBoxes, kEventSemitrailers}) {
        const InfoPanel panel = layoutInfoPanel({type, -1}, data);
        EXPECT_EQ(panel.background, "BackOrder.txr") << type;
        // A present's pay has no dollar sign and its time no leading zeros, unlike the loading
        // point's "$1234" and "02:05".
        EXPECT_EQ(texts(panel),
                  (std::vector<std::string>{"Grain", "Lubov", "1234", "2:5", "8.5 t", "30 m3", "75%"}))
            << type;
    }
    data.clock = 10.7;
    // The blink runs within a second: the destination is there at 10.2 s and gone at 10.7 s. Its
    // line is left out, not emptied, so 7 lines become 6 and the later ones move up an index.
    EXPECT_EQ(texts(layoutInfoPanel({kEventCargoBoxes, -1}, data)),
              (std::vector<std::string>{"Grain", "1234", "2:5", "8.5 t", "30 m3", "75%"}));
    // A present without goods shows nothing.
    data.offered = false;
    EXPECT_TRUE(layoutInfoPanel({kEventCargoBoxes, -1}, data).background.empty());
}

}  // namespace
