// The first delivery as a person plays it: a new single game on the wall
// clock (the frame lasts what the machine takes, no fixed step), the
// keyboard alone, steering by short taps. The run knows the roads as a
// driver sees them, not where the load goes: at Town AA the line says to
// press the buy key, the truck is loaded and the line says to drive to the
// town the map marks; the map is opened and the destination's mark found on
// the drawn picture, and at every crossing the road that heads most nearly
// toward that mark is taken. The load goes off at the unloading point and
// the pager shows the pay; the map's nearest petrol station mark leads to a
// pump, which fills the tank; the quick save key saves the game.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e/driver/autopilot.h"
#include "e2e/driver/land_checks.h"
#include "e2e/driver/scenarios.h"
#include "e2e/driver/screen_picture.h"
#include "game/saves/saved_game.h"
#include "platform/window_messages.h"
#include "testkit/sample_land.h"

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// The lines the game shows (the sample world's texts).
constexpr const char* kBuyLine = "Press the buy key to load here";
constexpr const char* kLoadedLine = "Loaded: drive to the town marked D on the map";
constexpr const char* kPaymentLine = "You made";
// The quick save key (F8).
constexpr uint32_t kVkQuickSave = platform::kVkF1 + 7;

// The map's marks as the sample world draws them, read back from the
// device's 8-bit channels of their 5-6-5 colours: the destination a magenta
// D, a petrol station a green P, the truck a yellow arrow whose shade
// blinks through four steps. The map's key at the side shows each mark
// once, its arrow always in the first shade.
constexpr uint32_t kDestinationInk = 0xE328CB;  // 230, 40, 200
constexpr uint32_t kPetrolInk = 0x28C939;       // 40, 200, 60
constexpr int kArrowShades[] = {146, 170, 187, 211};

// A tap of a steering key lasts at most this long, as a person's does.
constexpr double kLongestTap = 0.3;
constexpr double kShortestTap = 0.05;
// Seconds of tap per radian of heading error, and the pause after a tap.
constexpr double kTapPerRadian = 0.6;
constexpr double kTapPause = 0.12;
constexpr double kHeadingSlack = 0.05;
// Metres a second on the open road and through a crossing.
constexpr double kCruise = 19.0;
constexpr double kCornerSpeed = 5.0;
constexpr double kNodeReached = 14.0;
// Metres before a crossing where the map is looked at for the road on from
// it, as a person glances at it before a crossing rather than at a stop in
// it: the truck slows only when that road turns off.
constexpr double kMapLookAhead = 150.0;
// The turn (radians) at a crossing from which the truck slows for it.
constexpr double kCornerTurn = 0.3;
// The unloading point's sign is pictured this far (metres) before it.
constexpr double kSignPictureDistance = 60.0;
// At least this share of the world part is the sign's orange for it to be
// in view (of a 400 x 300 picture, some 130 pixels).
constexpr double kSignInView = 0.0015;
// The longest the whole drive may take, in seconds of the wall clock.
constexpr double kDriveLimit = 900.0;

bool near(uint32_t pixel, uint32_t colour, int slack) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((pixel >> shift) & 255) - static_cast<int>((colour >> shift) & 255)) >
            slack)
            return false;
    return true;
}

// The shade step of an arrow's pixel (0 to 3), -1 for any other pixel.
int arrowShade(uint32_t pixel) {
    const int r = (pixel >> 16) & 255, g = (pixel >> 8) & 255, b = pixel & 255;
    if (std::abs(r - g) > 8 || b < 28 || b > 52) return -1;
    for (int k = 0; k < 4; ++k)
        if (std::abs(r - kArrowShades[k]) <= 7) return k;
    return -1;
}

struct Point {
    double x = 0, y = 0;
};

// The pixels that pass `wanted`, grouped into blobs (each pixel within a
// few of a blob's middle): the middles of the blobs of at least 20.
std::vector<Point> blobsOf(const Picture& p, const std::function<bool(uint32_t)>& wanted) {
    struct Blob {
        double sx = 0, sy = 0;
        int n = 0;
    };
    std::vector<Blob> blobs;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            if (!wanted(p.at(x, y))) continue;
            Blob* into = nullptr;
            for (Blob& b : blobs)
                if (std::hypot(b.sx / b.n - x, b.sy / b.n - y) < 10) into = &b;
            if (!into) into = &blobs.emplace_back();
            into->sx += x, into->sy += y, ++into->n;
        }
    std::vector<Point> out;
    for (const Blob& b : blobs)
        if (b.n >= 20) out.push_back({b.sx / b.n, b.sy / b.n});
    return out;
}

// The roads drawn on the land, as a driver sees them: the crossings and
// the roads between them.
struct RoadNode {
    std::string name;
    double x, y;
    std::vector<size_t> next;
};

std::vector<RoadNode> roadNodes() {
    const testkit::RoadNetworkBuilder& roads = testkit::sampleRoads();
    std::vector<RoadNode> nodes;
    for (const testkit::RoadNetworkBuilder::Node& n : roads.nodes())
        nodes.push_back({n.name, n.position.x, n.position.y, {}});
    for (const testkit::RoadNetworkBuilder::Road& r : roads.roads()) {
        nodes[static_cast<size_t>(r.from)].next.push_back(static_cast<size_t>(r.to));
        nodes[static_cast<size_t>(r.to)].next.push_back(static_cast<size_t>(r.from));
    }
    return nodes;
}

double wrapAngle(double a) {
    while (a > M_PI) a -= 2 * M_PI;
    while (a < -M_PI) a += 2 * M_PI;
    return a;
}

// The keyboard as a person uses it while driving: the pedals held or let
// go, the steering keys only tapped.
class Driving {
public:
    explicit Driving(GameDriver& driver) : driver_(driver) {}
    ~Driving() { releaseAll(); }

    void releaseAll() {
        pedal(platform::kVkUp, false);
        pedal(platform::kVkDown, false);
        endTap();
    }
    // Ends a steering tap at once (before a look at the map).
    void endTap() {
        if (tapKey_) driver_.keyUp(tapKey_), tapKey_ = 0;
    }
    void pedal(uint32_t key, bool down) {
        bool& held = key == platform::kVkUp ? gas_ : brake_;
        if (held == down) return;
        held = down;
        down ? driver_.keyDown(key) : driver_.keyUp(key);
    }
    // Steers by the heading error (radians, positive to the left): a tap
    // as long as the error asks, at most kLongestTap, then a pause.
    void steer(double error) {
        const Clock::time_point now = Clock::now();
        if (tapKey_ && now >= tapEnd_) {
            driver_.keyUp(tapKey_);
            tapKey_ = 0;
            nextTap_ = now + std::chrono::duration_cast<Clock::duration>(Seconds(kTapPause));
        }
        if (tapKey_ || now < nextTap_ || std::fabs(error) < kHeadingSlack) return;
        const double length = std::clamp(std::fabs(error) * kTapPerRadian, kShortestTap, kLongestTap);
        tapKey_ = error > 0 ? platform::kVkLeft : platform::kVkRight;
        driver_.keyDown(tapKey_);
        tapEnd_ = now + std::chrono::duration_cast<Clock::duration>(Seconds(length));
        ++taps_;
        longest_ = std::max(longest_, length);
    }
    int taps() const { return taps_; }
    double longestTap() const { return longest_; }

private:
    GameDriver& driver_;
    bool gas_ = false, brake_ = false;
    uint32_t tapKey_ = 0;
    Clock::time_point tapEnd_{}, nextTap_{};
    int taps_ = 0;
    double longest_ = 0;
};

class FirstDelivery {
public:
    FirstDelivery(GameDriver& driver, const ScenarioArgs& args)
        : driver_(driver), gallery_(args.text("pictures")), nodes_(roadNodes()), keys_(driver) {}

    int run();

private:
    // The bearing (radians, counter-clockwise from east, north-up) from the
    // truck's arrow to the mark of the colour nearest to it on the map.
    double bearingToMark(uint32_t ink, const char* what, const std::string& galleryName = "",
                         const std::string& caption = "");
    // Drives on along the roads, choosing at each node the road whose
    // direction is nearest the bearing to the mark, until `done`.
    void driveToward(uint32_t ink, const char* what, const std::function<bool(const GameState&)>& done,
                     const std::function<void(const GameState&, size_t from, size_t to)>& onLeg = nullptr);
    size_t nearestNode(double x, double y) const;
    size_t chooseRoad(size_t at, double bearing, std::optional<size_t> cameFrom) const;
    // The turn (radians) at `at` from the road in from `from` to the road
    // out to `to`.
    double turnAt(size_t from, size_t at, size_t to) const;
    // Whether a node is a crossing of roads only, not a place the truck
    // stops at (an unloading point or a petrol station, which a person
    // knows by its sign).
    bool plainCrossing(size_t node) const {
        return nodes_[node].name.find("_unload") == std::string::npos &&
               nodes_[node].name.find("_fuel") == std::string::npos;
    }
    void stop();
    double speedOf(const GameState& before, const GameState& after) const {
        const double step = after.frameStep > 0 ? after.frameStep : 0.04;
        return std::hypot(after.x - before.x, after.y - before.y) / step;
    }

    GameDriver& driver_;
    Gallery gallery_;
    std::vector<RoadNode> nodes_;
    Driving keys_;
    Clock::time_point started_ = Clock::now();
    bool signPictureTaken_ = false;
    double signShare_ = -1;  // of the world part, in the picture of the sign
};

double FirstDelivery::bearingToMark(uint32_t ink, const char* what, const std::string& galleryName,
                                    const std::string& caption) {
    const GameDriver::SeenFrames seen(driver_);
    driver_.press(platform::kVkTab);
    // The frames of the map until one shows the truck's arrow in a shade
    // the key's arrow does not have, and the mark beside the key's own
    // (the destination blinks, a town's look at one step of four).
    std::optional<double> bearing;
    for (int k = 0; k < 24 && !bearing; ++k) {
        driver_.frames(1);
        const Picture map = readPicture();
        driver_.check(!map.empty(), "no picture of the map");
        const auto key = blobsOf(map, [](uint32_t c) { return arrowShade(c) == 0; });
        const auto truck = blobsOf(map, [](uint32_t c) { return arrowShade(c) > 0; });
        if (key.size() != 1 || truck.size() != 1) continue;
        std::optional<Point> best;
        const auto far = [&](const Point& m) { return std::hypot(m.x - truck[0].x, m.y - truck[0].y); };
        for (const Point& m : blobsOf(map, [ink](uint32_t c) { return near(c, ink, 12); }))
            if (std::fabs(m.x - key[0].x) > 6 && (!best || far(m) < far(*best))) best = m;
        if (!best) continue;
        if (!galleryName.empty()) gallery_.save(map, galleryName, caption);
        // The map is north-up: a picture row further down lies further south.
        bearing = std::atan2(-(best->y - truck[0].y), best->x - truck[0].x);
    }
    // The key cycles the whole map, the zoomed one and none.
    driver_.press(platform::kVkTab);
    driver_.press(platform::kVkTab);
    driver_.check(bearing.has_value(), std::string("the map shows no mark of ") + what + " beside the truck");
    return *bearing;
}

size_t FirstDelivery::nearestNode(double x, double y) const {
    size_t best = 0;
    for (size_t i = 1; i < nodes_.size(); ++i)
        if (std::hypot(nodes_[i].x - x, nodes_[i].y - y) < std::hypot(nodes_[best].x - x, nodes_[best].y - y))
            best = i;
    return best;
}

size_t FirstDelivery::chooseRoad(size_t at, double bearing, std::optional<size_t> cameFrom) const {
    const RoadNode& n = nodes_[at];
    driver_.check(!n.next.empty(), "no road leaves " + n.name);
    size_t best = n.next.front();
    double bestOff = 10;
    for (size_t to : n.next) {
        // The way back only when it is the only way.
        if (cameFrom && to == *cameFrom && n.next.size() > 1) continue;
        const double dir = std::atan2(nodes_[to].y - n.y, nodes_[to].x - n.x);
        const double off = std::fabs(wrapAngle(dir - bearing));
        if (off < bestOff) bestOff = off, best = to;
    }
    return best;
}

double FirstDelivery::turnAt(size_t from, size_t at, size_t to) const {
    const double in = std::atan2(nodes_[at].y - nodes_[from].y, nodes_[at].x - nodes_[from].x);
    const double out = std::atan2(nodes_[to].y - nodes_[at].y, nodes_[to].x - nodes_[at].x);
    return std::fabs(wrapAngle(out - in));
}

void FirstDelivery::stop() {
    keys_.releaseAll();
    GameState last = driver_.state();
    keys_.pedal(platform::kVkDown, true);
    const auto limit = Clock::now() + std::chrono::seconds(30);
    for (;;) {
        driver_.frames(1);
        const GameState now = driver_.state();
        const double speed = speedOf(last, now);
        last = now;
        if (speed < 0.3) break;
        driver_.check(Clock::now() < limit, "the truck did not stop");
    }
    keys_.releaseAll();
}

void FirstDelivery::driveToward(uint32_t ink, const char* what,
                                const std::function<bool(const GameState&)>& done,
                                const std::function<void(const GameState&, size_t, size_t)>& onLeg) {
    GameState last = driver_.state();
    // Where the truck is: on the road from the node behind it to the one
    // the mark leads to.
    size_t from = nearestNode(last.x, last.y);
    double bearing = bearingToMark(ink, what);
    size_t to = chooseRoad(from, bearing, std::nullopt);
    std::optional<GameDriver::UnseenFrames> unseen(std::in_place, driver_);
    // The road on from `to`, once the map has been looked at for it.
    std::optional<size_t> onward;
    // A look at the map (its frames drawn) for the road on from `to`; the
    // steering key is let go first, so that no tap lasts through it.
    const auto lookAtTheMap = [&] {
        keys_.endTap();
        unseen.reset();
        bearing = bearingToMark(ink, what);
        unseen.emplace(driver_);
        last = driver_.state();
        return chooseRoad(to, bearing, from);
    };
    for (;;) {
        driver_.check(Seconds(Clock::now() - started_).count() < kDriveLimit,
                      std::string("the drive toward ") + what + " took too long");
        const RoadNode& target = nodes_[to];
        const double distance = std::hypot(target.x - last.x, target.y - last.y);
        // Reached, or passed beside it (the truck cuts a corner wide).
        const double legX = target.x - nodes_[from].x, legY = target.y - nodes_[from].y;
        const bool passed = (target.x - last.x) * legX + (target.y - last.y) * legY < 0;
        if (distance < kNodeReached || (passed && distance < 3 * kNodeReached)) {
            // A crossing: the road toward the map's mark, looked up before
            // it or else now.
            const size_t next = onward ? *onward : lookAtTheMap();
            noteTime("at " + nodes_[to].name + ", on toward " + nodes_[next].name + " at");
            from = to;
            to = next;
            onward.reset();
            continue;
        }
        if (!onward && distance < kMapLookAhead && plainCrossing(to)) {
            onward = lookAtTheMap();
            continue;
        }
        const double heading = std::atan2(last.forwardY, last.forwardX);
        const double error = wrapAngle(std::atan2(target.y - last.y, target.x - last.x) - heading);
        keys_.steer(error);
        // Slow for a turn ahead (or a crossing whose road on is not known
        // yet, or a place to stop at) and while the truck still faces away.
        double wanted = kCruise;
        if (std::fabs(error) > 0.5) wanted = kCornerSpeed;
        const bool slowForIt = !onward || turnAt(from, to, *onward) > kCornerTurn || !plainCrossing(to);
        if (distance < 60 && slowForIt) wanted = std::min(wanted, kCornerSpeed + distance * 0.2);
        driver_.frames(1);
        const GameState now = driver_.state();
        const double speed = speedOf(last, now);
        keys_.pedal(platform::kVkUp, speed < wanted);
        keys_.pedal(platform::kVkDown, speed > wanted * 1.3);
        if (onLeg) onLeg(now, from, to);
        last = now;
        if (done(now)) break;
    }
}

int FirstDelivery::run() {
    startNewSingleGame(driver_);
    noteTime("truck in the world");

    // At Town AA's loading point: the line offers the load; the buy key
    // takes it (a press as a person gives it, repeated until it takes).
    const GameState start = driver_.waitFor(
        "the loading point's line",
        [](const GameState& s) { return s.bannerText.find(kBuyLine) != std::string::npos; }, 200);
    driver_.check(start.loads == 0, "the truck starts loaded");
    for (int k = 0; k < 20 && driver_.state().loads == 0; ++k) driver_.press(platform::kVkAdd);
    const GameState loaded = driver_.waitFor(
        "the load taken", [](const GameState& s) { return s.loads == 1; }, 50);
    driver_.waitFor(
        "the loaded truck's line",
        [](const GameState& s) { return s.bannerText.find(kLoadedLine) != std::string::npos; }, 50);
    noteTime("loaded");

    // The map marks the destination; the first picture of it goes to the
    // gallery.
    bearingToMark(kDestinationInk, "the destination", "map-destination",
                  "The whole map (Tab) after loading at Town AA: the load's destination is the magenta D, "
                  "the truck the yellow arrow");

    // To the mark, crossing by crossing, until the load is gone.
    bool paid = false;
    double payment = 0, cash = loaded.cash;
    driveToward(
        kDestinationInk, "the destination",
        [&](const GameState& s) {
            if (s.loads == 0 && !paid) paid = true, payment = s.cash - cash;
            cash = s.cash;
            return paid;
        },
        [&](const GameState& s, size_t, size_t to) {
            // Down the road to the unloading point (the last leg toward the
            // mark), near enough for the warehouse's sign to read: the
            // point's sign in view ahead.
            if (signPictureTaken_ || nodes_[to].name.find("_unload") == std::string::npos) return;
            const double left = std::hypot(s.x - nodes_[to].x, s.y - nodes_[to].y);
            if (left > kSignPictureDistance) return;
            const double heading = std::atan2(s.forwardY, s.forwardX);
            const double toPoint = std::atan2(nodes_[to].y - s.y, nodes_[to].x - s.x);
            if (std::fabs(wrapAngle(heading - toPoint)) > 0.15 && left > kSignPictureDistance / 2) return;
            signPictureTaken_ = true;
            const GameDriver::SeenFrames seen(driver_);
            driver_.frames(1);
            const Picture sign = gallery_.take("unloading-sign",
                                               "Down the road from Town BB's crossing to its unloading point: "
                                               "the warehouse's orange UNLOAD sign ahead");
            signShare_ = shareOf(sign, dockSignColours(), kWorldPart);
        });
    driver_.check(payment > 0, "the delivery paid " + std::to_string(payment));
    driver_.check(signPictureTaken_, "no picture was taken on the way to the unloading point");
    driver_.check(signShare_ >= kSignInView,
                  "the unloading point's sign is not in view: " + percentText(signShare_) + " of its orange");
    noteTime("unloaded");
    stop();
    noteTime("stopped at frame " + std::to_string(driver_.frameCount()) + " after");
    {
        const GameDriver::SeenFrames seen(driver_);
        const auto until = Clock::now() + std::chrono::seconds(30);
        driver_.waitFor(
            "the payment on the pager",
            [&](const GameState& s) {
                return s.pagerLine.find(kPaymentLine) != std::string::npos || Clock::now() > until;
            },
            1 << 30);
        driver_.check(driver_.state().pagerLine.find(kPaymentLine) != std::string::npos,
                      "the pager did not show the payment");
        gallery_.take("payment", "Unloaded at Town BB: the pager shows the payment");
        noteTime("the payment on the pager at frame " + std::to_string(driver_.frameCount()) + " after");
    }

    // The map's nearest petrol station: the tank is filled as the truck
    // drives in.
    const double cashPaid = driver_.state().cash;
    bool refuelled = false;
    driveToward(kPetrolInk, "a petrol station", [&](const GameState& s) {
        refuelled = refuelled || s.cash < cashPaid;
        return refuelled;
    });
    stop();
    driver_.check(driver_.state().fuelMissing < 5.0, "the tank was not filled");
    noteTime("refuelled");

    // The quick save key keeps the game.
    driver_.press(kVkQuickSave);
    driver_.frames(2);
    bool saved = false;
    for (const std::string& game : currentSavedGames()) saved = saved || game == defaultSaveName();
    driver_.check(saved, "the quick save key saved nothing");

    const double minutes = Seconds(Clock::now() - started_).count() / 60.0;
    noteTime("first delivery: paid=" + std::to_string(payment) + " sign=" + std::to_string(signShare_) +
             " taps=" + std::to_string(keys_.taps()) +
             " longest_tap=" + std::to_string(keys_.longestTap()) + " minutes=" + std::to_string(minutes) +
             " saved at");
    driver_.altF4();
    return driver_.finish(kQuitFrames);
}

}  // namespace

int firstDeliveryScenario(GameDriver& driver, const ScenarioArgs& args) {
    return FirstDelivery(driver, args).run();
}

}  // namespace e2e
