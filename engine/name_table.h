// NameTable: the one global table of named engine objects (scene-graph
// nodes, resources, generators and loader hooks), with pending links by
// name that are filled in once the names are defined. Modules refer to each
// other's nodes only through it.
//
// Names are compared exactly (with case). A name may be defined more than
// once: a lookup finds the oldest definition of its bucket when that heads
// the bucket, otherwise the newest one. Every entry records the owner
// current when it was made, so a module's names go with the module.
//
// Names beginning with "$$" (generators and loader hooks) may stay pending
// without being reported.
//
// Entries come from a pool of 60000; running out is a fatal error. The table
// is locked, so a loader thread may define names while the main thread
// looks them up.
#pragma once

#include <cstddef>

class NameTable {
public:
    static constexpr int kBucketCount = 500;
    static constexpr size_t kEntryCount = 60000;

    // Adds a definition. Null, empty, "nil" and all-blank names are ignored.
    static void define(const char* name, void* value);

    // Adds a pending link: `*address` receives the value of `name` when the
    // links are resolved. Null, empty and all-blank names are ignored. The
    // typed form stores into a pointer of the type the name was defined with.
    static void addLink(const char* name, void** address);
    template <class T>
    static void addLink(const char* name, T** address) {
        addTypedLink(name, address, &assignTyped<T>);
    }

    // 1 and the value of the name, or 0 and null. `*value` is always written.
    static int lookup(const char* name, void** value);
    // The value or null.
    static void* find(const char* name);

    // Fills every pending link whose name is defined and drops it. Returns
    // the first name that stays unresolved and does not begin with "$$"
    // (its pointer set to null, the links after it not visited), or null.
    // The name stays valid while its link is pending.
    static const char* resolveLinks();

    // Deletes the definitions and pending links of one owner, or all.
    static void removeOwner(const void* owner);
    static void clear();

    // The bucket of a name: the sum of its bytes modulo 500 (0 for null).
    static int hash(const char* name);

    // The owner recorded in entries made from now on by the calling thread.
    static void setOwner(const void* owner);
    static const void* owner();

    static size_t definitionCount();
    static size_t pendingCount();

    // Stores a value into a link's pointer.
    using Assign = void (*)(void* address, void* value);

private:
    template <class T>
    static void assignTyped(void* address, void* value) {
        *static_cast<T**>(address) = static_cast<T*>(value);
    }
    static void addTypedLink(const char* name, void* address, Assign assign);
};
