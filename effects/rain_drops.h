// CDrops: the task of the rain drops. Each frame it switches its four drop
// systems on or off by the bad-weather level and the camera's height
// bands, lets them age and emit their drops at sources found ahead of the
// camera, and fills its two drawing nodes under "afterThis": the splashes
// with the drop material, the snow sprites with the second material.
//
// Sources are found by sampling: a random point of the ground triangle
// ahead of the camera (within its view angle, farther with the speed of the
// followed vehicle), in the room the camera reaches there; the road under
// it, the leaf planes there or the sea. Objects standing on the road add
// their contacts.
#pragma once

#include <memory>

#include "effects/drop_systems.h"
#include "engine/task_manager.h"
#include "net/system_view.h"

struct NodeQuery;
struct MaterialRecord;

inline constexpr int kDropsPriority = 98;
// The bad-weather level from which drops fall.
inline constexpr double kDropsWeatherLevel = 0.7;

// A random point of the ground ahead of the camera and the room it lies
// in; false when there is no camera room or the way there crosses a portal
// into a module not loaded.
bool sampleViewPoint(qvNode*& room, qvVector& point);

// Whether a hit surface takes drops: a road surface (class 1) of kind 1, 5,
// 8, 9 or 10.
bool surfaceTakesDrops(const NodeQuery& query);

class CDrops : public Task {
public:
    CDrops(NetSystemBase* room, MaterialRecord* dropMaterial, MaterialRecord* secondMaterial);
    // Deletes the systems and unhooks and deletes the two nodes.
    ~CDrops() override;

    void run() override;
    // The contacts of an object on the road: those on a surface that takes
    // drops and not yet in the ring (same polygon of the same shape) join
    // the contact ring.
    void addContacts(const NodeQuery* contacts, int n);
    // Empties every ring: the polygon tables the sources point into go
    // with the room's modules.
    void clearSources();

    NetSystemBase* room;
    MaterialRecord* dropMaterial;
    MaterialRecord* secondMaterial;
    qvNode* rainKey = nullptr;
    SurfaceSplashes surface;
    SeaSplashes sea;
    LeafSplashes leaves;
    SnowSprites snow;
    // The nodes under "afterThis" (null without that group, or once
    // deleted with it).
    CRenderer* dropNode = nullptr;
    CRenderer* secondNode = nullptr;

private:
    DropSystem& water();
};

// The drops of the current room (null when none).
CDrops* currentDrops();

// Puts the drops' task into the room's set-up and entry and the emptying
// of their rings into its release.
void installDropSteps();
