// A recording base of the vehicles' game link: answers set by the test,
// every notice recorded. Installs itself for its lifetime. Tests derive
// from it and override what they examine.
#pragma once

#include <string>
#include <vector>

#include "engine/anm_registry.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "vehicles/vehicle/vehicle_game_link.h"

namespace testkit {

// Vehicle code asks its questions here and gets the public fields back, while its notices are
// appended to vectors or counted for the test to read afterwards. Some calls form a loop, where
// what one stores a later one answers, as with the truck record and the start light. Showing a
// glow and adding an object also act on real structures, the node in glowParent and the registry
// passed in. The link found at construction goes back at destruction, so nested recorders must be
// destroyed in reverse order of construction.
class RecordingVehicleGameLink : public VehicleGameLink {
public:
    // The base is built before a derived test link, so a call made before the derived constructor
    // starts reaches these versions and not its overrides.
    RecordingVehicleGameLink() { previous_ = installVehicleGameLink(this); }
    ~RecordingVehicleGameLink() override { installVehicleGameLink(previous_); }
    // A copy would hold the same previous_ without having been installed, and its destructor would
    // put that link back while the first recorder is still in use.
    RecordingVehicleGameLink(const RecordingVehicleGameLink&) = delete;
    RecordingVehicleGameLink& operator=(const RecordingVehicleGameLink&) = delete;

    _Vehicle* followedVehicle() override { return followed; }
    void playShieldSound(float volume) override { shieldVolumes.push_back(volume); }
    void readDashboard() override { ++dashboards; }
    void cabLeave() override { ++leaves; }
    void cabUnload() override { ++unloads; }
    // The text is copied into a std::string, so it must not be null, and the caller may reuse its
    // buffer afterwards.
    void pagerPrint(const char* text) override { pager.push_back(text); }
    bool soloGame() override { return solo; }
    // A linear search: order and duplicates in the list make no difference, and an empty list
    // answers false for every id.
    bool objectHasSwitch(int objectId) override {
        for (int id : switchedObjects)
            if (id == objectId) return true;
        return false;
    }
    void clearLastOffence() override { ++offenceClears; }
    bool replaying() override { return replay; }
    double replaySpeed() override { return speed; }
    long frameNumber() override { return frame; }
    qvVector cameraPosition() override { return camera; }
    qvVector previousCameraPosition() override { return previousCamera; }
    double roomClock() override { return clock; }
    qvGroup* backgroundGroup() override { return background; }
    // The callback is kept and not called, so a blast finishes only when the test calls notify
    // itself. Each vehicle is kept but only the latest callback, which belongs to blasts.back().
    void startTankBlast(_Vehicle* vehicle, TankBlastNotify n) override {
        blasts.push_back(vehicle);
        notify = n;
    }
    void spawnSparks(const qvVector& point, const qvVector& direction) override {
        sparks.push_back({point, direction});
    }
    void spawnBlow(const qvVector& point) override { blows.push_back(point); }
    void spawnZeroParticles(const qvVector& point, const qvVector& direction, float size,
                            bool colourFlag) override {
        gritPuffs.push_back({point, direction, size, colourFlag});
    }
    void triggerMine(void* mine) override { mines.push_back(mine); }
    // The transform is copied at the time of the call, so moving the light later does not alter
    // the record. The light's space must be a non-null qvSpace, because the cast is unchecked.
    void showGlow(qvObjectRef* light) override {
        glows.push_back({light->object, static_cast<qvSpace*>(light->space)->local});
        // Hanging the light lets a test go on to work with a real node tree; with glowParent null
        // the glow is recorded only.
        if (glowParent) glowParent->pushChild(0, light);
    }
    // The first rectangle in list order wins where several overlap. Edges count as inside and z is
    // ignored: with x 0 to 10 and y -2 to 2, the point (10, 2, 50) matches and (10.5, 0, 0) does
    // not. When nothing matches, out is left as the caller had it.
    bool roadPlaceAt(qvNode* room, const qvVector& point, PositionId& out) override {
        (void)room;
        for (const Road& r : roads)
            if (point.x >= r.x0 && point.x <= r.x1 && point.y >= r.y0 && point.y <= r.y1) {
                out = r.place;
                return true;
            }
        return false;
    }
    // One record serves every player, so what is stored for one is read back for another. Both
    // arrays must have room for kTruckRecordEntries entries.
    void copyPlayerTruckRecord(PlayerId player, TruckRecordEntry entries[kTruckRecordEntries]) override {
        (void)player;
        for (int i = 0; i < kTruckRecordEntries; ++i) entries[i] = truckRecord[i];
    }
    void storePlayerTruckRecord(PlayerId player,
                                const TruckRecordEntry entries[kTruckRecordEntries]) override {
        (void)player;
        for (int i = 0; i < kTruckRecordEntries; ++i) truckRecord[i] = entries[i];
        // The count shows a store that wrote the same values again, which the entries alone would
        // not.
        ++truckRecordStores;
    }
    void hitPlayer(PlayerId player, float amount, int index) override {
        charges.push_back({player, amount, index});
    }

    int recordingMode() override { return recording; }
    int networkRole() override { return role; }
    // Only indexes 0 and 1 have a field; any other, such as -1 or 2, answers 0 and does not read
    // outside the array.
    int statValue(int index) override { return index >= 0 && index < 2 ? stats[index] : 0; }
    void applyPlayerVehicleState(_Vehicle& vehicle) override { applied.push_back(&vehicle); }
    bool roadViewOn() override { return roadView; }
    bool viewerExists() override { return viewer; }
    bool startLightFlag() override { return startFlag; }
    _Traffic_Light* viewerStartLight() override { return light; }
    // Overwrites the light the test set, and viewerStartLight answers the new one from then on;
    // null clears it.
    void keepStartLight(_Traffic_Light* l) override { light = l; }
    void onStartLightGreen() override { ++greens; }
    void policeEvent(int code) override { policeEvents.push_back(code); }
    // Only the latest fine is kept. Both fields start at -1, so a test can tell that no message
    // was set.
    void setFineMessage(int limit, int speed) override {
        fineLimit = limit;
        fineSpeed = speed;
    }
    void attachViewer(_Vehicle* vehicle) override { attached.push_back(vehicle); }
    int32_t replayOwnTruckId() override { return ownTruck; }
    int32_t addVehicleOrCopterObject(AnmRegistry& registry, int32_t id, const char* module, const char*,
                                     const char*, const qvMatrix&, int32_t) override {
        // The object is really created in the caller's registry, under the id asked for, and that
        // id is also the answer. The other strings, the matrix and the last number are ignored.
        registry.createObject(id, module);
        objectsAdded.push_back(id);
        return id;
    }
    // Knows a single class at a time. Until the test sets objectClass and objectClassTech, every
    // number answers -1.
    int techIndexOfObjectClass(int aoNumber) override {
        return aoNumber == objectClass ? objectClassTech : -1;
    }

    _Vehicle* followed = nullptr;
    bool solo = true;
    std::vector<int> switchedObjects;  // world objects that have a switch
    bool roadView = false;
    int recording = 0;
    int role = 0;
    int stats[2] = {};
    std::vector<_Vehicle*> applied;
    bool viewer = false;
    bool startFlag = false;
    _Traffic_Light* light = nullptr;
    int greens = 0;
    std::vector<int> policeEvents;
    int fineLimit = -1, fineSpeed = -1;
    std::vector<_Vehicle*> attached;
    int32_t ownTruck = -1;
    std::vector<int32_t> objectsAdded;
    int objectClass = -1, objectClassTech = -1;
    bool replay = false;
    double speed = 1.0;
    long frame = 0;
    qvVector camera, previousCamera;
    double clock = 0;
    qvGroup* background = nullptr;
    int dashboards = 0, leaves = 0, unloads = 0, offenceClears = 0;
    std::vector<float> shieldVolumes;
    std::vector<std::string> pager;
    std::vector<_Vehicle*> blasts;
    TankBlastNotify notify = nullptr;
    std::vector<qvVector> blows;
    struct Sparks {
        qvVector point, direction;
    };
    std::vector<Sparks> sparks;
    struct GritPuff {
        qvVector point, direction;
        float size;
        bool colourFlag;
    };
    std::vector<GritPuff> gritPuffs;
    std::vector<void*> mines;
    struct Glow {
        qvNode* glow;
        qvMatrix transform;
    };
    std::vector<Glow> glows;
    // Where the shown lights hang, as under the room's sort node (null: not
    // hung).
    qvNode* glowParent = nullptr;
    // Road places answered for points within a rectangle of the ground.
    struct Road {
        // Needs x0 <= x1 and y0 <= y1; with a pair swapped the rectangle matches no point.
        float x0, x1, y0, y1;
        PositionId place;
    };
    std::vector<Road> roads;
    TruckRecordEntry truckRecord[kTruckRecordEntries];
    int truckRecordStores = 0;
    struct Charge {
        PlayerId player;
        float amount;
        int index;
    };
    std::vector<Charge> charges;

private:
    VehicleGameLink* previous_ = nullptr;
};

}  // namespace testkit
