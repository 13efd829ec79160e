// The ordered steps of a room's effect set-up, entry and release.
#include "effects/room_effects.h"

#include "effects/blast_sound.h"
#include "effects/effect_materials.h"
#include "effects/effect_switches.h"
#include "effects/effects_link.h"
#include "effects/flicker_tables.h"
#include "effects/frame_tasks.h"
#include "effects/snow_rain.h"
#include "effects/traces.h"
#include "effects/tree_shadow_hooks.h"
#include "render/group_nodes.h"
#include "render/node.h"
#include "render/palette.h"
#include "render/world_module.h"
#include "terrain/tree_shadows.h"

// The position is the index in damageSounds: 0 to 3 are the gas station sounds, 4 to 7 the
// blowkapot ones, 8 and 9 the burning ones. Reordering the names changes what each index plays.
const char* const kDamageSoundNames[kDamageSounds] = {
    "blowgazstation0Sound", "blowgazstation1Sound", "blowgazstation2Sound", "blowgazstation3Sound",
    "blowkapot0Sound",      "blowkapot1Sound",      "blowkapot2Sound",      "blowkapot3Sound",
    "burning0Sound",        "burning1Sound"};

// Defined here, where traces.h is included, because destroying the owned trace system needs its
// full type.
RoomEffects::RoomEffects() = default;
RoomEffects::~RoomEffects() = default;

namespace {

// The single state that set-up, entry and release share; results of one step, such as the modules
// and groups, reach later steps through it.
RoomEffects effects;
RoomStepMaker makers[static_cast<int>(RoomStep::Count)] = {};
RoomStepObserver roomStepObserver = nullptr;

constexpr uint32_t kEarlyAdapterDevices[] = {1, 2};
constexpr int kDustColours[3][3] = {{189, 164, 109}, {179, 164, 134}, {178, 152, 106}};

// A step whose maker was never installed does nothing, so the tables can name steps that other
// parts supply.
void make(RoomStep step, RoomEffects& fx) {
    if (RoomStepMaker m = makers[static_cast<int>(step)]) m(fx);
}

struct Step {
    const char* name;
    void (*run)(RoomEffects& fx);
};

// Runs the table strictly from top to bottom. The observer hears a step's name before the step
// runs, so the last name heard is the step in progress.
template <size_t N>
void runSteps(const Step (&steps)[N], RoomEffects& fx) {
    for (const Step& s : steps) {
        if (roomStepObserver) roomStepObserver(s.name);
        s.run(fx);
    }
}

// ---- Steps shared by set-up and entry -----------------------------------

void lookUpDamageSounds(RoomEffects& fx) {
    for (int i = 0; i < kDamageSounds; ++i) fx.damageSounds[i] = findObject(kDamageSoundNames[i]);
}

void effectLevels(RoomEffects&) {
    applyEffectLevels();
}

void findModules(RoomEffects& fx) {
    fx.common = effectsLink().findModule("common");
    fx.trucks = effectsLink().findModule("trucks");
}

void weatherBands(RoomEffects&) {
    computeWeatherBands(effectsLink().viewerPosition().z);
}

// The pointer kept in fx is only a reference: release sets it to null without deleting the task.
void makeRain(RoomEffects& fx) {
    if (switchOn(effectSwitches.rainSwitch))
        fx.rain = new CRain(fx.room, findEffectMaterial("rain", fx.common));
}

void makeSnow(RoomEffects& fx) {
    if (switchOn(effectSwitches.snowSwitch))
        fx.snow = new CSnow(fx.room, findEffectMaterial("snow", fx.common));
}

void makeDrops(RoomEffects& fx) {
    if (switchOn(effectSwitches.dropsSwitch)) make(RoomStep::Drops, fx);
}

// The texture-memory class 0 draws the traces with the shadow materials.
void makeTraceSystem(RoomEffects& fx) {
    // Needs afterThis to exist already, since the system attaches to it. The pointer published by
    // setRoomTraceSystem doesn't own the system, so it has to be withdrawn before fx.traces is
    // reset.
    const char* name = effectsLink().textureClass() == 0 ? "shadow" : "trace";
    fx.traces =
        std::make_unique<TraceSystem>(name, fx.room ? &fx.room->taskManager() : nullptr, kTraceWheels);
    fx.traces->attach(fx.afterThis);
    setRoomTraceSystem(fx.traces.get());
}

// ---- Module set-up -------------------------------------------------------

void treeShadowsOn(RoomEffects&) {
    setTreeShadowsEnabled(1);
    uint32_t vendor = 0, device = 0;
    // Cleared first, so a failed identifier query leaves it false rather than keeping an earlier
    // answer.
    earlyAdapterFound = false;
    if (!effectsLink().deviceIdentifier(vendor, device)) return;
    for (uint32_t d : kEarlyAdapterDevices)
        if (vendor == kEarlyAdapterVendor && device == d) earlyAdapterFound = true;
}

void rememberRoom(RoomEffects& fx) {
    findModules(fx);
}

void shadowNode(RoomEffects& fx) {
    make(RoomStep::ShadowNode, fx);
}
void reflectionNode(RoomEffects& fx) {
    make(RoomStep::ReflectionNode, fx);
}
void sortNode(RoomEffects& fx) {
    make(RoomStep::SortNode, fx);
}

// The group starts without a parent; the foreground step hangs it into the tree later, with the
// traces already attached.
void afterThisGroup(RoomEffects& fx) {
    fx.afterThis = new qvGroupNode("afterThis", ntGroupNode, 1);
}

void treeShadows(RoomEffects& fx) {
    initTreeShadows(findEffectMaterial("shadtree1", fx.common), findEffectMaterial("shadtree0", fx.common));
    installTreeShadowHooks();
}

void foreground(RoomEffects& fx) {
    auto* front = dynamic_cast<qvGroup*>(effectsLink().foregroundNode());
    // Without a foreground group both nodes stay parentless, which is what forgetGroups tests to
    // decide whether to delete them.
    if (!front) return;
    front->pushChild(0, fx.afterThis);
    if (fx.sortNode) front->pushChild(0, fx.sortNode);
}

void materials(RoomEffects& fx) {
    loadEffectMaterials(fx.common, fx.trucks);
}

void geometryKey(RoomEffects& fx) {
    const void* key = findObject("GeometryKey");
    // Only the presence of the object counts; nothing is read from it.
    fx.dustLimit = key ? kGeometryKeyDustLimit : kDustPuffLimit;
    fx.dustSpacing = kDustSpacing;
}

void flicker(RoomEffects&) {
    buildFlickerTables();
}
void sortSetUp(RoomEffects& fx) {
    make(RoomStep::SortSetUp, fx);
}
void pedestrians(RoomEffects& fx) {
    make(RoomStep::Pedestrians, fx);
}
void loaderNames(RoomEffects& fx) {
    make(RoomStep::LoaderNames, fx);
}

// The order carries dependencies: "effect room" finds the modules that the material lookups use,
// "afterThis" precedes the trace system and the foreground, "sort node" also precedes the
// foreground, and the weather bands are computed before the weather tasks are made.
const Step kModuleSetUp[] = {
    {"tree shadows on", treeShadowsOn},
    {"damage sounds", lookUpDamageSounds},
    {"effect levels", effectLevels},
    {"effect room", rememberRoom},
    {"shadow node", shadowNode},
    {"reflection node", reflectionNode},
    {"sort node", sortNode},
    {"afterThis", afterThisGroup},
    {"tree shadows", treeShadows},
    {"trace system", makeTraceSystem},
    {"foreground", foreground},
    {"weather bands", weatherBands},
    {"rain", makeRain},
    {"snow", makeSnow},
    {"drops", makeDrops},
    {"materials", materials},
    {"geometry key", geometryKey},
    {"flicker tables", flicker},
    {"sort set-up", sortSetUp},
    {"pedestrians", pedestrians},
    {"loader names", loaderNames},
};

// ---- Room entry ------------------------------------------------------------

void delayEff(RoomEffects& fx) {
    // The task isn't remembered in fx; with a room, the room's task manager receives it.
    auto* task = new DelayEff();
    if (fx.room) fx.room->taskManager().add(task);
    task->activateDirect(1);
}

void glowManager(RoomEffects& fx) {
    make(RoomStep::GlowManager, fx);
}
void vegetation(RoomEffects& fx) {
    make(RoomStep::Vegetation, fx);
}
void sparks(RoomEffects& fx) {
    make(RoomStep::Sparks, fx);
}
void effectPools(RoomEffects& fx) {
    make(RoomStep::EffectPools, fx);
}
void windDebris(RoomEffects& fx) {
    make(RoomStep::WindDebris, fx);
}

void frameTask(RoomEffects& fx) {
    auto* task = new evTask();
    if (fx.room) fx.room->taskManager().add(task);
    task->activateDirect(1);
}

// Only once the modules are set up: a room entered again gets its weather
// tasks back.
void weatherAgain(RoomEffects& fx) {
    if (!fx.afterThis) return;
    // The bands are recomputed from the viewer's present height before the tasks that depend on
    // them are made again.
    weatherBands(fx);
    makeRain(fx);
    makeSnow(fx);
    makeDrops(fx);
}

void dustColours(RoomEffects& fx) {
    // Overwrites three neighbouring palette entries from kDustColourFirst on. Without a palette
    // this is skipped, but the dust colour task is still made.
    if (Palette* palette = effectsLink().surfacePalette())
        for (int i = 0; i < 3; ++i)
            palette->setEntry(kDustColourFirst + i, kDustColours[i][0], kDustColours[i][1],
                              kDustColours[i][2]);
    make(RoomStep::DustColourTask, fx);
}

void tracesAgain(RoomEffects& fx) {
    if (!fx.traces) return;
    // Withdraws the published pointer, destroys the old system, then builds the new one, so nobody
    // can reach a destroyed system in between. Null traces mean there is nothing to rebuild.
    setRoomTraceSystem(nullptr);
    fx.traces.reset();
    makeTraceSystem(fx);
}

void twinsAndGlows(RoomEffects& fx) {
    // The twins collector is made only when there is a sort node; hiding the glows doesn't depend
    // on it.
    if (fx.sortNode) make(RoomStep::TwinsCollector, fx);
    make(RoomStep::HideGlows, fx);
}

// "effect room" comes before the weather tasks and the trace system, because it refreshes the
// modules that the rain, snow and drop materials are looked up in.
const Step kRoomEntry[] = {
    {"DelayEff", delayEff},
    {"damage sounds", lookUpDamageSounds},
    {"effect levels", effectLevels},
    {"effect room", rememberRoom},
    {"glow manager", glowManager},
    {"vegetation", vegetation},
    {"sparks", sparks},
    {"effect pools", effectPools},
    {"wind debris", windDebris},
    {"evTask", frameTask},
    {"weather tasks", weatherAgain},
    {"dust colours", dustColours},
    {"trace system", tracesAgain},
    {"twins and glows", twinsAndGlows},
};

// ---- Release ---------------------------------------------------------------

void releaseShadows(RoomEffects&) {
    releaseTreeShadows();
}
void releaseShadowNodes(RoomEffects& fx) {
    make(RoomStep::ReleaseShadowNodes, fx);
}
void releaseTraces(RoomEffects& fx) {
    // Unpublished before it is destroyed, and released before the groups, since the system was
    // attached to afterThis.
    setRoomTraceSystem(nullptr);
    fx.traces.reset();
}

// The groups belong to the node tree they were put in; those that never
// found a foreground are the effects' own.
void forgetGroups(RoomEffects& fx) {
    // The installed maker runs first, while the groups and the weather pointers are still in
    // place.
    make(RoomStep::ReleaseOthers, fx);
    // The parent decides ownership, so this test must come before the pointers are set to null.
    if (fx.afterThis && !fx.afterThis->parent) delete fx.afterThis;
    if (fx.sortNode && !fx.sortNode->parent) delete fx.sortNode;
    fx.afterThis = nullptr;
    fx.sortNode = nullptr;
    fx.snow = nullptr;
    fx.rain = nullptr;
}
void releaseSort(RoomEffects& fx) {
    make(RoomStep::ReleaseSort, fx);
}
void dropSounds(RoomEffects& fx) {
    // These are results of findObject, so they are only forgotten here, not deleted.
    for (void*& s : fx.damageSounds) s = nullptr;
    releaseBlastSounds();
}
void releasePedestrians(RoomEffects& fx) {
    make(RoomStep::ReleasePedestrians, fx);
}

const Step kRelease[] = {
    {"tree shadows", releaseShadows},    {"shadow nodes", releaseShadowNodes},
    {"trace system", releaseTraces},     {"forget groups", forgetGroups},
    {"sort and glows", releaseSort},     {"damage sounds", dropSounds},
    {"pedestrians", releasePedestrians},
};

}  // namespace

RoomEffects& roomEffects() {
    return effects;
}

// The room and the second drop material are set before the steps run, because makers such as the
// drops' read them from the shared state.
void createModuleEffects(NetSystemBase* room) {
    effects.room = room;
    effects.dropsSecondMaterial = "snow";
    runSteps(kModuleSetUp, effects);
}

// Relies on an earlier module set-up for afterThis and the traces: without them the weather and
// trace steps return at once. The drops' second material is "rain" here, where module set-up uses
// "snow".
void startRoomEffects(NetSystemBase* room) {
    effects.room = room;
    effects.dropsSecondMaterial = "rain";
    runSteps(kRoomEntry, effects);
}

// The room and the two module pointers keep their values afterwards; a later set-up or entry
// overwrites them.
void releaseModuleEffects() {
    runSteps(kRelease, effects);
}

// One maker per step: a second call replaces the first, and null turns the step off. The step
// indexes the array unchecked, so it must be below Count.
void installRoomStep(RoomStep step, RoomStepMaker maker) {
    makers[static_cast<int>(step)] = maker;
}

// One observer at a time; null stops the reports.
void observeRoomSteps(RoomStepObserver o) {
    roomStepObserver = o;
}
