// The kernel's live-value list, its cycle breaking and leak check.
#include "scheme/scheme_kernel.h"

#include "scheme/scheme_messages.h"

SchemeLiveList::SchemeLiveList() {
    head_.next = &tail_;
    tail_.prev = &head_;
}

SchemeLiveList::~SchemeLiveList() {
    // Values that outlive the list (leaks held by the embedding program) are
    // cut loose, so that their later deletion touches nothing of ours.
    SchemeLinkedCollectable* value = head_.next;
    while (value && value != &tail_) {
        SchemeLinkedCollectable* next = value->next;
        value->next = nullptr;
        value->prev = nullptr;
        value = next;
    }
    head_.next = nullptr;
    tail_.prev = nullptr;
}

void SchemeLiveList::insert(SchemeLinkedCollectable* value) {
    value->next = head_.next;
    value->prev = &head_;
    head_.next->prev = value;
    head_.next = value;
}

std::size_t SchemeLiveList::size() const {
    std::size_t n = 0;
    for (const SchemeLinkedCollectable* v = head_.next; v != &tail_; v = v->next) ++n;
    return n;
}

void SchemeLiveList::breakCycles() {
    std::vector<SchemeRef> held;
    held.reserve(size());
    for (SchemeLinkedCollectable* v = head_.next; v != &tail_; v = v->next) held.emplace_back(v);
    for (SchemeRef& ref : held) ref.object()->dropReferences();
    held.clear();
}

SchemeKernel::SchemeKernel() = default;

SchemeKernel::~SchemeKernel() {
    live_.breakCycles();
    if (!live_.empty()) schemeReport(kMsgMemoryLeak, kSeverityInformation);
}
