// Environments.
#include "scheme/scheme_environment.h"

namespace {

// The identifier's name; a null or immediate name ends the program
// (messages 0 and 4), a value of another type too (message 2).
const char* nameOf(const SchemeRef& name) {
    SchemeCollectable* object = checkedDeref(name);
    if (object->typeId() != kTypeIdentifier) {
        reportIllegalConversion(object->typeName(), SchemeIdentifier::kTypeName);
    }
    return static_cast<SchemeIdentifier*>(object)->name();
}

}  // namespace

bool SchemeEnvironment::NoCaseLess::operator()(const SchemeRef& a, const SchemeRef& b) const {
    return compareNoCase(nameOf(a), nameOf(b)) < 0;
}

SchemeEnvironment::SchemeEnvironment(SchemeKernel& kernel) : SchemeLinkedCollectable(kernel) {
    values_.reserve(kInlineNames);
}

SchemeEnvironment::SchemeEnvironment(SchemeKernel& kernel, const SchemeEnvironment& other)
    : SchemeLinkedCollectable(kernel), count_(other.count_), values_(other.values_), parent_(other.parent_) {
    for (int i = 0; i < kInlineNames; ++i) names_[i] = other.names_[i];
    if (other.index_) index_ = std::make_unique<Index>(*other.index_);
}

SchemeEnvironment::~SchemeEnvironment() = default;

void SchemeEnvironment::dropReferences() {
    index_.reset();
    values_.clear();
}

void SchemeEnvironment::setParent(const SchemeRef& parent) {
    parent_ = parent;
}

int SchemeEnvironment::find(const SchemeRef& name) const {
    if (index_) {
        auto it = index_->find(name);
        return it == index_->end() ? -1 : it->second.position;
    }
    const char* text = nameOf(name);
    for (int i = 0; i < count_; ++i) {
        if (compareNoCase(nameOf(names_[i]), text) == 0) return i;
    }
    return -1;
}

void SchemeEnvironment::replace(int position, const SchemeRef& name, const SchemeRef& value) {
    values_[static_cast<std::size_t>(position)] = value;
    if (index_) {
        auto it = index_->find(name);
        if (it != index_->end()) it->second.value = value;
    }
}

void SchemeEnvironment::buildIndex() {
    index_ = std::make_unique<Index>();
    for (int i = 0; i < count_; ++i) {
        index_->emplace(names_[i], IndexEntry{values_[static_cast<std::size_t>(i)], i});
    }
}

void SchemeEnvironment::define(const SchemeRef& name, const SchemeRef& value) {
    int position = find(name);
    if (position >= 0 && static_cast<std::size_t>(position) < values_.size()) {
        replace(position, name, value);
        return;
    }
    if (!index_ && count_ < kInlineNames) {
        names_[count_++] = name;
        values_.push_back(value);
        return;
    }
    if (!index_) buildIndex();
    index_->emplace(name, IndexEntry{value, static_cast<int>(values_.size())});
    values_.push_back(value);
}

void SchemeEnvironment::defineName(const char* text, const SchemeRef& value) {
    define(makeIdentifier(text), value);
}

SchemeRef SchemeEnvironment::lookup(const SchemeRef& name, int& depth, int& position) const {
    for (const SchemeEnvironment* frame = this;;) {
        position = -1;
        if (frame->index_) {
            auto it = frame->index_->find(name);
            if (it != frame->index_->end()) {
                position = it->second.position;
                return it->second.value;
            }
        } else {
            int i = frame->find(name);
            if (i >= 0 && static_cast<std::size_t>(i) < frame->values_.size()) {
                position = i;
                return frame->values_[static_cast<std::size_t>(i)];
            }
        }
        if (frame->parent_.type() != kTypeEnvironment || frame->parent_.isImmediate()) return SchemeRef();
        ++depth;
        frame = static_cast<const SchemeEnvironment*>(frame->parent_.object());
    }
}

SchemeRef SchemeEnvironment::lookupAt(int depth, int position, int& found) const {
    found = -1;
    const SchemeEnvironment* frame = this;
    for (; depth > 0; --depth) {
        if (frame->parent_.type() != kTypeEnvironment || frame->parent_.isImmediate()) return SchemeRef();
        frame = static_cast<const SchemeEnvironment*>(frame->parent_.object());
    }
    // Positions come from code that may have been made for another frame:
    // one that this frame does not have finds nothing.
    if (position < 0 || static_cast<std::size_t>(position) >= frame->values_.size()) return SchemeRef();
    found = position;
    return frame->values_[static_cast<std::size_t>(position)];
}

void SchemeEnvironment::set(const SchemeRef& name, const SchemeRef& value, int& position) {
    for (SchemeEnvironment* frame = this;;) {
        position = -1;
        int i = frame->find(name);
        if (i >= 0 && static_cast<std::size_t>(i) < frame->values_.size()) {
            position = i;
            frame->replace(i, name, value);
            return;
        }
        if (frame->parent_.type() != kTypeEnvironment || frame->parent_.isImmediate()) return;
        frame = static_cast<SchemeEnvironment*>(frame->parent_.object());
    }
}

SchemeEnvironmentPtr makeEnvironment(SchemeKernel& kernel) {
    return SchemeEnvironmentPtr(SchemeRef(new SchemeEnvironment(kernel)));
}

SchemeEnvironmentPtr copyEnvironment(SchemeKernel& kernel, const SchemeEnvironmentPtr& environment) {
    return SchemeEnvironmentPtr(SchemeRef(new SchemeEnvironment(kernel, *environment.get())));
}
