// The effects of a room: what is made when a room's modules are loaded
// (`createModuleEffects`), when the room is entered (`startRoomEffects`) and
// what is dropped when it is left (`releaseModuleEffects`).
//
// Each of the three is one ordered list of named steps. The steps that
// make the objects of the other effects (shadows, reflections, the sort
// node and glows, drops, sparks, wind debris, pools, the lamp glows,
// vegetation, pedestrians) call the maker those effects install with
// `installRoomStep`; an effect not installed is skipped. A step observer
// sees every step's name as it runs, so the order can be checked.
//
// Loading a room enters it first (no "afterThis" yet, so no weather tasks)
// and then sets up its modules, which makes them; entering it again later
// makes its tasks and the trace system again.
#pragma once

#include <memory>

#include "net/system_view.h"

class CRain;
class CSnow;
class DelayEff;
class TraceSystem;
class qvGroup;
class qvModule;
class qvNode;

inline constexpr int kDamageSounds = 10;
// The dust puff limits without and with the module's "GeometryKey", and
// the dust spacing.
inline constexpr int kDustPuffLimit = 200;
inline constexpr int kGeometryKeyDustLimit = 100;
inline constexpr float kDustSpacing = 3.0f;
extern const char* const kDamageSoundNames[kDamageSounds];

struct RoomEffects {
    NetSystemBase* room = nullptr;  // the current effect room
    qvModule* common = nullptr;
    qvModule* trucks = nullptr;
    // The plain group under the foreground that holds the weather and
    // trace nodes.
    qvGroup* afterThis = nullptr;
    // "__ThatSortNode", made by the sort node's maker.
    qvNode* sortNode = nullptr;
    std::unique_ptr<TraceSystem> traces;
    void* damageSounds[kDamageSounds] = {};
    // The dust puff limit and spacing the dust spawner reads, chosen by the
    // module's "GeometryKey".
    int dustLimit = kDustPuffLimit;
    float dustSpacing = kDustSpacing;
    // The weather tasks made last (the room's task manager owns them).
    CSnow* snow = nullptr;
    CRain* rain = nullptr;
    // The drops' second material: "snow" at the set-up, "rain" at entry.
    const char* dropsSecondMaterial = "snow";

    RoomEffects();
    ~RoomEffects();
};

RoomEffects& roomEffects();

void createModuleEffects(NetSystemBase* room);
void startRoomEffects(NetSystemBase* room);
void releaseModuleEffects();

// The steps other effects fill.
enum class RoomStep {
    ShadowNode,          // the projected-shadow node
    ReflectionNode,      // the lamp reflections on the road
    SortNode,            // "__ThatSortNode" into RoomEffects::sortNode
    Drops,               // CDrops with "drop" and "snow" (set-up) or "rain" (entry)
    SortSetUp,           // the sort nodes and the twins collector's set-up
    Pedestrians,         // the pedestrians' node under "afterThis"
    LoaderNames,         // "$$StaticGlow", "$$DynamicGlow", "$$WeldingSparkles", "$$People"
    GlowManager,         // a new vehicle glow manager
    Vegetation,          // the terrain's vegetation density and load
    Sparks,              // the spark node
    EffectPools,         // the effect pools and their manager
    WindDebris,          // the wind debris task
    DustColourTask,      // the dust colour task
    TwinsCollector,      // when the sort node exists
    HideGlows,           // every glow node hidden
    ReleaseShadowNodes,  // the shadow and reflection nodes deleted
    ReleaseSort,         // the sort machinery's room and the glow list
    ReleaseOthers,       // wind debris and drops forgotten
    ReleasePedestrians,
    Count
};
using RoomStepMaker = void (*)(RoomEffects& effects);
void installRoomStep(RoomStep step, RoomStepMaker maker);

// Sees each step's name as it runs (null: nobody).
using RoomStepObserver = void (*)(const char* step);
void observeRoomSteps(RoomStepObserver observer);

// The dust colours set on the surface palette when the room is entered.
inline constexpr int kDustColourFirst = 252;
