// The global name table.
//
// The 500 byte-sum buckets decide which of several equal names a lookup
// finds, and are kept as the lists they have always been. Byte sums of
// similar names ("node_0001", "node_0002", ...) crowd into few buckets, so a
// second index keyed by a full hash finds a name's newest definition without
// walking those chains.
#include "engine/name_table.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "engine/block_pool.h"
#include "engine/name_miss_probe.h"
#include "engine/qv_object.h"
#include "engine/warning_log.h"

namespace {

// Maps names to pointers for several threads and fills in pointers whose names may be defined
// later. The NameTable functions that touch the single Table take its lock and pass the work on:
// define enters a name into a bucket and into the hash index, and addLink queues an address that
// resolveLinks fills by looking its name up. Definitions and pending links come from one pool and
// carry the owner set on the thread that made them, so removeOwner can drop both kinds together.
// Lookups use buckets and index alike, so each definition must be in both.
constexpr size_t kIndexSize = 1 << 16;  // a power of two

// Serves as a definition or as a pending link. The links inherited from qvObject hold the bucket
// chain or the pending chain; fullHash, bucket and the index pointers are set for definitions
// only.
struct NameEntry : qvObject {
    std::string name;
    void* value = nullptr;  // the object, or for a link the address to fill
    NameTable::Assign assign = nullptr;
    const void* owner = nullptr;
    uint32_t fullHash = 0;
    int bucket = 0;
    NameEntry* indexPrev = nullptr;  // index chain, newest first
    NameEntry* indexNext = nullptr;

    NameEntry* nextEntry() const { return static_cast<NameEntry*>(next()); }
};

// Unlike the byte sum, this depends on the order of the bytes. The arithmetic is unsigned and
// wraps at 32 bits by design of the type.
uint32_t fullHashOf(const char* name) {
    uint32_t h = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
        h = (h ^ *p) * 16777619u;
    return h;
}

bool isBlank(const char* name) {
    for (const char* p = name; *p; ++p)
        if (*p != ' ') return false;
    return true;
}

// The owner of the names made now. Each thread has its own, so that a
// module loading in the background gets its names while the main thread
// defines names of its own.
thread_local const void* currentOwner = nullptr;

struct Table {
    // Recursive: a fatal error raised under the lock runs release steps that
    // may come back to the table.
    std::recursive_mutex mutex;
    BlockPool pool;
    NameEntry* buckets[NameTable::kBucketCount] = {};
    std::vector<NameEntry*> index;
    NameEntry* pending = nullptr;
    size_t definitions = 0;
    size_t links = 0;

    // Runs while the pool and the index are still alive, since members are destroyed only after
    // this body.
    ~Table() { clear(); }

    NameEntry* newEntry(const char* name, void* value) {
        // The pool and the index are set up together by the first entry, so an empty index tells
        // findDefinition that nothing was ever entered.
        if (!pool.initialized()) {
            pool.init(sizeof(NameEntry), NameTable::kEntryCount);
            index.assign(kIndexSize, nullptr);
        }
        void* block = pool.alloc();
        if (!block) fatalError("Not enough blocks in user-defined heap for Name Definition");
        NameEntry* e = new (block) NameEntry;
        e->name = name;
        e->value = value;
        e->owner = currentOwner;
        return e;
    }

    void deleteEntry(NameEntry* e) {
        // The entry was built by placement new, so its destructor must be called by hand to
        // release the name string before the block goes back to the pool.
        e->~NameEntry();
        pool.free(e);
    }

    // The mask equals h modulo kIndexSize only because the size is a power of two. Different
    // hashes can share a slot, so a walker has to compare the full hash and the name. Needs the
    // index set up.
    NameEntry*& indexSlot(uint32_t h) { return index[h & (kIndexSize - 1)]; }

    void define(const char* name, void* value) {
        NameEntry* e = newEntry(name, value);
        e->fullHash = fullHashOf(name);
        e->bucket = NameTable::hash(name);
        // The first definition in a bucket stays its head and later ones are linked behind it,
        // whereas the index puts the newest in front.
        NameEntry*& head = buckets[e->bucket];
        if (!head)
            head = e;
        else
            e->linkAfter(head);
        NameEntry*& slot = indexSlot(e->fullHash);
        e->indexNext = slot;
        if (slot) slot->indexPrev = e;
        slot = e;
        ++definitions;
    }

    void removeDefinition(NameEntry* e) {
        NameEntry*& head = buckets[e->bucket];
        if (head == e)
            head = static_cast<NameEntry*>(e->unlink());
        else
            e->unlink();
        // An entry without an indexPrev is the first of its slot, so the slot itself has to move
        // on to the next one.
        if (e->indexPrev)
            e->indexPrev->indexNext = e->indexNext;
        else
            indexSlot(e->fullHash) = e->indexNext;
        if (e->indexNext) e->indexNext->indexPrev = e->indexPrev;
        deleteEntry(e);
        --definitions;
    }

    NameEntry* findDefinition(const char* name) {
        if (!name || index.empty()) return nullptr;
        NameEntry* head = buckets[NameTable::hash(name)];
        // The bucket's head wins over newer equal names. If "door" heads its bucket and is defined
        // again, the first value is still found; if another name heads the bucket, the index gives
        // the newest "door".
        if (head && head->name == name) return head;
        uint32_t h = fullHashOf(name);
        for (NameEntry* e = indexSlot(h); e; e = e->indexNext)
            if (e->fullHash == h && e->name == name) return e;
        return nullptr;
    }

    void addLink(const char* name, void* address, NameTable::Assign assign) {
        NameEntry* e = newEntry(name, address);
        e->assign = assign;
        if (!pending)
            pending = e;
        else
            e->linkAfter(pending);
        ++links;
    }

    // Removes a pending link; the head's successor becomes the head.
    void removeLink(NameEntry* e) {
        if (e == pending)
            pending = static_cast<NameEntry*>(e->unlink());
        else
            e->unlink();
        deleteEntry(e);
        --links;
    }

    // Fills one link's pointer; true when its name is defined.
    bool fill(NameEntry* link) {
        NameEntry* def = findDefinition(link->name.c_str());
        // An undefined name writes null through the link, so the pointer is set either way.
        link->assign(link->value, def ? def->value : nullptr);
        return def != nullptr;
    }

    const char* resolve() {
        if (!pending) return nullptr;
        // The head is left for last, so `pending` stays put while the others are removed. Each
        // successor is read first because removeLink frees the entry.
        for (NameEntry* e = pending->nextEntry(); e;) {
            NameEntry* next = e->nextEntry();
            if (fill(e))
                removeLink(e);
            else if (e->name.compare(0, 2, "$$") != 0)
                return e->name.c_str();
            e = next;
        }
        if (fill(pending))
            removeLink(pending);
        else if (pending->name.compare(0, 2, "$$") != 0)
            return pending->name.c_str();
        return nullptr;
    }

    void removeOwner(const void* who, bool all) {
        for (NameEntry*& head : buckets) {
            for (NameEntry* e = head; e;) {
                // Read before the removal, which frees e and may change the bucket's head.
                NameEntry* next = e->nextEntry();
                if (all || e->owner == who) removeDefinition(e);
                e = next;
            }
        }
        if (!pending) return;
        for (NameEntry* e = pending->nextEntry(); e;) {
            NameEntry* next = e->nextEntry();
            // A null `who` without `all` matches the entries made while their thread had no owner
            // set.
            if (all || e->owner == who) removeLink(e);
            e = next;
        }
        if (all || pending->owner == who) removeLink(pending);
    }

    void clear() { removeOwner(nullptr, true); }
};

Table& table() {
    // Built on first use, so the table can be reached from the constructors of static objects in
    // other sources.
    static Table t;
    return t;
}

std::atomic<NameMissObserver> missObserver{nullptr};

}  // namespace

void NameTable::define(const char* name, void* value) {
    // These names are dropped silently, so "nil" can never be found as a definition.
    if (!name || !*name || std::strcmp(name, "nil") == 0 || isBlank(name)) return;
    Table& t = table();
    std::lock_guard<std::recursive_mutex> lock(t.mutex);
    t.define(name, value);
}

void NameTable::addLink(const char* name, void** address) {
    addTypedLink(name, address, &assignTyped<void>);
}

void NameTable::addTypedLink(const char* name, void* address, Assign assign) {
    if (!name || !*name || isBlank(name)) return;
    Table& t = table();
    std::lock_guard<std::recursive_mutex> lock(t.mutex);
    t.addLink(name, address, assign);
}

int NameTable::lookup(const char* name, void** value) {
    NameEntry* e;
    {
        Table& t = table();
        std::lock_guard<std::recursive_mutex> lock(t.mutex);
        e = t.findDefinition(name);
        *value = e ? e->value : nullptr;
    }
    // The observer is called after the lock is released, so it does not hold up other threads'
    // lookups. A null name is a miss that is not reported.
    if (!e && name)
        if (NameMissObserver observer = missObserver.load(std::memory_order_acquire)) observer(name);
    return e ? 1 : 0;
}

void setNameMissObserver(NameMissObserver observer) {
    missObserver.store(observer, std::memory_order_release);
}

void* NameTable::find(const char* name) {
    void* value;
    lookup(name, &value);
    return value;
}

const char* NameTable::resolveLinks() {
    Table& t = table();
    std::lock_guard<std::recursive_mutex> lock(t.mutex);
    // The returned text belongs to a link that is still pending; it is valid only until that link
    // is removed.
    return t.resolve();
}

void NameTable::removeOwner(const void* owner) {
    Table& t = table();
    std::lock_guard<std::recursive_mutex> lock(t.mutex);
    t.removeOwner(owner, false);
}

void NameTable::clear() {
    Table& t = table();
    std::lock_guard<std::recursive_mutex> lock(t.mutex);
    t.clear();
}

int NameTable::hash(const char* name) {
    if (!name) return 0;
    // Names with the same letters in another order share a bucket: "ab" and "ba" both sum to 195.
    // With 500 buckets "zzzzz" sums to 610 and lands in 110.
    unsigned sum = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) sum += *p;
    return static_cast<int>(sum % kBucketCount);
}

void NameTable::setOwner(const void* owner) {
    // Affects only entries the calling thread makes from now on; existing ones keep their owner.
    // No lock is needed for a thread-local value.
    currentOwner = owner;
}

const void* NameTable::owner() {
    return currentOwner;
}

size_t NameTable::definitionCount() {
    Table& t = table();
    std::lock_guard<std::recursive_mutex> lock(t.mutex);
    // Equal names count once for each definition.
    return t.definitions;
}

size_t NameTable::pendingCount() {
    Table& t = table();
    std::lock_guard<std::recursive_mutex> lock(t.mutex);
    return t.links;
}
