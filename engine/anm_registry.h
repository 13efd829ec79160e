// AnmRegistry: every animated world object of the game (vehicles,
// semitrailers, traffic lights, roadside objects) under a numeric id, grouped
// by the two-letter state module of the world module it belongs to. When a
// module becomes wanted its objects are loaded, when it stops being wanted
// they are unloaded, within a memory budget. The registry only keeps records
// and accounts: the game installs the two callbacks that really load and
// unload.
//
// Ids: class = id / 1000 (below 400), index = id % 1000 (below 500); the
// numbers 500..999 of each thousand are never valid. Bounds violations by the
// game's own code are fatal errors; lookups that find nothing give null or -1.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/qv_object.h"

class AnmRegistry;
class ByteStream;
class qvStateMod;

// Objects loaded with a non-zero size.
extern int anmLoadedCount;

class AnmObject {
public:
    enum State : int32_t { kNew = 0, kLoaded = 1, kHasData = 2 };
    // Flag bit: the object is not loaded with its module, only on request.
    static constexpr uint8_t kLoadOnRequest = 0x01;

    explicit AnmObject(int32_t id) : id(id) {}

    // Loads or unloads through the registry's callbacks (see the .cpp for
    // the budget rules). The callback's result, or 0.
    int load(AnmRegistry& registry);
    int unload(AnmRegistry& registry);
    // What it loaded, `thing`, was destroyed outside the registry (another
    // station ended its copy, say): the object holds its data again, so a
    // load makes it anew, and its size goes back to the budget where it
    // counted. False when the object had not loaded `thing`.
    bool forgetLoaded(AnmRegistry& registry, const void* thing);
    // The name of the module it belongs to; "" when detached.
    const char* moduleName() const;

    int32_t state = kNew;
    int32_t id;
    uint8_t flags = 0;
    qvStateMod* module = nullptr;  // null when detached
    uint32_t size = 0;             // bytes it costs in the budget while loaded
    std::vector<uint8_t> data;     // the object's saved state
    void* loaded = nullptr;        // set by the game's load callback

private:
    friend class qvStateMod;
    int slot_ = -1;  // its slot in `module`
};

// A named group of objects that are loaded and unloaded together. Modules
// whose names share a bucket are chained through the qvObject links.
class qvStateMod : public qvObject {
public:
    static constexpr int kSlotCount = 1000;
    enum State : int32_t { kWanted = 1, kNotWanted = 2 };

    explicit qvStateMod(const char* name);

    // The first free slot takes the object; the module's state. All slots
    // taken is fatal.
    int attach(AnmObject* object);
    // 1 when the object was attached here (its slot emptied, its module
    // cleared), else 0.
    int detach(AnmObject* object);
    // Empties every slot; the objects keep their module pointer.
    void clear();

    // Not wanted -> wanted, loading every object not marked load-on-request.
    void loadAll(AnmRegistry& registry);
    // Wanted -> not wanted, unloading every object.
    void unloadAll(AnmRegistry& registry);

    const char* name() const { return name_.data(); }
    int32_t state() const { return state_; }
    AnmObject* slot(int i) const { return slots_[i]; }

private:
    std::array<AnmObject*, kSlotCount> slots_{};
    int firstFree_ = 0;  // no free slot below this one
    int32_t state_ = kNotWanted;
    std::array<char, 3> name_{};
};

class AnmRegistry {
public:
    static constexpr int kClassCount = 400;
    static constexpr int kClassSize = 500;
    static constexpr int kIdsPerClass = 1000;
    static constexpr int kBucketCount = 100;
    // The longest stored module name, terminator included.
    static constexpr int kStoredNameMax = 32;

    using Callback = int (*)(AnmObject* object, int flag);

    AnmRegistry() = default;
    ~AnmRegistry();
    AnmRegistry(const AnmRegistry&) = delete;
    AnmRegistry& operator=(const AnmRegistry&) = delete;

    // 1 when the class table was made, 0 when it existed.
    int addClass(int classNumber);
    bool hasClass(int classNumber) const;

    // 0 (the new object's state), -1 without a class table, -2 slot taken.
    int createObject(int32_t id, const char* moduleName);
    AnmObject* getObject(int32_t id) const;
    // Replaces the object's data (state 2, loaded pointer cleared) and
    // attaches it to the module: the attach result, or -1 when there is no
    // such object.
    int setObjectData(int32_t id, const char* moduleName, int32_t length, const void* data);
    // 3, or -1 without a class table. The object leaves its module first.
    int deleteObject(int32_t id);

    // Moves the object to the named module (created when missing): its
    // state, or -1 for a null object or name (a null name leaves it
    // detached).
    int attachToStateMod(const char* name, AnmObject* object);
    // Attaches and loads or releases as the module's state asks.
    int bindObject(const char* name, AnmObject* object, int release);

    qvStateMod* findStateMod(const char* name) const;
    // 1; the name must be exactly two characters (fatal otherwise).
    int createStateMod(const char* name);
    void loadModule(const char* name);
    void unloadModule(const char* name);

    // The "anm" stream of a saved game. writeState: 0, or -1 when the stream
    // took less than was written. readState checks the whole stream before
    // it changes anything: 0, or -1 with a warning when the stream is
    // refused (the registry is then as it was).
    int writeState(ByteStream& stream) const;
    int readState(ByteStream& stream);
    // The same checks without a registry (any class may hold objects): null
    // when the stream is sound, else what is wrong. Changes nothing.
    static const char* checkState(ByteStream& stream);

    // Deletes every object, class table and module and removes both
    // callbacks; the budget stays.
    void reset();

    uint32_t budget() const { return budget_; }
    void setBudget(uint32_t bytes) { budget_ = bytes; }
    void credit(uint32_t bytes) { budget_ += bytes; }
    void debit(uint32_t bytes) { budget_ -= bytes; }
    // The least budget below which no further object is let in, even a
    // small one; the game sets it from the texture quality.
    static constexpr uint32_t kDefaultMinimumFree = 153600;
    uint32_t minimumFreeBudget() const { return minimumFree_; }
    void setMinimumFreeBudget(uint32_t bytes) { minimumFree_ = bytes; }

    // One slot per callback; an installer that chains keeps the previous
    // one (read with the getter) and calls it itself.
    Callback loadCallback() const { return load_; }
    Callback unloadCallback() const { return unload_; }
    void setLoadCallback(Callback c) { load_ = c; }
    void setUnloadCallback(Callback c) { unload_ = c; }

    // Bucket of a module name: the sum of its bytes modulo 100.
    static int bucketOf(const char* name);

private:
    // The objects live in their class table, made whole when the class is
    // added, so creating an object allocates nothing.
    using ClassTable = std::array<std::optional<AnmObject>, kClassSize>;
    void deleteEverything();

    std::array<std::unique_ptr<ClassTable>, kClassCount> classes_{};
    std::array<qvStateMod*, kBucketCount> buckets_{};
    uint32_t budget_ = 0;
    uint32_t minimumFree_ = kDefaultMinimumFree;
    Callback load_ = nullptr;
    Callback unload_ = nullptr;
};

// Writes "MEM=..,o->num=..,anmloaded=..,texsize=..,memdif=.." as a warning
// with the given number.
void reportAnmMemory(uint32_t budget, const AnmObject& object, int number);
