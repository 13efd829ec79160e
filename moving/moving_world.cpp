// The moving bodies' world: the answers that are the same for every world
// (damage tables shown as they stand, roadside objects made as their kinds
// say, sounds played by name), and what the bodies see outside any game.
#include "moving/moving_world.h"

#include "moving/damage_entry.h"
#include "moving/roadside_registry.h"
#include "physics/scaled_sound.h"
#include "render/node.h"

void MovingWorld::showDamageTable(DamageEntry* table, int count) {
    // Testing the table inside the loop condition makes a null table do nothing whatever the
    // count; a count of zero or less also shows nothing.
    for (int i = 0; i < count && table; ++i) setSwitchIndex(table[i].node, table[i].index);
}

_MovingItem* MovingWorld::createHostTrash(qvNetWorld* world, qvNode* room, qvNode* anmObject,
                                          const qvMatrix& placement, int aoNumber, int subtype, int form) {
    return makeHostRoadsideObject(world, room, anmObject, placement, aoNumber, subtype, form);
}

_MovingItem* MovingWorld::createGuestTrash(qvNetWorld* world, qvNode* room, qvNode* anmObject,
                                           const qvMatrix& placement, int aoNumber, int subtype, int form,
                                           int netId) {
    // Unlike the host version, this passes on a net id, which ties the copy to the host's object.
    return makeGuestRoadsideObject(world, room, anmObject, placement, aoNumber, subtype, form, netId);
}

// The name is looked up on every call, and the static cast does not check the type found, so it
// must name a sound. The leading :: reaches the free function, which this method's own name would
// otherwise hide.
void MovingWorld::playSound3DScaled(const char* sound, float r0, float volume, const qvVector& position) {
    ::playSound3DScaled(static_cast<SoundSource*>(findObject(sound)), r0, volume, position);
}

namespace {

// No game runs (tools, tests of other libraries): nothing beyond the scene
// to collide with, nobody views, nothing is traced, recorded or shown.
class NoGameWorld final : public MovingWorld {
public:
    int collectSharpObjects(qvNode*, const qvVector&, float, qvNode**, int) override { return 0; }
    // -1 rather than 0, which would mean a sharp object without points; the info is left as the
    // caller passed it.
    int getSharpObjectInfo(qvNode*, SharpObjectInfo&) override { return -1; }
    bool isFallingNode(qvNode*) override { return false; }
    // 0 would read as a station with every state bit clear, so no station has to be -1.
    int getBenzoPumpState(int) override { return -1; }
    void hitPetrolPump(int, int, _MovingItem*) override {}
    int* findAnmObject(int) override { return nullptr; }
    void treeCollision(const qvVector&, qvNode*, _MovingItem*) override {}
    // The callback is dropped, not kept for later: a world installed afterwards has to be given it
    // again.
    void setTreeHitCallback(TreeHitCallback) override {}
    bool hasViewer() override { return false; }
    qvVector viewerPosition() override { return {}; }
    // An empty string, not null, so the result can be read as text without a check.
    const char* viewerRoomName() override { return ""; }
    qvMatrix viewerWorldToView() override { return identityMatrix; }
    int roadTraceLevel() override { return 0; }
    // Camera, width and height stay unwritten, so they mean nothing after a false.
    bool traceView(qvMatrix&, int&, int&) override { return false; }
    void traceLine(int, int, int, int, int) override {}
    bool prnDynamics() override { return false; }
    int recordMode() override { return kRecordNone; }
    double worldClock() override { return 0; }
    void spawnCarParts(const qvVector&, const qvVector&, const qvVector&, float, int, float, int) override {}
    void addObjectShadow(const NodeQuery*, int, const qvVector*, float, int) override {}
    void* findClusterObject(const char*) override { return nullptr; }
    void activateCluster(void*) override {}
    void deactivateCluster(void*) override {}
    // The outputs are cleared even though there is no event, so a caller may read them without
    // first testing the returned pointer.
    const uint8_t* contactEvent(const NodeQuery&, uint32_t* eventWord, int* flag, size_t* size) override {
        *eventWord = 0;
        *flag = 0;
        *size = 0;
        return nullptr;
    }
    int vehicleOfItem(_MovingItem*) override { return -1; }
    _MovingItem* vehicleById(int) override { return nullptr; }
    void makeDamageTable(_MovingBox&) override {}
    void scoreCallback(int, float) override {}
};

NoGameWorld noGame;
// Not owned: nothing here deletes it, so an installed world must outlive its use or be replaced
// first.
MovingWorld* installed = nullptr;

}  // namespace

MovingWorld& movingWorld() {
    // Chosen anew on each call; a reference kept across setMovingWorld still points to the earlier
    // world.
    return installed ? *installed : noGame;
}

void setMovingWorld(MovingWorld* world) {
    installed = world;
}
