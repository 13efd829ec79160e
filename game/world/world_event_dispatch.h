// The world event dispatcher: the event nodes the truck meets on its road
// (petrol and repair stations, loading points, dealers, check points, speed
// cameras, traffic-light stop lines, weather boundaries, tunnels) turned
// into the simulation's commands, the game's event state, the head-up
// display and the weather's settings. An event node is reported again in
// every frame the truck stays in it, so each effect is idempotent, guarded
// by a request flag the buy keys re-arm, or re-armed by its consumer.
#pragma once

struct TagRecord;
// An event node the truck met, as the dispatcher reads it: the tag record
// of the node (type, value, data words).
using WorldEvent = TagRecord;
struct WorldEventServices;
struct WorldEventState;

// Event types of the nodes.
enum WorldEventType : int {
    kEventNothing = 3,
    kEventRainStops = 4,
    kEventSunHidden = 5,
    kEventBackground = 6,
    kEventCheckPoint = 7,
    kEventPetrol = 14,
    kEventRepair = 15,
    kEventDeepWater = 16,
    kEventLoadingPoint = 17,
    kEventDealer = 18,
    kEventInformation = 19,
    kEventCargoBoxes = 20,
    kEventPetrolToo = 21,
    kEventTunnel = 22,
    kEventWeatherBoundary = 23,
    kEventDriverForHire = 24,  // the info panel's type; no node carries it
    kEventSemitrailers = 25,
    kEventStartLine = 26,
    kEventSeaShore = 28,
    kEventTrafficLight = 29,
    kEventSpeedCamera = 30,
    kEventFatalZone = 3264,
};

// Handles one event; 1 when it was taken (also with nothing to do), 0 when
// its type is unknown or it was refused (replay, nothing found, too short).
int dispatchWorldEvent(const WorldEvent& event, WorldEventServices& services, WorldEventState& state);
// The same with the installed services and the game's state.
int dispatchWorldEvent(const WorldEvent* event);

// The truck's load from the player's carried orders; then the player's
// vehicle values applied again. The simulation calls it when loads change.
void updatePlayerCargoMass(WorldEventServices& services);
void updatePlayerCargoMass();

// A vehicle touched the mine with that object id.
void triggerMine(int objectId, WorldEventServices& services);
void triggerMine(int objectId);

// A body hit pump `pump` of a petrol station; `hitterIsTruck` when the body
// is the truck the player drives.
void hitPetrolPump(int objectId, int pump, bool hitterIsTruck, WorldEventServices& services);
// The station's pump state word (two bits per pump), -1 without an item.
int getBenzoPumpState(int objectId);

// Forgets which event nodes were reported too short (tests).
void resetWorldEventWarnings();
