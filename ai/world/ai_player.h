// The player record. Every actor of the simulation is a player: the human
// driver, the computer-driven truckers, police, racketeers, traffic, ghosts
// and dealers. The records live in the player list (player_list.h), which
// hands out `PlayerId` handles; other records refer to a player through a
// `PlayerRef`, whose name survives saving.
//
// The fields are in their declared order with their initial values; the
// comment of each names what keeps it. The operations on a record that
// other rules call (payments, hiring, licences, cargo, waits, trajectories)
// join it as they are written.
#pragma once

#include <array>
#include <cfloat>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/world/ai_ids.h"
#include "ai/world/dvector3.h"
#include "ai/world/hop.h"
#include "ai/world/named_object.h"
#include "ai/world/player_filters.h"
#include "ai/world/player_ref.h"
#include "ai/world/position_id.h"
#include "ai/world/violation_record.h"

struct VehicleInstance;
struct ParkingData;
struct IdentityRecord;
struct AI_Order;

// Player kinds (the `kind` field); the kind-name table has this many
// entries.
enum PlayerKind : int32_t {
    kKindNone = -1,
    kKindLive = 1,  // a human driver (with kPlayerRemoteDriver: another station's)
    kKindAI = 2,    // computer-driven trucker
    kKindPolice = 5,
    kKindMafia = 6,  // racketeer
    kKindDumb = 7,   // traffic
    kKindGhost = 8,
    kKindDealer = 9,
};
constexpr int kPlayerKindCount = 12;
// Which of an identity's two use counters a player of the kind counts in:
// the first for drivers, truckers, police and racketeers, the second for
// traffic, ghosts and dealers.
inline size_t identityUseCounter(int32_t kind) {
    return kind == kKindLive || kind == kKindAI || kind == kKindPolice || kind == kKindMafia ? 0 : 1;
}

// Bits of `flags`.
constexpr uint32_t kPlayerDrivenByGame = 0x1;  // moved by the game; its place is the origin of `orientation`
constexpr uint32_t kPlayerWaiting = 0x4;       // until `wakeTime`
constexpr uint32_t kPlayerParked = 0x40;       // placed in a parking slot
constexpr uint32_t kPlayerCompeting = 0x80;
constexpr uint32_t kPlayerRemoteDriver = 0x100;  // a human driver of another station
constexpr uint32_t kPlayerAtHiringPlace = 0x400;
constexpr uint32_t kPlayerEmployed = 0x800;
constexpr uint32_t kPlayerHasStaff = 0x1000;
constexpr uint32_t kPlayerNavigable = 0x2000;
constexpr uint32_t kPlayerRacing = 0x4000;
constexpr uint32_t kPlayerBoundForTownAA = 0x8000;  // a load goes to the town "TOWN_AA"
constexpr uint32_t kPlayerInDebt = 0x10000;
constexpr uint32_t kPlayerToBeRemoved = 0x20000;
constexpr uint32_t kPlayerRemoving = 0x40000;  // no message but "removed" reaches the game
constexpr uint32_t kPlayerAmbushed = 0x80000;  // posted at an ambush; never sent after anybody
constexpr uint32_t kPlayerBribeEffect1 = 0x100000;
constexpr uint32_t kPlayerBribeEffect2 = 0x800000;
constexpr uint32_t kPlayerBribeEffect3 = 0x1000000;
constexpr uint32_t kPlayerTruckMarked = 0x2000000;    // a human driver whose truck carries vehicle flag bit 0
constexpr uint32_t kPlayerReleaseOnWake = 0x8000000;  // set by the game only

// Activity states (`state`).
constexpr int32_t kStateFree = 0;
constexpr int32_t kStateFetchingOrder = 3;
constexpr int32_t kStateCarryingOrder = 4;
constexpr int32_t kStateRacing = 5;
constexpr int32_t kStateForSale = 256;
constexpr int32_t kStateForHire = 257;

constexpr uint32_t kPlayerMarker = 0x12345678u;
// Clock values meaning "never".
constexpr double kNever = DBL_MAX;

// A requested way point; points of one key replace each other.
struct TrajectoryPoint {
    PositionId position;
    int32_t key = 0;
};

struct AI_Player : NamedObject {
    // Every field gets its initial value; null names the player "Unnamed".
    // The creation time is read from the simulation clock.
    explicit AI_Player(const char* name);
    ~AI_Player();
    AI_Player(const AI_Player&) = delete;
    AI_Player& operator=(const AI_Player&) = delete;

    // Stores the place (with its hop cleared) and its world coordinates; a
    // place within 0.001 of the node the player stood at keeps that node.
    // An invalid place ends the program ("Invalid id", "Invalid Position
    // Id").
    void setPosition(const PositionId& pos);
    // Where the player is now: the origin of `orientation` (the place the
    // Game last reported) for a player the game drives, else `coordinates`:
    dvector3 currentCoordinates() const;
    // Stores an engine object id; an id that another record already holds
    // Ends the program ("Duplicate qvId"). -1 is never a duplicate:
    void setQvId(int32_t id);

    // Money (player_values.h): the capital less the damage of the vehicle
    // object, and the fee of hiring this player.
    double capital() const;
    double hireFee() const;
    // Identity, licences and the status word (player_company.h). The
    // identity's use counters follow `imageIndex`.
    void setImageIndex(int32_t index);
    // The identity record, null for an index outside the table.
    const IdentityRecord* getImage() const;
    bool hasFlaggedImage() const;
    // n licences expiring `duration` seconds from now.
    void addLicences(double duration, int n);
    // -1 without licences; else 0 with the time until the earliest expiry.
    int licenceTimeLeft(double& out) const;
    void useLicence();
    // Recomputes the status bits that follow from the record; the new word.
    uint32_t updateFlags();
    // Recomputes the flags; whether the player is in the delivery
    // competition.
    bool isCompeting();
    // Cargo and waits (player_cargo.h): the first load of the loaded vehicle
    // (the semitrailer, else the truck), null when it carries nothing; a
    // player with neither is "Internal error 9012" (fatal).
    AI_Order* getCargo();
    void clearCargoSlots();
    // Waits `delay` seconds (the largest double: for ever).
    void setTimeout(double delay);
    void setTimeoutNever();
    // Ends a wait, and the sale or hire count it held; a dealer is never
    // released ("Dealer released", a warning).
    void releaseAssignment();
    // Route and way points (route_requests.h): takes the hops as the
    // route, oriented, and marks the record for the next network update.
    void setRoute(const Route& hops);
    // Traces the route to the last way point unless it ends there already
    // (once more when the first trace gives none); warns when none results.
    void resumeFromTrajectoryEnd();
    bool eraseTrajectoryPointsAtNode(NodeId node);
    void clearTrajectory();

    // Route and place:
    Route route;                              // the traced route ahead
    PositionId position;                      // written through setPosition
    std::vector<TrajectoryPoint> trajectory;  // requested way points
    int32_t qvId = -1;                        // the vehicle's engine object id; -1 none
    // Validity, kind and state:
    uint32_t marker = kPlayerMarker;  // 0 once the record is destroyed
    int32_t kind = kKindNone;
    uint32_t flags = 0;
    int32_t state = kStateFree;
    PlayerId selfId;  // set by the list
    // Waits, parking and the order fetched:
    double wakeTime = kNever;
    int32_t parkingId = -1;
    int32_t parkingSlot = 0;
    int32_t targetTown = -1;  // the town's engine number (QvIndex) of the order to fetch
    int32_t targetOrder = -1;
    // Money, licences, company and law:
    double money = 0.0;
    std::vector<double> licences;  // expiry times, latest first
    int32_t logo = -1;             // company logo 0-7
    std::vector<PlayerRef> staff;
    size_t staffCursor = 0;  // of firstEmployee / nextEmployee
    PlayerRef employer;
    double advanceBalance = 0.0;  // what a hired driver still holds of its advances
    ViolationRecord violations;
    std::string driverName = "Unnamed";
    // Movement and speeds:
    dvector3 previousCoordinates;
    dvector3 coordinates;  // of `position`
    double smoothedSpeed = 20.0;
    double smoothedSpeed2 = 0.0;
    dvector3 velocity;
    SecondOrderFilter speedFilter;
    SecondOrderFilter speedFilter2;
    SecondOrderFilter speedFilter3;  // the cruise filter
    // Competitions and vehicles:
    uint8_t competing = 0;
    double advancement = 0.0;  // minus the remaining distance, metres
    uint8_t leadMark = 0;      // the human driver was ahead at the previous cycle
    uint8_t progressToggle = 0;
    std::unique_ptr<VehicleInstance> truck;
    std::unique_ptr<VehicleInstance> semitrailer;
    int32_t fieldSize = 0;
    int32_t competitionPlace = 0;  // 0 first
    int32_t shownPlace = -1;
    int32_t competitionWord = 0;  // deliveries won in a row
    double employerAccount = 0.0;
    // The reported matrix and the navigator:
    std::array<double, 12> orientation{};  // three axes and the origin, as the game reported them
    Route navigatorRoute;
    int32_t navigatorHint = 0;  // 0 none, 1 straight on, 2 turn back, 3 and 4 to a side
    double navigatorAngle = 0.0;
    SecondOrderFilter navigatorFilter;
    double shownNavigatorAngle = 0.0;
    // Network and races:
    int32_t stationId = 0;
    int32_t checkPointsPassed = 0;
    int32_t racerSlot = 0;
    // Rating and company:
    ExpSmoother rating;
    double periodIncome = 0.0;
    double marketShare = 0.0;
    double companyCapacity = 0.0;
    uint8_t gameDecided = 0;
    uint8_t ratingFlag2 = 0;  // no behaviour; kept by the saved form
    double raceStartTime = 0.0;
    // Messages, races, rooms, hiring and network state:
    uint8_t messageOpen = 0;  // message kind 1 has been sent
    double raceTime = 0.0;
    PositionId navigatorPosition;  // the human driver's place as the game last matched it
    uint8_t retraceMark = 0;
    int32_t lastRoom = -1;
    int32_t lastModule = -1;
    double wage = 1000.0;
    uint8_t syncPending = 1;  // the next network update is the full form
    uint32_t syncedFlags = 0;
    int32_t syncedState = 0;
    int32_t collisionGroup = 4096;
    int32_t lane = -1;
    // Box, age, cargo value, chase, sale, cruise and picture:
    dvector3 boxCornerA;
    dvector3 boxCornerB;
    int32_t boxIndex = -1;
    double creationTime = 0.0;
    double smoothedCargoValue = 10000.0;
    PlayerId chaseTarget;
    ParkingData* saleCategory = nullptr;
    uint8_t cruiseOn = 1;
    double cruiseSpeed = 1000.0;
    int32_t imageIndex = -1;
};
