// The animated-object registry, its state modules and its saved stream.
#include "engine/anm_registry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "engine/byte_stream.h"
#include "engine/texture_memory_counter.h"
#include "engine/warning_log.h"
#include "platform/byte_writer.h"

// Counts loaded objects whose size is not zero, for the log line. It is global, so several
// registries would share it.
int anmLoadedCount = 0;

namespace {

// The texture-memory counter as it was at the last load or unload.
int textureMemoryCopy = 0;

// Stream words that mark an empty slot and the end of a class.
constexpr int32_t kEmptySlot = -1;
// Both marks are negative, so they cannot be mistaken for an object id, which is never negative.
constexpr int32_t kClassEnd = -2;

// Module names are exactly two characters: compared without a call.
bool sameName(const char* moduleName, const char* name) {
    // The order of the tests matters: name[2] is read only after name[1] proved non-zero, so a
    // shorter name is not read past its end.
    return moduleName[0] == name[0] && moduleName[1] == name[1] && name[1] != 0 && name[2] == 0;
}

[[noreturn]] void badObjectIndex(const char* text, int32_t id) {
    char detail[32];
    std::snprintf(detail, sizeof detail, " n=%d", id);
    fatalError(text, detail);
}

}  // namespace

// number tells the log which step reported: 0 a load, 1 an unload, 2 an object that stays loaded
// but uncounted. memdif is the change in texture memory since the copy taken before the callback.
void reportAnmMemory(uint32_t budget, const AnmObject& object, int number) {
    if (!warningsLogged()) return;
    char line[128];
    std::snprintf(line, sizeof line, "MEM=%d,o->num=%d,anmloaded=%d,texsize=%d,memdif=%d",
                  static_cast<int>(budget), object.id, anmLoadedCount, textureMemoryCounter,
                  textureMemoryCounter - textureMemoryCopy);
    warning(line, number);
}

// ---- objects

int AnmObject::load(AnmRegistry& registry) {
    // Loads only an object that has data, is not loaded yet and belongs to a wanted module;
    // otherwise the result is 0 and nothing changes.
    if (!module || module->state() != qvStateMod::kWanted || state != kHasData) return 0;
    AnmRegistry::Callback callback = registry.loadCallback();
    if (!callback) return 0;
    // Over budget: the game hears of it (flag 0) and may make room itself.
    if (registry.budget() < size) return callback(this, 0);
    if (loaded) {
        warning("index=", id);
        fatalError("in load : objct!=NULL");
    }
    // State and budget are settled before the callback, so anything it loads in turn sees the
    // reduced budget. The object counts as loaded whatever the callback returns.
    state = kLoaded;
    registry.debit(size);
    textureMemoryCopy = textureMemoryCounter;
    const int result = callback(this, 1);
    if (size) {
        ++anmLoadedCount;
        reportAnmMemory(registry.budget(), *this, 0);
    }
    return result;
}

// For a loaded thing that goes away without unload: no callback runs, but the budget and count are
// put right here. True means that the thing was this object's.
bool AnmObject::forgetLoaded(AnmRegistry& registry, const void* thing) {
    if (!thing || loaded != thing) return false;
    loaded = nullptr;
    if (state != kLoaded) return true;
    state = kHasData;
    // An object of a module not wanted no longer counts (see bindObject).
    if (module && module->state() == qvStateMod::kWanted) {
        registry.credit(size);
        if (size) --anmLoadedCount;
    }
    return true;
}

const char* AnmObject::moduleName() const {
    return module ? module->name() : "";
}

int AnmObject::unload(AnmRegistry& registry) {
    AnmRegistry::Callback callback = registry.unloadCallback();
    if (state != kLoaded || !callback) return 0;
    // The state changes before the callback, so a forgetLoaded called from inside it just clears
    // the pointer and does not credit the size a second time. This method leaves loaded alone; it
    // has to be null before the next load, which is fatal otherwise.
    state = kHasData;
    registry.credit(size);
    textureMemoryCopy = textureMemoryCounter;
    const int result = callback(this, 0);
    if (size) {
        --anmLoadedCount;
        reportAnmMemory(registry.budget(), *this, 1);
    }
    return result;
}

// ---- state modules

qvStateMod::qvStateMod(const char* name) {
    // Takes exactly two characters without checking; createStateMod has verified the length.
    std::memcpy(name_.data(), name, 2);
    name_[2] = 0;
}

int qvStateMod::attach(AnmObject* object) {
    // No slot below firstFree_ is empty, so the search can start there. With slots 0 to 4 taken,
    // detaching 2 sets it to 2; the next attach fills 2 and sets it to 3, and the one after that
    // skips 3 and 4 and takes 5.
    int i = firstFree_;
    while (i < kSlotCount && slots_[i]) ++i;
    if (i == kSlotCount) fatalError("Objects attached to regclass too match");
    slots_[i] = object;
    firstFree_ = i + 1;
    object->module = this;
    object->slot_ = i;
    return state_;
}

int qvStateMod::detach(AnmObject* object) {
    const int i = object->slot_;
    // The object remembers its slot, so no search is needed, but the slot must point back at it.
    // An object of another module is left as it is, with the result 0.
    if (object->module != this || i < 0 || slots_[i] != object) return 0;
    slots_[i] = nullptr;
    if (i < firstFree_) firstFree_ = i;
    object->module = nullptr;
    object->slot_ = -1;
    return 1;
}

// Does not touch the objects' module and slot fields, since deleteEverything calls this after the
// objects are gone.
void qvStateMod::clear() {
    slots_.fill(nullptr);
    firstFree_ = 0;
}

void qvStateMod::loadAll(AnmRegistry& registry) {
    if (state_ != kNotWanted) return;
    // Must be set before the loop, because AnmObject::load refuses objects of a module that is not
    // wanted. It is set even when there is no load callback.
    state_ = kWanted;
    if (!registry.loadCallback()) return;
    for (AnmObject* o : slots_)
        if (o && !(o->flags & AnmObject::kLoadOnRequest)) o->load(registry);
}

void qvStateMod::unloadAll(AnmRegistry& registry) {
    if (state_ != kWanted) return;
    if (registry.unloadCallback())
        for (AnmObject* o : slots_)
            if (o) o->unload(registry);
    // Set even without an unload callback; in that case the objects keep their loaded state.
    state_ = kNotWanted;
}

// ---- the registry

AnmRegistry::~AnmRegistry() {
    deleteEverything();
}

// A plain sum of the bytes, so names such as "ab" and "ba" share a bucket and have to be told
// apart along its chain.
int AnmRegistry::bucketOf(const char* name) {
    unsigned sum = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) sum += *p;
    return static_cast<int>(sum % kBucketCount);
}

// Gives 1 for a new table and 0 when the class already has one, whose objects are then kept; a
// number out of range is fatal.
int AnmRegistry::addClass(int classNumber) {
    if (classNumber < 0 || classNumber >= kClassCount) fatalError("Index of class(anmobj) too large");
    if (classes_[classNumber]) return 0;
    classes_[classNumber] = std::make_unique<ClassTable>();
    return 1;
}

bool AnmRegistry::hasClass(int classNumber) const {
    return classNumber >= 0 && classNumber < kClassCount && classes_[classNumber];
}

int AnmRegistry::createObject(int32_t id, const char* moduleName) {
    if (id < 0) badObjectIndex("Index of obj(anmobj) too large", id);
    // The quotient selects the class and the remainder the slot. A missing class table gives -1
    // and an occupied slot -2, while an id outside the tables is fatal.
    const int cls = id / kIdsPerClass, index = id % kIdsPerClass;
    if (cls >= kClassCount) fatalError("Index of class(anmobj) too large");
    if (!classes_[cls]) return -1;
    if (index >= kClassSize) badObjectIndex("Index of obj(anmobj) too large", id);
    std::optional<AnmObject>& slot = (*classes_[cls])[index];
    if (slot) return -2;
    slot.emplace(id);
    // The module stores a pointer into the table's slot, so the slot must not be emptied while the
    // object is attached. The result below is the object's state, not the module's.
    attachToStateMod(moduleName, &*slot);
    return slot->state;
}

// The lenient lookup: an id that createObject would treat as fatal gives null here.
AnmObject* AnmRegistry::getObject(int32_t id) const {
    if (id < 0) return nullptr;
    const int cls = id / kIdsPerClass, index = id % kIdsPerClass;
    if (cls >= kClassCount || index >= kClassSize || !classes_[cls]) return nullptr;
    std::optional<AnmObject>& slot = (*classes_[cls])[index];
    return slot ? &*slot : nullptr;
}

// Replaces the data and moves the object to the named module. Even empty data leaves it in
// kHasData, ready to load, but nothing is loaded here. The result is the module's state, or -1
// when there is no object or no name.
int AnmRegistry::setObjectData(int32_t id, const char* moduleName, int32_t length, const void* data) {
    AnmObject* o = getObject(id);
    if (!o) return -1;
    if (length > 0 && data) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        o->data.assign(p, p + length);
    } else {
        o->data.clear();
    }
    o->loaded = nullptr;
    o->state = AnmObject::kHasData;
    return attachToStateMod(moduleName, o);
}

// Gives 3 even when the slot was already empty. The object's data goes with it, and no unload
// callback is called.
int AnmRegistry::deleteObject(int32_t id) {
    const int cls = id / kIdsPerClass, index = id % kIdsPerClass;
    if (id < 0 || cls >= kClassCount) fatalError("Index of class(anmobj) too large(1)");
    if (!classes_[cls]) return -1;
    if (index >= kClassSize) fatalError("Index of obj(anmobj) too large(1)");
    std::optional<AnmObject>& slot = (*classes_[cls])[index];
    // A module must never keep a pointer to a deleted object.
    if (slot && slot->module) slot->module->detach(&*slot);
    slot.reset();
    return 3;
}

int AnmRegistry::attachToStateMod(const char* name, AnmObject* object) {
    if (!object) return -1;
    // Detaching comes first, so an object is in one module at most, and a null name leaves it in
    // none.
    if (object->module) object->module->detach(object);
    if (!name) return -1;
    qvStateMod* module = findStateMod(name);
    if (!module) {
        createStateMod(name);
        module = findStateMod(name);
        if (!module) {
            char text[64];
            std::snprintf(text, sizeof text, "Can not to create qvStateMod for %s", name);
            fatalError(text);
        }
    }
    return module->attach(object);
}

// Brings the object in line with its new module. A wanted module loads it unless it waits for a
// request; in an unwanted one, a loaded object is either unloaded or, without release, kept but
// taken out of the budget.
int AnmRegistry::bindObject(const char* name, AnmObject* object, int release) {
    if (!object) return -1;
    const int state = attachToStateMod(name, object);
    if (state == -1) return -1;
    if (state == qvStateMod::kWanted) {
        if (!(object->flags & AnmObject::kLoadOnRequest)) object->load(*this);
    } else if (state == qvStateMod::kNotWanted && object->state == AnmObject::kLoaded) {
        if (release) {
            object->unload(*this);
        } else {
            // The object stays loaded but no longer counts against the budget.
            credit(object->size);
            if (object->size) {
                --anmLoadedCount;
                reportAnmMemory(budget_, *object, 2);
            }
        }
    }
    return state;
}

qvStateMod* AnmRegistry::findStateMod(const char* name) const {
    if (!name) return nullptr;
    for (qvObject* m = buckets_[bucketOf(name)]; m; m = m->next()) {
        qvStateMod* module = static_cast<qvStateMod*>(m);
        if (sameName(module->name(), name)) return module;
    }
    return nullptr;
}

// Gives 1 whether the module is new or was there before; a name that is not two characters long is
// fatal.
int AnmRegistry::createStateMod(const char* name) {
    if (!name || std::strlen(name) != 2) fatalError("Illegal name of the module ", name ? name : "(null)");
    qvStateMod*& head = buckets_[bucketOf(name)];
    if (!head) {
        head = new qvStateMod(name);
        return 1;
    }
    qvStateMod* m = head;
    while (!sameName(m->name(), name) && m->next()) m = static_cast<qvStateMod*>(m->next());
    // The walk stops at a match or at the last module of the chain, so the name is compared once
    // more to tell which; a new module goes to the end.
    if (!sameName(m->name(), name)) (new qvStateMod(name))->linkAfter(m);
    return 1;
}

void AnmRegistry::loadModule(const char* name) {
    if (qvStateMod* m = findStateMod(name)) m->loadAll(*this);
}

void AnmRegistry::unloadModule(const char* name) {
    if (qvStateMod* m = findStateMod(name)) m->unloadAll(*this);
}

// Frees objects first, then modules, without unload callbacks. Each module's slots then point at
// freed objects and are cleared before it is deleted; the head moves on first, so the chain never
// leads to a deleted module.
void AnmRegistry::deleteEverything() {
    for (std::unique_ptr<ClassTable>& table : classes_) table.reset();
    for (qvStateMod*& head : buckets_) {
        while (head) {
            qvStateMod* m = head;
            head = static_cast<qvStateMod*>(m->unlink());
            m->clear();
            delete m;
        }
    }
}

// The budget keeps its current value; the callbacks have to be set again before anything can load.
void AnmRegistry::reset() {
    anmLoadedCount = 0;
    deleteEverything();
    load_ = nullptr;
    unload_ = nullptr;
}

// ---- the saved stream

int AnmRegistry::writeState(ByteStream& stream) const {
    // One class at a time, so the buffer stays small and is reused.
    platform::ByteWriter out;
    bool complete = true;
    // Every class is written, even an absent one as the two words 0 and -2, because the reader
    // tells classes apart by position alone. Only id, module name and data are saved, not size,
    // flags or load state.
    for (const std::unique_ptr<ClassTable>& table : classes_) {
        out.clear();
        if (table) {
            out.i32(1);
            for (const std::optional<AnmObject>& o : *table) {
                if (!o) {
                    out.i32(kEmptySlot);
                    continue;
                }
                // An object without a module is written with an empty name
                // and reads back without one.
                const char* name = o->module ? o->module->name() : "";
                // The length includes the closing zero. An object of module "ab" with 5 data bytes
                // takes 4 + 4 + 3 + 4 + 5 = 20 bytes.
                const size_t nameLength = std::strlen(name) + 1;
                out.i32(o->id);
                out.i32(static_cast<int32_t>(nameLength));
                out.bytes(name, nameLength);
                out.i32(static_cast<int32_t>(o->data.size()));
                out.bytes(o->data.data(), o->data.size());
            }
        } else {
            out.i32(0);
        }
        out.i32(kClassEnd);
        // After one failed write no further class is sent, so the stream has no gap in its middle.
        complete = complete && stream.write(out.data().data(), out.size()) == out.size();
    }
    return complete ? 0 : -1;
}

namespace {

// Reads the stream through a buffer of its own, so that a stream is read
// once and never held whole. A read past the end fails the cursor and
// gives zeros.
class StreamCursor {
public:
    explicit StreamCursor(ByteStream& stream) : stream_(stream) {}

    bool ok() const { return !failed_; }
    // Counts the bytes handed out, not those read ahead, so a warning can name the place of the
    // fault. The stream itself may have been read up to a buffer's length further.
    size_t position() const { return consumed_; }

    int32_t i32() {
        uint8_t b[4] = {};
        take(b, 4);
        // Lowest byte first: fe ff ff ff reads as -2. The shifts are done unsigned, since shifting
        // into the sign bit of an int is best avoided.
        return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                    static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
    }
    // Appends `size` bytes to `out` as they arrive, so that a length the
    // stream does not hold allocates no more than the stream has.
    bool append(std::vector<uint8_t>& out, size_t size) {
        while (size && !failed_) {
            if (at_ == end_ && !refill()) break;
            const size_t n = std::min(size, end_ - at_);
            out.insert(out.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(at_),
                       buffer_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
            at_ += n;
            consumed_ += n;
            size -= n;
        }
        // Bytes still wanted here mean that the stream ended; the cursor then stays failed and
        // reads nothing more.
        if (size) failed_ = true;
        return !failed_;
    }

private:
    void take(uint8_t* out, size_t size) {
        while (size && !failed_) {
            if (at_ == end_ && !refill()) break;
            const size_t n = std::min(size, end_ - at_);
            std::memcpy(out, buffer_.data() + at_, n);
            out += n;
            at_ += n;
            consumed_ += n;
            size -= n;
        }
        if (size) failed_ = true;
    }
    // Discards the buffer, so it may be called only once all of it has been handed out. A read of
    // zero bytes counts as the end.
    bool refill() {
        at_ = 0;
        end_ = stream_.read(buffer_.data(), buffer_.size());
        return end_ != 0;
    }

    ByteStream& stream_;
    std::array<uint8_t, 4096> buffer_;
    size_t at_ = 0, end_ = 0, consumed_ = 0;
    bool failed_ = false;
};

struct StoredObject {
    int32_t id;
    char name[3];
    std::vector<uint8_t> data;
};

// One object's record after its id: name length, name, data length, data.
// Null when it holds what the registry cannot take.
const char* readStoredObject(StreamCursor& in, StoredObject& o) {
    // A stream that ends early also gives null, so the caller has to ask in.ok() before using the
    // object.
    const int32_t nameLength = in.i32();
    if (!in.ok()) return nullptr;
    if (nameLength < 1 || nameLength > AnmRegistry::kStoredNameMax)
        return "anm state: bad module name length";
    std::vector<uint8_t> name;
    if (!in.append(name, static_cast<size_t>(nameLength))) return nullptr;
    const size_t textLength = strnlen(reinterpret_cast<const char*>(name.data()), name.size());
    // The closing zero must be the last byte and the only zero: "ab" with its zero passes as 2 + 1
    // = 3, while "a" with two zeros fails as 1 + 1 is not 3.
    if (textLength + 1 != name.size() || (textLength != 0 && textLength != 2))
        return "anm state: module name neither empty nor two characters";
    // The terminator is not copied; it comes from the caller, which starts with a zeroed name.
    std::memcpy(o.name, name.data(), textLength);
    const int32_t dataLength = in.i32();
    if (!in.ok()) return nullptr;
    if (dataLength < 0) return "anm state: negative data length";
    in.append(o.data, static_cast<size_t>(dataLength));
    return nullptr;
}

}  // namespace

namespace {

// Parses the whole stream; `classTables` (null: any class) says which
// classes may hold objects. The fault, or null when the stream is sound.
// Each class block opens with a presence word 0 or 1 and closes with -2;
// between them lie only empty slots (-1) and objects of that class.
const char* parseState(StreamCursor& in, const std::function<bool(int)>& classTable,
                       std::vector<StoredObject>& objects) {
    // Collects objects without touching the registry, so that a fault found late has changed
    // nothing.
    for (int cls = 0; cls < AnmRegistry::kClassCount && in.ok(); ++cls) {
        const int32_t present = in.i32();
        if (!in.ok()) break;
        if (present != 0 && present != 1) return "anm state: class presence word neither 0 nor 1";
        if (present == 0) {
            // A failed read is let through here, so that a short stream is reported as ending
            // early and not as a wrong closing word.
            if (in.i32() != kClassEnd && in.ok()) return "anm state: absent class not closed by -2";
            continue;
        }
        for (;;) {
            const int32_t word = in.i32();
            if (!in.ok() || word == kClassEnd) break;
            if (word == kEmptySlot) continue;
            if (word < 0) return "anm state: negative word inside a class";
            // Ensures that the id belongs to the block it stands in and fits the table, so
            // readState cannot reach the fatal index errors of createObject.
            if (word / AnmRegistry::kIdsPerClass != cls ||
                word % AnmRegistry::kIdsPerClass >= AnmRegistry::kClassSize)
                return "anm state: object id out of range";
            if (classTable && !classTable(cls)) return "anm state: object of a class without a table";
            StoredObject o{word, {}, {}};
            const char* fault = readStoredObject(in, o);
            if (fault) return fault;
            if (!in.ok()) break;
            objects.push_back(std::move(o));
        }
    }
    if (!in.ok()) return "anm state: stream ends early";
    return nullptr;
}

}  // namespace

// Checks the format without needing class tables. Null means the stream is sound, yet readState
// can still refuse it when a class has no table here.
const char* AnmRegistry::checkState(ByteStream& stream) {
    StreamCursor in(stream);
    std::vector<StoredObject> objects;
    return parseState(in, nullptr, objects);
}

// Parses everything first and applies it only when there is no fault. Objects that the stream does
// not name stay as they are.
int AnmRegistry::readState(ByteStream& stream) {
    StreamCursor in(stream);
    std::vector<StoredObject> objects;
    const char* fault = parseState(
        in, [this](int cls) { return classes_[static_cast<size_t>(cls)] != nullptr; }, objects);
    if (fault) {
        warning(fault, static_cast<long>(in.position()));
        return -1;
    }
    for (StoredObject& o : objects) {
        const char* name = o.name[0] ? o.name : nullptr;
        // The result is ignored on purpose of reuse: an id that exists gives -2 and the existing
        // object is updated, so of two records with one id the later wins.
        createObject(o.id, name);
        AnmObject* object = getObject(o.id);
        // Passes no data, just to set the state and module; the bytes are then moved in, which
        // saves a copy.
        setObjectData(o.id, name, 0, nullptr);
        object->data = std::move(o.data);
    }
    return 0;
}
