// What the screen shows while driving, checked picture by picture and kept
// in the run's gallery:
// - "dust-drive": the outside view on the road east of town AA, a picture
//   every second; the wind's ground dust blows across it as soft, see-through
//   puffs, never a solid box in the dust's colours;
// - "panel-closed": a panel closed by another key (the road map's) or by its
//   time-out leaves the world drawing again: land, road and the board;
// - "software-views": the software rasteriser's outside view and cab view
//   at town AA's loading point: the truck on the road, the land round it,
//   and the board's gauges over the cab view.
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/driver/autopilot.h"
#include "e2e/driver/road_route.h"
#include "e2e/driver/scenarios.h"
#include "e2e/driver/screen_picture.h"
#include "effects/debris_effects.h"
#include "effects/effect_pools.h"
#include "effects/effects_link.h"
#include "effects/weather.h"
#include "game/wiring/game_app.h"
#include "game/world/game_world.h"
#include "platform/window_messages.h"
#include "render/palette.h"
#include "testkit/sample_land_textures.h"

namespace e2e {

namespace {

constexpr int kSettleFrames = 10;
constexpr uint32_t kVkV = platform::kVkA + ('V' - 'A');
constexpr uint32_t kVkF3 = platform::kVkF1 + 2;
constexpr const char* kTowardNode = "bb_unload";
constexpr double kCruise = 12;

// One picture a second at the runs' frame step of 40 ms, for twenty seconds.
constexpr int kPictureFrames = 25;
constexpr int kDustPictures = 20;
// A solid piece of dust in view: its colours cover this much of the world's
// part of a picture (the wind's ground dust is some 15 m across; seen
// through, the puffs' pixels are the land's own mixed with a seventh of the
// dust's colour and do not count).
constexpr double kSolidDustShare = 0.003;

// The board along the top of the screen: its ground as the sample world
// paints it fills most of the picture's top tenth.
constexpr uint32_t kBoardGround = 0x182131;
constexpr Area kBoardStrip{0, 0, 1, 0.1};
constexpr double kBoardShare = 0.05;
// The truck seen from behind.
constexpr double kTruckShare = 0.01;
// The state panel closes by itself 10 s after it opened.
constexpr int kStatePanelFrames = 3000;
// The world's part of the picture shows the road and the grass.
constexpr double kWorldRoadShare = 0.01;
constexpr double kWorldGrassShare = 0.02;

void switchView(GameDriver& driver) {
    driver.press(kVkV);
    driver.frames(kSettleFrames);
}

// The dust's colours as the room's colour table holds them now (the day's
// light tints them).
std::vector<uint32_t> dustColours() {
    std::vector<uint32_t> dust;
    const Palette* palette = effectsLink().surfacePalette();
    if (!palette) return dust;
    for (int entry : kDustColourEntries) {
        const uint8_t* rgb = palette->rgb() + 3 * entry;
        dust.push_back(static_cast<uint32_t>(rgb[0]) << 16 | static_cast<uint32_t>(rgb[1]) << 8 | rgb[2]);
    }
    return dust;
}

// The share of the area's pixels in one of the colours as it is (within the
// device's rounding): a sprite drawn solid shows its colour unlit; seen
// through, its pixels mix with what lies behind.
double solidShare(const Picture& picture, const std::vector<uint32_t>& colours, const Area& area) {
    constexpr int kSlack = 8;
    if (picture.empty()) return 0;
    const int x0 = static_cast<int>(area.left * picture.width),
              x1 = static_cast<int>(area.right * picture.width);
    const int y0 = static_cast<int>(area.top * picture.height),
              y1 = static_cast<int>(area.bottom * picture.height);
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = picture.at(x, y);
            for (uint32_t c : colours) {
                bool near = true;
                for (int shift : {16, 8, 0})
                    near = near && std::abs(static_cast<int>(p >> shift & 255) -
                                            static_cast<int>(c >> shift & 255)) <= kSlack;
                if (near) {
                    ++count;
                    break;
                }
            }
        }
    return static_cast<double>(count) / static_cast<double>(picture.pixels.size());
}

ColourClass grassColours() {
    return {"the grass",
            {static_cast<uint32_t>(testkit::kGrassRed) << 16 |
             static_cast<uint32_t>(testkit::kGrassGreen) << 8 | testkit::kGrassBlue}};
}

int worldFlags(GameDriver& driver) {
    GameWorld* world = driver.app().world();
    return world ? world->gameFlags : 0;
}

// The picture shows the road, the grass and the board along the top with
// its gauges (time, speed, engine speed, gear).
void checkLandAndBoard(GameDriver& driver, const Picture& picture, const std::string& name) {
    driver.check(!picture.empty(), "no picture at " + name);
    const double road = shareOf(picture, roadColours(), kWorldPart);
    const double grass = shareOf(picture, grassColours(), kWorldPart);
    const double board = solidShare(picture, {kBoardGround}, kBoardStrip);
    noteTime(name + ": road " + percentText(road) + ", grass " + percentText(grass) + ", board " +
             percentText(board));
    driver.check(road >= kWorldRoadShare,
                 name + ": the road covers " + percentText(road) + " of the picture");
    driver.check(grass >= kWorldGrassShare,
                 name + ": the grass covers " + percentText(grass) + " of the picture");
    driver.check(board >= kBoardShare, name + ": the board covers " + percentText(board) + " of the picture");
}

// The world is drawn: its flags are up and the picture shows it.
void checkWorldShown(GameDriver& driver, Gallery& gallery, const std::string& name,
                     const std::string& caption) {
    const Picture picture = gallery.take(name, caption);
    const int flags = worldFlags(driver);
    driver.check((flags & (kWorldDraws | kWorldOverlays)) == (kWorldDraws | kWorldOverlays),
                 name + ": the world's drawing is switched off (flags " + std::to_string(flags) + ")");
    checkLandAndBoard(driver, picture, name);
}

}  // namespace

int dustDriveScenario(GameDriver& driver, const ScenarioArgs& args) {
    Gallery gallery(args.text("pictures"));
    startNewSingleGame(driver);
    switchView(driver);
    int dustSeen = 0;
    for (int k = 0; k < kDustPictures; ++k) {
        {
            GameDriver::UnseenFrames unseen(driver);
            const GameState now = driver.state();
            driveRouteFor(driver, roadRoute(now.x, now.y, kTowardNode), kCruise, kPictureFrames - 1);
        }
        const GameState now = driver.state();
        driveRouteFor(driver, roadRoute(now.x, now.y, kTowardNode), kCruise, 1);
        const std::string name = "dust-" + std::to_string(k + 1);
        const Picture picture =
            gallery.take(name, "Outside view driving east of town AA, second " + std::to_string(k + 1) +
                                   ": the wind's dust blows as soft, see-through puffs");
        driver.check(!picture.empty(), "no picture at " + name);
        const int pieces = groundDustPool ? groundDustPool->usedCount() : 0;
        dustSeen += pieces > 0 ? 1 : 0;
        const double dust = solidShare(picture, dustColours(), kWorldPart);
        const weatherandtime* weather = currentWeather();
        noteTime(name + ": " + std::to_string(pieces) + " ground dust pieces, dust colours " +
                 percentText(dust) + ", wind " + std::to_string(weather ? weather->wind : 0) +
                 ", bad weather " + std::to_string(weather ? weather->badWeather : 0));
        driver.check(dust < kSolidDustShare, name + ": a solid box in the dust's colours covers " +
                                                 percentText(dust) + " of the view");
    }
    // The drive proves nothing unless the wind raised dust on the way.
    driver.check(dustSeen > 0, "no ground dust in the air during the drive");
    driver.altF4();
    return driver.finish(kQuitFrames);
}

int panelClosedScenario(GameDriver& driver, const ScenarioArgs& args) {
    Gallery gallery(args.text("pictures"));
    startNewSingleGame(driver);
    switchView(driver);
    // The help panel holds a picture of the screen and stops the world.
    driver.press(platform::kVkF1);
    driver.frames(kSettleFrames);
    driver.check((worldFlags(driver) & kWorldDraws) == 0, "the help panel left the world drawing");
    // The road map's key closes it, and a second and third press put the
    // map away again.
    for (int k = 0; k < 3; ++k) {
        driver.press(platform::kVkTab);
        driver.frames(2);
    }
    driver.frames(kSettleFrames);
    checkWorldShown(driver, gallery, "help-closed-by-map",
                    "The help panel closed by the road map's key, the map put away: the world, its "
                    "road and land, the board along the top");
    // The state panel opened by its key closes by itself after ten seconds.
    driver.press(kVkF3);
    driver.frames(kSettleFrames);
    driver.check(driver.state().statePanel, "the state panel did not open");
    {
        // Its ten seconds run on the game's clock, whose frames come as
        // fast as the machine gives them: waited for by the frame, with
        // room for a quick machine's many.
        GameDriver::UnseenFrames unseen(driver);
        driver.waitFor(
            "the state panel to close by itself", [](const GameState& s) { return !s.statePanel; },
            kStatePanelFrames);
    }
    driver.frames(1);
    driver.check(!driver.state().statePanel, "the state panel did not close by itself");
    checkWorldShown(driver, gallery, "state-panel-timed-out",
                    "The state panel closed by its time-out: the world again, its road and land, "
                    "the board along the top");
    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e

namespace e2e {

int softwareViewsScenario(GameDriver& driver, const ScenarioArgs& args) {
    Gallery gallery(args.text("pictures"));
    startNewSingleGame(driver);
    const Picture cab =
        gallery.take("software-cab",
                     "The software rasteriser's cab view at town AA's loading point: the road, "
                     "the land and the board's gauges (the cab itself is the 3-D device's)");
    checkLandAndBoard(driver, cab, "software-cab");
    switchView(driver);
    const Picture outside =
        gallery.take("software-outside", "The software rasteriser's outside view at town AA's loading point");
    checkLandAndBoard(driver, outside, "software-outside");
    const double truck = shareOf(outside, playerLorryColours(), kWholePicture);
    noteTime("software-outside: truck " + percentText(truck));
    driver.check(truck >= kTruckShare, "the truck covers " + percentText(truck) + " of the outside view");
    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e
