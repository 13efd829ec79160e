// References, counting and the deletion queue; the checked accesses.
#include "scheme/scheme_ref.h"

#include <cstdlib>
#include <vector>

#include "scheme/scheme_kernel.h"
#include "scheme/scheme_messages.h"

namespace {

// Values whose count reached zero and that wait to be deleted. Deleting one
// may release others, which join the queue instead of being deleted inside
// the first deletion: the machine stack stays flat however deep a structure
// is. Never destroyed, so a value released during the program's exit still
// finds it.
struct DeletionQueue {
    std::vector<SchemeCollectable*> pending;
    bool draining = false;
};

DeletionQueue& deletionQueue() {
    static DeletionQueue* queue = new DeletionQueue;
    return *queue;
}

}  // namespace

void releaseCollectable(SchemeCollectable* object) {
    if (--object->refCount > 0) return;
    DeletionQueue& queue = deletionQueue();
    if (queue.draining) {
        queue.pending.push_back(object);
        return;
    }
    queue.draining = true;
    delete object;
    while (!queue.pending.empty()) {
        SchemeCollectable* next = queue.pending.back();
        queue.pending.pop_back();
        delete next;
    }
    queue.draining = false;
}

SchemeRef::SchemeRef(SchemeCollectable* object) {
    if (!object) return;
    data_ = reinterpret_cast<uintptr_t>(object);
    typeFlags_ = static_cast<uint32_t>(object->typeId() & 0xff);
    ++object->refCount;
}

SchemeRef SchemeRef::immediate(int type, int32_t word0, int32_t word1) {
    SchemeRef ref;
    ref.data_ = static_cast<uintptr_t>(static_cast<uint32_t>(word0)) |
                (static_cast<uintptr_t>(static_cast<uint32_t>(word1)) << 32);
    ref.typeFlags_ = kSchemeImmediateFlag | static_cast<uint32_t>(type & 0xff);
    return ref;
}

void SchemeRef::adopt(const SchemeRef& source) {
    data_ = source.data_;
    typeFlags_ = source.typeFlags_;
    ++reinterpret_cast<SchemeCollectable*>(data_)->refCount;
}

const char* SchemeRef::typeName() const {
    if (isImmediate()) return "<IMMEDIATE>";
    if (data_ == 0) return "()";
    return reinterpret_cast<SchemeCollectable*>(data_)->typeName();
}

SchemeCollectable* checkedDeref(const SchemeRef& ref) {
    if (ref.isImmediate()) {
        if (ref.word0() == 0) schemeReport(kMsgNullDereference, kSeverityFatal);
        schemeReport(kMsgImmediateDereference, kSeverityFatal);
    }
    SchemeCollectable* object = ref.object();
    if (!object) schemeReport(kMsgNullDereference, kSeverityFatal);
    return object;
}

void reportIllegalConversion(const char* from, const char* to) {
    schemeReport2(kMsgIllegalConversion, kSeverityFatal, from, to);
    // A callback may have chosen to go on; the conversion cannot.
    std::exit(-1);
}

void checkImmediateRef(const SchemeRef& ref, int id, const char* name) {
    if (!ref.isImmediate()) schemeReport(kMsgNonImmediateAssignment, kSeverityFatal);
    if (ref.type() != id) reportIllegalConversion("<IMMEDIATE>", name);
}

SchemeRef makeBoolean(int truth) {
    return SchemeRef::immediate(kTypeBoolean, truth ? 1 : 0);
}

SchemeRef makeChar(int code) {
    return SchemeRef::immediate(kTypeChar, code);
}

SchemeLinkedCollectable::SchemeLinkedCollectable(SchemeKernel& kernel) {
    kernel.liveValues().insert(this);
}

SchemeLinkedCollectable::~SchemeLinkedCollectable() {
    if (next) next->prev = prev;
    if (prev) prev->next = next;
}
