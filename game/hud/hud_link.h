// What the head-up display asks of the running game: the clocks, the
// viewer's truck and its player as the board shows them, the network world
// kind, sounds by name and the two notices the display sends back (a lost
// semitrailer, this station's announcement). The game's link
// (game_hud_link.h) answers every member and is in use unless another is
// installed; tests install a recording one (testkit/recording_hud_link.h).
#pragma once

#include "engine/matrix.h"

// Vehicle kind of a tractor (the semitrailer watch).
constexpr int kVehicleKindTractor = 1;

// The viewer's truck as the board reads it.
struct HudTruck {
    bool present = false;   // the viewer has a vehicle
    bool physical = false;  // it has a physical vehicle
    int kind = 0;
    bool trailerCoupled = false;
    double speed = 0.0;  // m/s along its heading
    int gear = 1;        // 0 reverse, 1 neutral, 2 the first gear
    bool automatic = false;
    double engineSpeed = 0.0;
    int warning = 0;           // the motion step's warning state
    double fuelState = 1.0;    // 0 empty to 1 full
    double damageLevel = 0.0;  // 0 intact to 1
    qvMatrix matrix;           // world matrix
    // The physical vehicle's seven tech system states (1 new), tyre-damage
    // flags, its two damage counters, and the deformation steps.
    float techState[7] = {1, 1, 1, 1, 1, 1, 1};
    unsigned tyreDamage = 0;
    int damageCounters[2] = {};
    int zoneSteps = 0;
};

// The player of the viewer's truck as the board reads it.
struct HudPlayer {
    bool attached = false;
    bool competing = false;
    int place = -1;
    int racers = 0;
    double raceTime = 0.0;  // s
    int orders = 0;
    double orderTime = 0.0;  // s
    int flags = 0;
    int indicator = 0;  // race indicator type 1-4: the racer's slot + 1
    // How far the truck stands beyond its road's edge (negative on the
    // road), as the second-car logic keeps it.
    double raceProximity = 1000.0;
    int lastCheckPoint = -1;
};

class HudLink {
public:
    virtual ~HudLink() = default;
    // The game time in ms (the pager's typing clock).
    virtual double gameTimeMs() = 0;
    // The world clock in seconds (banners, blinking), the world's time and
    // frame count (the board's frames per second).
    virtual double worldClock() = 0;
    virtual double worldTime() = 0;
    virtual int worldFrameCount() = 0;
    // Whether the service screen is the active view (the board then
    // refreshes every frame).
    virtual bool serviceScreenActive() = 0;
    // The network world kind (0, 1 race, 2 ball), -1 in a single game.
    virtual int networkWorldKind() = 0;
    virtual HudTruck truck() = 0;
    virtual HudPlayer player() = 0;
    // Plays a named sound at the two volumes; a looped one is kept alive
    // for this frame.
    virtual void playSound(const char* name, float left, float right, bool looped) = 0;
    // The current player lost its semitrailer.
    virtual void looseSemitrailer() = 0;
    // Banner type 2: this station announces itself to the others.
    virtual void announceStation() = 0;
    // The police stopped the player: the controls are let go; a clip plays
    // over the game.
    virtual void clearInput() = 0;
    virtual void playMovie(const char* name, int mode) = 0;
    // The player's truck slot record (16 entries, 1.0 when new).
    virtual void truckSlots(double slots[16]) = 0;
    // The driver's name of the profile (the result banner).
    virtual const char* driverName() = 0;
    // The limit and the measured speed of the last speed camera.
    virtual void speedCameraFigures(int& limit, int& speed) = 0;
};

// The police cars' and helicopters' events (0 to 4; others nothing): pager
// messages with a siren, the stop (the player's law record settled, a clip)
// and the racketeers' attack.
void policeEvent(int kind);

// The installed link; the game's own until something is installed.
HudLink& hudLink();
// Whether a link is installed (the game's wiring check asks).
bool hudLinkInstalled();
// Null restores the game's own.
void installHudLink(HudLink* link);
