// What the game answers while a single game runs, seen through the game's
// own answers: the truck driven south from Town AA's entry meets the
// guarded place's zones (outside, the warning ring, inside): the pager
// warns of the guarded zone and, inside, the truck is wanted (pursuit
// level 34); past them it takes the road's return point, and a speed
// camera fines it: the speeding banner shows the camera's figures. The
// cargo scanner, bought as the service screen buys it, shows on the state
// panel's diagram. Then the simulation's player messages: a time-out asks
// for "timeoutSound", the player's own race won plays its clip "trw.bne"
// over the game and then shows the result screen of a game won, from
// which the player drives on, and a race another player won shows the
// result screen of a game lost to a rival. The main menu shows the front
// end's palette ("load.res") at its first show and again after the game
// (whose start blackened the display's).
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "ai/rules/fines.h"
#include "ai/world/player_list.h"
#include "ai/world/player_values.h"
#include "e2e/driver/autopilot.h"
#include "e2e/driver/road_route.h"
#include "e2e/driver/scenarios.h"
#include "e2e/driver/screen_picture.h"
#include "engine/display_device.h"
#include "engine/view.h"
#include "game/front_end/avi_screen.h"
#include "game/front_end/game_screens.h"
#include "game/front_end/main_menu_screen.h"
#include "game/hud/hud_link.h"
#include "game/hud/hud_overlays.h"
#include "game/hud/info_task.h"
#include "game/hud/message_banner.h"
#include "game/in_game/result_screen.h"
#include "game/links/world_event_answers.h"
#include "game/session/player_vehicle_state.h"
#include "game/wiring/game_app.h"
#include "game/wiring/player_session_wiring.h"
#include "platform/video.h"
#include "platform/window_messages.h"
#include "render/node.h"
#include "render/palette.h"
#include "render/surface.h"
#include "render/world_module.h"
#include "sound/sound_source.h"
#include "testkit/avi_writer.h"
#include "testkit/sim_world.h"
#include "vehicles/placement/world_events.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/jump_to_event.h"
#include "viewer/viewer.h"

namespace e2e {

namespace {

constexpr int kDriveFrames = 3000;
constexpr int kClipFrames = 100;
// A clip plays on the wall clock, however fast the frames run.
constexpr double kClipSeconds = 20.0;
constexpr int kPagerFrames = 600;
constexpr int kSettleFrames = 3;
constexpr double kCruise = 12.0;
// The truck stops this far short of the unloading point, past the speed
// camera.
constexpr double kStopShort = 80.0;
// Metres short of the speed camera from which the drive's frames are drawn
// (some three seconds at the cruise).
constexpr double kDrawnBeforeTheCamera = 40.0;
// The truck is wanted inside the guarded zone at this level.
constexpr int kZonePursuitLevel = 34;
constexpr const char* kZoneWarning = "Guarded zone ahead";
// The grace below the camera's limit that the speeding banner shows as the
// limit.
constexpr int kSpeedGraceKmh = 5;

int soundRequests(const char* name) {
    const auto* sound = static_cast<const SoundSource*>(findObject(name));
    return sound ? sound->requests : -1;
}

_Vehicle* truck() {
    return theViewer ? theViewer->liveVehicle() : nullptr;
}

// What the drive south saw of the speed camera: the speeding banner and
// the figures the head-up display drew in it, and the picture of it.
struct CameraSeen {
    bool banner = false;
    int limit = 0, speed = 0;
    double cashBefore = 0, cashAfter = 0;
};

// Drives south from the loading point through the three zones, the return
// point and the speed camera, and stops short of the unloading point.
CameraSeen driveSouth(GameDriver& driver, Gallery& gallery) {
    driver.check(truck() != nullptr, "no truck to drive");
    driver.check(truck()->pursuitLevel == 0, "the truck is wanted before it meets the guarded zone");
    int levelInWarningRing = -1;
    bool warned = false;
    CameraSeen camera;
    const GameState start = driver.state();
    // The frames are drawn from some way short of the speed camera on, so
    // that the frame its banner first shows on is there to picture; the
    // drive through the zones before it runs unseen (autopilot.h).
    std::optional<GameDriver::SeenFrames> drawn;
    const auto watch = [&](const GameState& before, const GameState& after) {
        if (!drawn && after.y < testkit::kSimSpeedCameraY + kDrawnBeforeTheCamera) drawn.emplace(driver);
        warned = warned || after.pagerLine.find(kZoneWarning) != std::string::npos;
        const double ring = testkit::kSimZoneY[1];
        if (after.y < ring + testkit::kSimZoneRadius / 2 && after.y > ring - testkit::kSimZoneRadius / 2 &&
            truck())
            levelInWarningRing = truck()->pursuitLevel;
        const MessageBanner* banner = currentBanner();
        if (after.bannerType == kBannerEvent && banner && banner->value1() == kBannerSpeedingOnTheSpot &&
            !camera.banner) {
            camera.banner = true;
            camera.cashBefore = before.cash;
            camera.cashAfter = after.cash;
            hudLink().speedCameraFigures(camera.limit, camera.speed);
            gallery.take("speed-camera", "The speed camera's banner on the road south of Town AA");
        }
    };
    // The speed camera's banner is taken on the frame it shows.
    driveRoute(driver, roadRoute(start.x, start.y, "aa_unload"), kCruise, kStopShort, kDriveFrames, watch);
    driver.check(drawn.has_value(), "the drive did not come near the speed camera");
    drawn.reset();
    const GameState stopped = driver.state();
    driver.check(stopped.y < testkit::kSimSpeedCameraY - testkit::kSimZoneRadius,
                 "the truck stopped before the speed camera");
    driver.check(levelInWarningRing == 0, "the warning ring did not leave the truck unwanted");
    driver.check(truck()->pursuitLevel == kZonePursuitLevel,
                 "the guarded zone did not make the truck wanted");
    if (!warned)
        driver.waitFor(
            "the guarded zone's warning on the pager",
            [](const GameState& s) { return s.pagerLine.find(kZoneWarning) != std::string::npos; },
            kPagerFrames);
    driver.check(returnPoints.id == testkit::kSimReturnPointId && returnPoints.count == 1,
                 "the road's return point was not taken");
    driver.check(returnPoints.nearest.y == static_cast<float>(testkit::kSimReturnPointY) &&
                     returnPoints.nearestDir.y == -1.0f,
                 "the return point's entry is not where the node puts it");
    driver.check(std::string(returnPoints.roomName) == testkit::kSimWorldRooms[0],
                 "the return point is not in the towns' room");
    std::fprintf(stderr, "e2e: the guarded zone and the return point answered\n");
    return camera;
}

// The truck passed the camera faster than its limit: the speeding banner
// shows the limit less its 5 km/h of grace and the truck's speed, and the
// fine is paid on the spot.
void checkSpeedCamera(GameDriver& driver, const CameraSeen& camera) {
    driver.check(camera.banner, "the speed camera showed no speeding banner");
    const int limit = static_cast<int>(testkit::kSimSpeedLimitKmh) - kSpeedGraceKmh;
    driver.check(camera.limit == limit,
                 "the banner's limit is " + std::to_string(camera.limit) + ", not " + std::to_string(limit));
    driver.check(camera.speed > testkit::kSimSpeedLimitKmh && camera.speed <= kCruise * 3.6 + 1,
                 "the banner's speed " + std::to_string(camera.speed) + " km/h is not the truck's");
    driver.check(camera.cashAfter < camera.cashBefore, "the speeding was not fined");
    std::fprintf(stderr, "e2e: the speed camera's figures reached the head-up display\n");
}

// The cargo scanner bought as the service screen buys it: the truck's
// record reaches the head-up display, whose state panel (F3) shows the
// scanner's icon on the truck's diagram, and the information panel knows
// the scanner is fitted.
void checkScanner(GameDriver& driver, Gallery& gallery) {
    // The diagram's place of the scanner and the size of its icon.
    constexpr int kScanX = 76, kScanY = 732, kIcon = 8;
    driver.press(platform::kVkF1 + 2);
    driver.frames(kSettleFrames);
    const Picture before = gallery.take("state-panel", "The state panel (F3) before the scanner is bought");
    const PlayerId player = getLivePlayer();
    Equipment equipment{};
    driver.check(getTruckEquipment(player, equipment) == 0, "the player has no truck record");
    driver.check(equipment[kScannerEntry].level == 0, "the truck starts with a scanner");
    equipment[kScannerEntry].level = 1;
    driver.check(playerPay(player, equipment) == 0, "the scanner was not bought");
    applyPlayerVehicleState(*playerVehicle());
    double slots[16];
    hudLink().truckSlots(slots);
    driver.check(slots[kScannerEntry] == 1.0, "the head-up display does not see the scanner");
    GameInfoPanelData panelData;
    driver.check(panelData.scanner(), "the information panel does not see the scanner");
    driver.frames(kSettleFrames);
    const Picture after = gallery.take("state-panel-scanner", "The state panel (F3) with the scanner fitted");
    driver.check(!before.empty() && !after.empty(), "no picture of the state panel");
    const PanelOrigin& o = panelOrigin();
    const Area icon{static_cast<double>(o.x + kScanX) / after.width,
                    static_cast<double>(o.y + kScanY) / after.height,
                    static_cast<double>(o.x + kScanX + kIcon) / after.width,
                    static_cast<double>(o.y + kScanY + kIcon) / after.height};
    const int changed = differingPixels(before, after, icon);
    driver.check(changed >= kIcon * kIcon / 2, "the state panel shows no scanner icon (" +
                                                   std::to_string(changed) +
                                                   " pixels changed where it goes)");
    driver.press(platform::kVkF1 + 2);
    driver.frames(kSettleFrames);
    std::fprintf(stderr, "e2e: the scanner reached the head-up display\n");
}

// A clip of three frames (0.3 s) in the game's folder.
void writeClip(const char* name) {
    const std::vector<uint8_t> bytes = testkit::aviFile({}, testkit::numberedFrames(3, 64, 48));
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

PlayerId aRival(PlayerId self) {
    for (PlayerId p = firstPlayer(); !(p == noPlayer()); p = nextPlayer(p))
        if (!(p == self)) return p;
    return noPlayer();
}

void checkRaceMessages(GameDriver& driver) {
    const PlayerId self = getLivePlayer();
    driver.check(!(self == noPlayer()), "no live player");
    // The time-out.
    const int asked = soundRequests(kTimeOutSound);
    driver.check(asked >= 0, "the world has no \"timeoutSound\"");
    onWorldEvent(self, kEventTimeOut, nullptr);
    driver.check(soundRequests(kTimeOutSound) > asked, "a time-out did not ask for \"timeoutSound\"");
    // The player's own race won: its clip over the game, then the world.
    writeClip(kRaceWonClip + 1);
    onWorldEvent(self, kEventRaceFinished, nullptr);
    const AviScreen* video = mainMenu() ? mainMenu()->videoScreen() : nullptr;
    driver.check(video && video->state() == kMoviePlaying, "the race won's clip does not play");
    driver.waitForWithin(
        "the result screen of a race won after its clip",
        [](const GameState& s) { return s.resultType == kResultWon; }, kClipSeconds);
    // The player goes on driving.
    driver.clickControl(inGameScreen(kScreenResult), kResultCommandContinue);
    driver.waitFor(
        "the world after the race won", [](const GameState& s) { return s.inWorld; }, kClipFrames);
    // Another player's race won: the game is lost to a rival.
    const PlayerId rival = aRival(self);
    driver.check(!(rival == noPlayer()), "the game has no other player");
    onWorldEvent(rival, kEventRaceFinished, nullptr);
    driver.waitForWithin(
        "the result screen of a game lost to a rival",
        [](const GameState& s) { return s.resultType == kResultLostToRival; }, kClipSeconds);
    std::fprintf(stderr, "e2e: the race and time-out messages answered\n");
}

// The main menu shows the front end's palette ("load.res"): its surface
// holds it and the display shows its colours.
void checkMenuPalette(GameDriver& driver, const std::string& when) {
    GameApp& app = driver.app();
    qvModule* startup = app.startupResources();
    driver.check(startup && startup->paletteCount() > 0, "the start-up resources have no palette");
    const Palette* palette = startup->palette(0);
    auto* surface = app.baseView ? dynamic_cast<Surface*>(app.baseView->surface()) : nullptr;
    driver.check(surface && surface->palette() == palette,
                 "the menu's surface has not the front end's palette " + when);
    const platform::VideoPalette* shown = currentDisplayPalette();
    driver.check(shown != nullptr, "the display has no palette");
    int differing = 0;
    for (int i = 0; i < 256; ++i) {
        const uint8_t* c = palette->rgb() + 3 * i;
        const uint32_t wanted = (uint32_t{c[0]} << 16) | (uint32_t{c[1]} << 8) | c[2];
        differing += shown->rgb(i) != wanted;
    }
    driver.check(differing == 0, "the display shows " + std::to_string(differing) +
                                     " colours off the front end's palette " + when);
}

// From the result screen to the main menu.
void leaveForTheMenu(GameDriver& driver) {
    auto* result = dynamic_cast<ResultScreen*>(inGameScreen(kScreenResult));
    driver.check(result != nullptr, "no result screen");
    driver.clickControl(result, kResultCommandMainMenu);
    driver.waitFor(
        "the main menu after the result",
        [](const GameState& s) { return s.screen.rfind("main menu", 0) == 0; }, kClipFrames);
    driver.frames(kSettleFrames);
}

}  // namespace

int gameAnswersScenario(GameDriver& driver, const ScenarioArgs& args) {
    Gallery gallery(args.text("pictures"));
    driver.waitFor(
        "the main menu", [](const GameState& s) { return s.screen == "main menu"; }, kMenuFrames);
    checkMenuPalette(driver, "at its first show");
    startNewSingleGame(driver);
    driver.press(platform::kVkSpace);  // the engine starts on its key
    driver.frames(kSettleFrames);
    const CameraSeen camera = driveSouth(driver, gallery);
    checkSpeedCamera(driver, camera);
    noteTime("the guarded zone answered at frame " + std::to_string(driver.frameCount()) + " after");
    checkScanner(driver, gallery);
    checkRaceMessages(driver);
    leaveForTheMenu(driver);
    checkMenuPalette(driver, "after a game");
    std::fprintf(stderr, "e2e: the menu shows the front end's palette\n");
    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e
