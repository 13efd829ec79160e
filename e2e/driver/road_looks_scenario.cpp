// What a person on the road tells apart by eye, in a new single game:
//   - "trucker-looks": in the outside view behind the player's lorry near
//     Town AA's crossing, a computer trucker's lorry on the road ahead: its
//     blue cab and white tilt beside the player's orange cab and violet box;
//   - "crossing-sign": from the cab on the road from Town AA toward Town BB,
//     some 150 m before the board, the yellow "CROSSING AHEAD" board that
//     warns of Town BB's crossing stands right of the road.
// The moments go into the run's gallery.
#include <cmath>
#include <limits>
#include <string>

#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "e2e/driver/autopilot.h"
#include "e2e/driver/road_route.h"
#include "e2e/driver/scenarios.h"
#include "e2e/driver/screen_picture.h"
#include "physics/car_tech.h"
#include "platform/window_messages.h"
#include "testkit/sample_road_signs.h"
#include "testkit/sim_world.h"
#include "vehicles/vehicle/vehicle.h"

namespace e2e {

namespace road_looks {

constexpr int kSettleFrames = 10;
constexpr uint32_t kVkV = platform::kVkA + ('V' - 'A');

// ---- trucker-looks

// The trucker's lorry is looked for in front of the player's, nearer than
// this (metres) and off the line ahead by no more than the view shows.
constexpr double kTruckerNear = 45;
constexpr double kTruckerFar = 12;
// Within the outside view's width.
constexpr double kInViewLeft = 0.6, kInViewRight = 0.6;
constexpr double kTruckerCruise = 6;
constexpr int kTruckerStep = 5;
constexpr int kTruckerFrames = 3000;
// The player's lorry covers at least this share of the picture (some 500
// pixels of an 800 x 600 one), the trucker's blue cab and band some 150
// pixels at 45 m; few of the blue ones lie within the player's lorry.
constexpr double kLorryShare = 0.001, kTruckerShare = 0.0003;
constexpr double kOtherColoursAtMost = 0.1;

// The nearest computer trucker's lorry in front of the player's truck,
// within the view; false when none is.
struct Seen {
    double ahead = 0, aside = 0;
};
bool truckerAhead(const GameState& me, Seen& seen) {
    double best = std::numeric_limits<double>::max();
    for (_Vehicle* v = firstVehicle(); v; v = nextVehicle(v)) {
        const AI_Player* player = findPlayerRecord(v->player);
        if (!player || player->kind != kKindAI) continue;
        if (std::string(v->tech().typeName) != testkit::kSimWorldTruckerLorryTech) continue;
        const qvVector at = v->getM().row[3];
        const double dx = at.x - me.x, dy = at.y - me.y;
        const double ahead = dx * me.forwardX + dy * me.forwardY;
        const double aside = dx * me.forwardY - dy * me.forwardX;
        if (ahead < kTruckerFar || ahead > kTruckerNear || aside < -ahead * kInViewLeft ||
            aside > ahead * kInViewRight)
            continue;
        if (ahead < best) {
            best = ahead;
            seen = {ahead, aside};
        }
    }
    return best < std::numeric_limits<double>::max();
}

// ---- crossing-sign

// The cab this far before the board: its letters some 10 pixels high.
constexpr double kBeforeTheBoard = 150;
constexpr double kSignCruise = 20;
constexpr int kSignStep = 25;
constexpr int kSignFrames = 6000;
// The board right of the road ahead covers at least this share of the
// picture (some 150 pixels of an 800 x 600 one).
constexpr double kBoardShare = 0.0003;
constexpr Area kAheadRight{0.5, 0.1, 1, 0.7};

// The board that warns the traffic coming east toward a crossing.
const testkit::SampleRoadSign* boardWestOf(const std::string& crossing) {
    static const std::vector<testkit::SampleRoadSign> signs = testkit::sampleCrossingWarnings();
    for (const testkit::SampleRoadSign& s : signs)
        if (s.crossing == crossing && s.facingX < -0.99) return &s;
    return nullptr;
}

ColourClass crossingSignColours() {
    return {"the crossing's warning board",
            {(uint32_t{testkit::kCrossingSignRed} << 16) | (uint32_t{testkit::kCrossingSignGreen} << 8) |
             testkit::kCrossingSignBlue}};
}

}  // namespace road_looks

int truckerLooksScenario(GameDriver& driver, const ScenarioArgs& args) {
    using namespace road_looks;
    Gallery gallery(args.text("pictures"));
    startNewSingleGame(driver);
    driver.press(kVkV);
    driver.frames(kSettleFrames);
    // Back to Town AA's crossing and on toward its unloading point, slowly,
    // where the truckers with lorries start and from where they come to the
    // crossing for their loads, until one stands in the picture beside the
    // player's lorry (not hidden behind it or the order panel).
    Seen seen;
    Picture picture;
    const ColourClass mine = playerLorryColours(), theirs = truckerLorryColours();
    bool met = false;
    for (int k = 0; k < kTruckerFrames / kTruckerStep && !met; ++k) {
        const GameState now = driver.state();
        const std::vector<RoutePoint> route = roadRoute(now.x, now.y, "aa_unload");
        if (route.size() > 1)
            driveRouteFor(driver, route, kTruckerCruise, kTruckerStep);
        else
            driver.frames(kTruckerStep);
        if (!truckerAhead(driver.state(), seen)) continue;
        driver.frames(1);
        picture = readPicture();
        met = !picture.empty() && shareOf(picture, theirs, kWorldPart) >= kTruckerShare &&
              shareOf(picture, mine, kWorldPart) >= kLorryShare;
    }
    driver.check(met, "no computer trucker's lorry came in view beside the player's");
    gallery.save(picture, "trucker-lorry",
                 "Outside view: a computer trucker's lorry (blue cab, white tilt) on the road ahead "
                 "beside the player's (orange cab, violet box)");
    noteTime("trucker's lorry " + std::to_string(seen.ahead) + " m ahead, " + std::to_string(seen.aside) +
             " m aside");
    const double myShare = shareOf(picture, mine, kWorldPart),
                 theirShare = shareOf(picture, theirs, kWorldPart);
    noteTime("player's lorry " + percentText(myShare) + ", trucker's lorry " + percentText(theirShare));
    driver.check(myShare >= kLorryShare, "the player's lorry covers " + percentText(myShare));
    driver.check(theirShare >= kTruckerShare, "the trucker's lorry covers " + percentText(theirShare));
    // The two lorries are told apart by their colours: within the player's
    // lorry the trucker's blue is next to none, so the blue in view is the
    // trucker's own.
    const Area myArea = extentOf(picture, mine, kWorldPart);
    const int theirsInMine = countIn(picture, theirs, myArea),
              theirsAll = countIn(picture, theirs, kWorldPart);
    driver.check(theirsInMine <= kOtherColoursAtMost * theirsAll,
                 std::to_string(theirsInMine) + " of the trucker's " + std::to_string(theirsAll) +
                     " blue pixels lie within the player's lorry");
    driver.altF4();
    return driver.finish(kQuitFrames);
}

int crossingSignScenario(GameDriver& driver, const ScenarioArgs& args) {
    using namespace road_looks;
    Gallery gallery(args.text("pictures"));
    GameState now = startNewSingleGame(driver);
    const testkit::SampleRoadSign* board = boardWestOf("bb_entry");
    driver.check(board != nullptr, "no warning board before Town BB's crossing");
    if (!board) return driver.finish(kQuitFrames);
    const double stopAt = board->x - kBeforeTheBoard;
    for (int k = 0; k < kSignFrames / kSignStep && driver.state().x < stopAt; ++k) {
        now = driver.state();
        if (k % 20 == 0) noteTime("on the way to Town BB at x " + std::to_string(static_cast<int>(now.x)));
        driveRouteFor(driver, roadRoute(now.x, now.y, "bb_entry"), kSignCruise, kSignStep);
    }
    now = driver.state();
    driver.check(now.x >= stopAt,
                 "the truck did not come near Town BB's crossing (x " + std::to_string(now.x) + ")");
    stopTruck(driver, 300);
    driver.frames(1);
    now = driver.state();
    const Picture picture = gallery.take("crossing-sign",
                                         "Cab view on the road toward Town BB, some 150 m before the "
                                         "yellow \"CROSSING AHEAD\" board right of the road: Town BB's "
                                         "crossing lies 150 m past it");
    const double share = shareOf(picture, crossingSignColours(), kAheadRight);
    noteTime("crossing board " + std::to_string(board->x - now.x) + " m ahead: " + percentText(share));
    driver.check(share >= kBoardShare, "the crossing's warning board covers " + percentText(share) +
                                           " of the view right of the road ahead");
    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e
