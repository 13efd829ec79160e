// What the game tells the moving bodies: the spike strips near a point and
// their points and events, the petrol stations' pump states and what a
// body hitting a pump does, the trace switches of ".\truck.ini" ([ENV]
// prn_dynamics, [CAR] trace_road), the session's recording mode, the
// world room's clock and the roadside objects' model clusters (by name in
// the modules' overlays). The other questions keep the moving bodies' defaults
// until their owners answer them.
#pragma once

#include "moving/moving_world.h"

class GameMovingWorld : public MovingWorld {
public:
    // The spike strips of the last query, by node: the points are the
    // strip's zone points in the frame of the space that places it.
    int collectSharpObjects(qvNode* room, const qvVector& point, float radius, qvNode** out,
                            int capacity) override;
    int getSharpObjectInfo(qvNode* sharpObject, SharpObjectInfo& info) override;
    int getBenzoPumpState(int station) override;
    void hitPetrolPump(int station, int pump, _MovingItem* hitter) override;
    bool prnDynamics() override;
    int roadTraceLevel() override;
    int recordMode() override;
    double worldClock() override;
    // A cluster of a loaded module's overlay by its name, or null;
    // activating loads its pictures, deactivating frees them.
    void* findClusterObject(const char* name) override;
    void activateCluster(void* cluster) override;
    void deactivateCluster(void* cluster) override;
    // The ball game's points of a vehicle hosted here, to the score counters.
    void addScore(int vehicleId, float points) override;
};

// Installs the game's answers for the moving bodies (once settings are read).
void installGameMovingWorld();
