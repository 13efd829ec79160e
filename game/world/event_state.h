// The game's state of the world events: what the event dispatcher, the
// in-game action monitor, the head-up display and the info panel share.
// Every event node is reported again in each frame the truck stays inside
// it, so these are flags that a consumer re-arms or clears each frame, and
// the last informative event that the info panel shows.
#pragma once

#include "ai/rules/parking_info.h"
#include "ai/world/ai_ids.h"

// The last informative event: the zone's type and value, -1 for none. The
// dispatcher writes it every frame the truck is in the zone; the info panel
// draws it and forgets the type.
struct InfoPanelEvent {
    int eventType = -1;
    int eventValue = -1;
};

struct WorldEventState {
    // Race progress: the last check point passed (-1 after a completed lap
    // and at the start) and the laps done; both follow the saved game.
    int lastCheckPoint = -1;
    int lapsDone = 0;
    // The buy key and the semitrailer key of this frame (the action monitor
    // sets them; the dispatcher clears them when it consumes a purchase).
    int buyRequested = 0;
    int trailerRequested = 0;
    // The truck stands at a repair station (the action monitor clears it
    // each frame and closes the service screen when it finds it clear).
    bool atServiceMark = false;
    // The truck is lost (deep water, a fatal zone): the frame step plays the
    // truck-lost clip and clears it.
    int truckLost = 0;
    // The truck is under cover this frame (tunnels): no weather effects.
    int coveredThisFrame = 0;
    // The present (cargo box or semitrailer) last offered to the player.
    PresentId lastPresent = noPresent();
    // The traffic-light zones' pass permission.
    int lightPassAllowed = 0;
    // The last speed camera flash: its limit less 5 and the truck's speed,
    // km/h, for the police cars.
    int speedCameraLimit = 0;
    int speedCameraKmh = 0;
    // The sea shore's sound level, decayed by the action monitor.
    double seaSoundLevel = 0;
    InfoPanelEvent info;
    // The vehicle or driver on offer at the dealer the truck stands at, as
    // the simulation's parking record tells it (the info panel shows it).
    ParkingInfo parking;
};

// The game's one state (main thread only).
WorldEventState& worldEventState();
// A new session: everything back to its start values.
void resetWorldEventState();

// For the frame step and the head-up display: the truck was lost and the
// clip is still to play; taking it clears the request.
bool truckLostPending();
bool takeTruckLost();
// The result screens' commands cancel a pending truck-lost clip.
void clearTruckLost();
// A restart of the world room is requested and not yet done (the pager
// stays hidden meanwhile, as while the truck is lost).
bool worldRestartPending();
