// VehicleGameLink: what the vehicles ask of the player's view, the game and
// the effects above them, and what they tell them. The game answers every
// member (game/links/game_vehicle_link.h); tests derive from
// testkit/recording_vehicle_game_link.h.
#pragma once

#include <cstdint>

#include "ai/world/ai_ids.h"
#include "ai/world/position_id.h"
#include "engine/math.h"

class AnmRegistry;
class _Traffic_Light;
class _Vehicle;
class qvGroup;
class qvNode;
class qvObjectRef;

// One entry of the record behind a player's truck: a flag and a value.
struct TruckRecordEntry {
    int32_t flag = 0;
    double value = 1.0;
};
constexpr int kTruckRecordEntries = 16;
constexpr int kTruckRecordExtinguisher = 12;  // the extinguisher's charges

// Called by a tank trailer's explosion for each blast point (status 0) and
// when its last fires have died (status 1).
using TankBlastNotify = int (*)(const qvVector& point, int status, _Vehicle* vehicle);

class VehicleGameLink {
public:
    virtual ~VehicleGameLink() = default;

    // ---- the player's view
    // The vehicle the viewer follows, or null.
    virtual _Vehicle* followedVehicle() = 0;
    // Keeps the extinguisher's sound playing for this frame at `volume`
    // (before the sound-effects setting scales it).
    virtual void playShieldSound(float volume) = 0;
    // The camera's world position now and as it was one frame ago.
    virtual qvVector cameraPosition() = 0;
    virtual qvVector previousCameraPosition() = 0;
    // The cab view reads its dashboard nodes / leaves the room / drops the
    // module.
    virtual void readDashboard() = 0;
    virtual void cabLeave() = 0;
    virtual void cabUnload() = 0;

    // ---- the game
    // A line on the pager.
    virtual void pagerPrint(const char* text) = 0;
    // Neither replaying a recording nor a network game.
    virtual bool soloGame() = 0;
    // The world object of that id exists and has a switch (a spike strip
    // counts only then).
    virtual bool objectHasSwitch(int objectId) = 0;
    // Clears the game's flag of an offence noticed in the last frame; the
    // local truck's offence bookkeeping starts each step with it.
    virtual void clearLastOffence() = 0;
    // A recording is being replayed (collisions are then not judged).
    virtual bool replaying() = 0;
    // The replay's playback rate (1 normal speed, 0 paused) and the world's
    // frame counter, by which a slowed replay thins out the vehicles'
    // effects.
    virtual double replaySpeed() = 0;
    virtual long frameNumber() = 0;
    // The clock of the current room view, seconds.
    virtual double roomClock() = 0;
    // The "Background_object" group of the current room view, or null.
    virtual qvGroup* backgroundGroup() = 0;

    // ---- the effects
    // A tank trailer's fire starts the tanker explosion, which reports back
    // through `notify`.
    virtual void startTankBlast(_Vehicle* vehicle, TankBlastNotify notify) = 0;
    // Sparks at a world point along a direction (sent to the other stations).
    virtual void spawnSparks(const qvVector& point, const qvVector& direction) = 0;
    // A puff of grit thrown up from a wheel's contact point along
    // `direction` (the darker, greener colours with `colourFlag`).
    virtual void spawnZeroParticles(const qvVector& point, const qvVector& direction, float size,
                                    bool colourFlag) = 0;
    // An explosion at a point of the world.
    virtual void spawnBlow(const qvVector& point) = 0;
    // A vehicle touched the mine (the model's mine object): it goes off
    // unless the game or the simulation holds it back.
    virtual void triggerMine(void* mine) = 0;
    // A police light shown for this frame only: a "winkerGlow" reference
    // to its glow object, placed by its space (the vehicle's own pair, see
    // glow_pool.h). The game hangs it under the frame's sort node and takes
    // it off after the frame's drawing, giving it back to its pool.
    virtual void showGlow(qvObjectRef* light) = 0;

    // ---- the simulation
    // The road position under a world point of the room, when the point
    // lies on a road of the room's module.
    virtual bool roadPlaceAt(qvNode* room, const qvVector& point, PositionId& out) = 0;
    // The record behind the player's truck, and back into it; the caller
    // fills `entries` (flags 0, values 1.0) before it asks.
    virtual void copyPlayerTruckRecord(PlayerId player, TruckRecordEntry entries[kTruckRecordEntries]) = 0;
    virtual void storePlayerTruckRecord(PlayerId player,
                                        const TruckRecordEntry entries[kTruckRecordEntries]) = 0;
    // A hit of strength `amount` on the player's vehicle (its cargo suffers
    // by its robustness); `index` names the vehicle of the player's pair.
    virtual void hitPlayer(PlayerId player, float amount, int index) = 0;

    // ---- the session, the start light and the police (world_vehicles.h,
    // start_light.h, police_car.h, world_object_factory.h)
    // 0 not recording, 1 recording a track, 2 and 3 replaying one.
    virtual int recordingMode() = 0;
    // 0 alone, 1 the network host, 2 a client.
    virtual int networkRole() = 0;
    // The loaded game's "stat" values: 0 the automatic gear box, 1 the
    // lamps (0 when the game has none).
    virtual int statValue(int index) = 0;
    // The local player's 16 stored vehicle values onto its new vehicle.
    virtual void applyPlayerVehicleState(_Vehicle& vehicle) = 0;
    // The game's road view switch ([EFFECTS] `roadview`, toggled by a
    // driving control): the plan of the roads round the player's vehicle.
    virtual bool roadViewOn() = 0;
    // Whether the player's viewer exists, and its start-light flag (the
    // start light holds the player's truck until green).
    virtual bool viewerExists() = 0;
    virtual bool startLightFlag() = 0;
    // The start light the viewer holds (null: none), and the viewer taking
    // one.
    virtual _Traffic_Light* viewerStartLight() = 0;
    virtual void keepStartLight(_Traffic_Light* light) = 0;
    // The run has started: the light turned green for the player.
    virtual void onStartLightGreen() = 0;
    // Police and racketeer news: 0 first police warning, 1 second police
    // warning, 2 police stop, 3 racketeers' stop, 4 racketeer warning.
    virtual void policeEvent(int code) = 0;
    // What the fine message shows: the zone's limit and the speed the radar
    // measured (km/h).
    virtual void setFineMessage(int limit, int speed) = 0;
    // The viewer and the rear mirror follow this vehicle from now on.
    virtual void attachViewer(_Vehicle* vehicle) = 0;

    // ---- objects other stations and recordings create
    // The anm id a replay recorded as the player's truck, -1 when none.
    virtual int32_t replayOwnTruckId() = 0;
    // Registers another station's simulation vehicle (ids 200000 to
    // 299999) or helicopter (300000 to 399999) in the module: the id it
    // took (a helicopter's copy may take another number of its block), -1
    // when it was refused.
    virtual int32_t addVehicleOrCopterObject(AnmRegistry& registry, int32_t id, const char* module,
                                          const char* room, const char* model, const qvMatrix& matrix,
                                          int32_t netId) = 0;
    // The tech index of the simulation's vehicle class `aoNumber`, -1 none.
    virtual int techIndexOfObjectClass(int aoNumber) = 0;
};

// The installed link; before the game installs one, a stand-in outside any
// game (no followed vehicle, a solo game, no room clock, the camera at the
// moving bodies' viewer) that drops every notice.
VehicleGameLink& vehicleGameLink();
// Whether a link is installed (the game's wiring check asks).
bool vehicleGameLinkInstalled();
// Installs a link (null: the stand-in); returns the previous one.
VehicleGameLink* installVehicleGameLink(VehicleGameLink* link);
