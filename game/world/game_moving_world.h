// What the game tells the moving bodies: the spike strips near a point and
// their points and events, the petrol stations' pump states and what a
// body hitting a pump does, the props' state words, the trees' sway, the
// viewer (the world room's camera, which the player's viewer places), the
// trace switches of ".\truck.ini" ([ENV] prn_dynamics, [CAR] trace_road)
// and the trace drawn over the room's view, the session's recording mode,
// the world room's clock, the car parts and object shadows of the effects,
// the roadside objects' model clusters (by name in the modules' overlays),
// the scene's event records, the vehicles by the net id of their bodies,
// the vehicles' damage table and the ball game's score.
#pragma once

#include "moving/moving_world.h"

class GameMovingWorld : public MovingWorld {
public:
    // The spike strips of the last query, by node: the points are the
    // strip's zone points in the frame of the space that places it.
    int collectSharpObjects(qvNode* room, const qvVector& point, float radius, qvNode** out,
                            int capacity) override;
    int getSharpObjectInfo(qvNode* sharpObject, SharpObjectInfo& info) override;
    // A node that carries one of the game's sharp objects near it.
    bool isFallingNode(qvNode* node) override;
    int getBenzoPumpState(int station) override;
    void hitPetrolPump(int station, int pump, _MovingItem* hitter) override;
    // The state word of a loaded prop (a radar) of the world's registry.
    int* findAnmObject(int id) override;
    // A working tree of the landscape sways under the impulse.
    void treeCollision(const qvVector& impulse, qvNode* tree, _MovingItem* other) override;
    // Kept here for the landscape, which calls it when a hit fells a tree
    // (game_trees.h).
    void setTreeHitCallback(TreeHitCallback callback) override { treeHit_ = callback; }
    TreeHitCallback treeHitCallback() const { return treeHit_; }
    // The viewer is the world room's camera while a world room runs.
    bool hasViewer() override;
    qvVector viewerPosition() override;
    const char* viewerRoomName() override;
    qvMatrix viewerWorldToView() override;
    bool prnDynamics() override;
    int roadTraceLevel() override;
    // The trace draws over the world room's view.
    bool traceView(qvMatrix& camera, int& width, int& height) override;
    void traceLine(int x0, int y0, int x1, int y1, int colour) override;
    int recordMode() override;
    double worldClock() override;
    void spawnCarParts(const qvVector& point, const qvVector& direction, const qvVector& velocity,
                       float speed, int count, float size, int flag) override;
    void addObjectShadow(const NodeQuery* contacts, int count, const qvVector* footprint, float factor,
                         int flag) override;
    // A cluster of a loaded module's overlay by its name, or null;
    // activating loads its pictures, deactivating frees them.
    void* findClusterObject(const char* name) override;
    void activateCluster(void* cluster) override;
    void deactivateCluster(void* cluster) override;
    // The event record of the scene node a contact touched: its code as the
    // type word, its value as the flag, its data words.
    const uint8_t* contactEvent(const NodeQuery& contact, uint32_t* eventWord, int* flag,
                                size_t* size) override;
    // Vehicles are known to the moving bodies by their bodies' net ids.
    int vehicleOfItem(_MovingItem* item) override;
    _MovingItem* vehicleById(int id) override;
    // The vehicles' table of nine entries on the model's damage switches.
    void makeDamageTable(_MovingBox& box) override;
    // The ball game's points of a vehicle hosted here, to the score counters.
    void scoreCallback(int vehicleId, float points) override;

private:
    TreeHitCallback treeHit_ = nullptr;
};

// The game's moving world (installed or not).
GameMovingWorld& gameMovingWorld();

// Installs the game's answers for the moving bodies (once settings are read).
void installGameMovingWorld();
