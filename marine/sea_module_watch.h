// The sea follows the player's view between modules: only the modules
// "bd", "be", "bf" and "bg" have sea. The view tells its SeaModuleWatch the
// module holding its camera's node each frame; when that module changes,
// the watch switches the world's sea off, or gives it the new module's
// materials ("mat_sea0" for the surface, "mat_horizon" for the horizon
// band) and switches it on unless the view came from another sea module.
#pragma once

class qvModule;
struct MaterialRecord;

// What the watch switches: the world's sea (MarineTask), or a fake in tests.
class SeaSwitch {
public:
    virtual ~SeaSwitch() = default;
    // 1 in either argument for the first change after the world's start.
    virtual void enable(int firstTime) = 0;
    virtual void disable(int immediately) = 0;
    virtual void setMaterial(int count, const MaterialRecord* const* materials) = 0;
    virtual void setHorizonMaterial(const MaterialRecord* material) = 0;
};

// Whether the module is one of the four with sea.
bool isSeaModule(const qvModule* module);

class SeaModuleWatch {
public:
    // The camera's module this frame, and the world's sea (null: none, and
    // nothing is switched or remembered). A null module changes nothing.
    void follow(qvModule* cameraModule, SeaSwitch* sea);
    // The module the sea was last switched for (null before the first).
    const qvModule* lastModule() const { return last_; }
    // A new world: the next change is the first again.
    void reset() { last_ = nullptr; }

private:
    qvModule* last_ = nullptr;
};
