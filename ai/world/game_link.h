// The one interface through which the simulation reaches the game: its world
// room (clock, module switches), the loading screen, the head-up display
// (pager, screen message, event banners), the world's light and the two
// event handlers for players and presents. The game installs its link when
// it loads the world (`loadAIWorld`) and answers every member
// (game/links/session_game_link.h); tests derive from
// testkit/recording_game_link.h. Without an installed link the simulation
// asks nothing (`gameLink` is null).
#pragma once

#include <cstdint>
#include <vector>

#include "ai/world/ai_ids.h"

class TaskManager;

class GameLink {
public:
    virtual ~GameLink() = default;

    // The world room's clock in seconds; 0.0 without a world or room.
    virtual double roomClock() = 0;
    // The world room's task manager, which runs the simulation's cycle task
    // and frees it with the room's tasks; null without a world or room.
    virtual TaskManager* roomTaskManager() = 0;
    // Selects child `index` of the switch node `switchName` of the loaded
    // module `moduleName`; nothing when either is not there.
    virtual void setModuleSwitch(const char* moduleName, const char* switchName, int index) = 0;
    virtual void advanceLoadingScreen() = 0;
    virtual bool usesFullTextures() = 0;
    virtual PlayerId currentPlayerId() = 0;
    virtual void pagerPrint(const char* text) = 0;
    virtual void showScreenMessage(int type, const char* text, int a, int b) = 0;
    virtual void showEventBanner(int bannerId, double amount, const char* text) = 0;
    // The world's time of day in hours, or a negative value without a
    // weather-and-time object; and its light level from 0 to 1.
    virtual double timeOfDay() = 0;
    virtual double lightLevel() = 0;

    // The world objects that show players: whether the object with that
    // engine id has its physical object (is loaded), its unloading, and the
    // damage of the vehicle (0 when undamaged or unknown).
    virtual bool anmObjHasPhys(int anmId) = 0;
    virtual void unloadAnmObj(int anmId) = 0;
    // Loads the object on demand when it has no physical object.
    virtual void loadAnmObj(int anmId) = 0;
    // Whether the remaining memory budget of the world's objects covers the
    // object (for -1: still covers the global minimum).
    virtual bool anmObjCanLoad(int anmId) = 0;
    // Whether the module the object belongs to is active; false for an
    // unknown id.
    virtual bool anmObjModuleFlag(int anmId) = 0;
    // The speed in m/s the world advises for the loaded vehicle on the road
    // ahead; negative when the object is unknown or not loaded.
    virtual double getVehicleAdvisedSpeed(int anmId) = 0;
    // Police helicopter i: -1 outside the game's helicopters, -2 when its
    // object is not registered, else 0 with its place and object id.
    virtual int getHelicopterPos(int i, float position[3], int& anmId) = 0;
    virtual int helicopterCount() = 0;
    // Switches the petrol-station object of that number off (state and
    // both lamps).
    virtual void resetBenzoObject(int serviceObject) = 0;
    // The objects of ambush posts: the police post object `number` (world
    // object 2000 + number) or the racketeer post object (1000 + number)
    // takes the state (0 at a switch of the ambush, 1 when its car leaves);
    // nothing when the game has no such object.
    virtual void setPinObjectState(int number, int state) = 0;
    virtual void setMineObjectState(int number, int state) = 0;
    virtual double getAnmObjDamage(int anmId) = 0;
    // Recomputes the cargo mass and volume of the truck the viewer is
    // attached to from that player's loads.
    virtual void updatePlayerCargoMass() = 0;
    // Sets the done flag of every road-map marker whose key is `key` (a
    // road index); the player is not read.
    virtual void markMapMarkers(PlayerId player, int key) = 0;

    // The game's handlers of player messages and present events.
    virtual int onWorldEvent(PlayerId player, int kind, void* data) = 0;
    virtual void onPresentEvent(PresentId present, int kind) = 0;

    // The network gate: the station ids of the session as the gate lists
    // them, this station's id, a message sent to every station at once, and
    // a record added to the world's outgoing packet of the frame. A single
    // game has no stations and sends nothing.
    virtual std::vector<int32_t> gateStationIds() = 0;
    virtual int32_t gateLocalStationId() = 0;
    virtual void gateSendAll(int messageNumber, const std::vector<uint8_t>& body) = 0;
    virtual void addToFramePacket(int messageNumber, const std::vector<uint8_t>& body) = 0;
    // A message of the simulation from the station `sender` (the gate's id)
    // refused: `text` says what was wrong, `messageNumber` is the message's.
    // The game reports it through the per-station summary of refused peer
    // messages (a few lines a second, then one line with the count), so a
    // station that floods cannot fill the logs.
    virtual void refusePeerMessage(int32_t sender, const char* text, int messageNumber) = 0;
};

// The installed link, or null before the first world load.
GameLink* gameLink();
void installGameLink(GameLink* link);
// Whether the world object of the engine id is loaded in the game's world:
// a link is installed, the id is not -1 and the object has its physical
// object.
bool anmObjectLoaded(int32_t anmId);
