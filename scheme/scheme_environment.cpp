// Environments.
#include "scheme/scheme_environment.h"

#include "scheme/cell_pools.h"
#include "scheme/scheme_pair.h"

namespace {

// The identifier's name; a null or immediate name ends the program
// (messages 0 and 4), a value of another type too (message 2).
const char* nameOf(const SchemeRef& name) {
    // The tag is compared first because nearly every name is an identifier and this runs for each
    // comparison. Anything else takes the checked path, which comes back only for an identifier.
    if (name.typeFlags() == kTypeIdentifier)
        return static_cast<const SchemeIdentifier*>(name.object())->name();
    SchemeCollectable* object = checkedDeref(name);
    if (object->typeId() != kTypeIdentifier) {
        reportIllegalConversion(object->typeName(), SchemeIdentifier::kTypeName);
    }
    return static_cast<SchemeIdentifier*>(object)->name();
}

}  // namespace

// Names that differ only in case are equivalent keys, so Foo and foo share one index entry.
bool SchemeEnvironment::NoCaseLess::operator()(const SchemeRef& a, const SchemeRef& b) const {
    return compareNoCase(nameOf(a), nameOf(b)) < 0;
}

SchemeEnvironment::SchemeEnvironment(SchemeKernel& kernel) : SchemeLinkedCollectable(kernel) {}

SchemeEnvironment::SchemeEnvironment(SchemeKernel& kernel, const SchemeEnvironment& other)
    : SchemeLinkedCollectable(kernel),
      count_(other.count_),
      moreValues_(other.moreValues_),
      valueCount_(other.valueCount_),
      parent_(other.parent_) {
    for (int i = 0; i < kInlineNames; ++i) {
        names_[i] = other.names_[i];
        inlineValues_[i] = other.inlineValues_[i];
    }
    // The index is copied whole, so later definitions in one frame do not show in the other. The
    // values themselves are shared objects.
    if (other.index_) index_ = std::make_unique<Index>(*other.index_);
}

SchemeEnvironment::~SchemeEnvironment() = default;

void* SchemeEnvironment::operator new(std::size_t size) {
    return allocateEnvironmentCell(size);
}

// The size must be the one the cell was allocated with. The virtual destructor ensures this even
// when the frame is deleted through a base pointer.
void SchemeEnvironment::operator delete(void* cell, std::size_t size) {
    releaseEnvironmentCell(cell, size);
}

// Lets go of the values, through which a frame can hold itself, as when a closure bound here has
// this frame as its environment. The index goes too because its entries hold references to the
// same values.
void SchemeEnvironment::dropReferences() {
    index_.reset();
    valueCount_ = 0;
    for (SchemeRef& value : inlineValues_) value.reset();
    moreValues_.clear();
}

void SchemeEnvironment::clearBindings() {
    for (int i = 0; i < count_; ++i) names_[i].reset();
    count_ = 0;
    // Only places in use are reset: a frame with three bindings touches three of the eight.
    const std::size_t inlineCount = valueCount_ < kInlineNames ? valueCount_ : kInlineNames;
    for (std::size_t i = 0; i < inlineCount; ++i) inlineValues_[i].reset();
    moreValues_.clear();
    valueCount_ = 0;
    parent_.reset();
}

// A true result also means count is at most eight, since a frame without index has no more names.
// replaceValues relies on this, as it writes the inline places only.
bool SchemeEnvironment::bindsSameNames(const SchemeRef& names, std::size_t count) const {
    // Every name of a frame went through `define`, so the names held are
    // distinct: binding them again in order puts each value at its name's
    // old place.
    if (index_ || static_cast<std::size_t>(count_) != count || valueCount_ != count) return false;
    const SchemeRef* rest = &names;
    for (std::size_t i = 0; i < count; ++i) {
        if (rest->typeFlags() != kTypePair) return false;
        auto* pair = static_cast<const SchemePair*>(rest->object());
        if (!(pair->car() == names_[i])) return false;
        rest = &pair->cdr();
    }
    // The list must end exactly here; a longer or improper one is no match.
    return rest->isNull();
}

void SchemeEnvironment::replaceValues(SchemeRef* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) inlineValues_[i] = std::move(values[i]);
}

void SchemeEnvironment::appendValue(const SchemeRef& value) {
    if (valueCount_ < kInlineNames) {
        inlineValues_[valueCount_] = value;
    } else {
        moreValues_.push_back(value);
    }
    ++valueCount_;
}

int SchemeEnvironment::find(const SchemeRef& name) const {
    // Once an index exists the inline table is no longer complete, because names from the ninth on
    // are held in the index alone.
    if (index_) {
        auto it = index_->find(name);
        return it == index_->end() ? -1 : it->second.position;
    }
    const char* text = nameOf(name);
    for (int i = 0; i < count_; ++i) {
        // Every stored name was checked to be an identifier when it was
        // bound; the same identifier object needs no comparison.
        if (names_[i] == name) return i;
        if (compareNoCase(static_cast<const SchemeIdentifier*>(names_[i].object())->name(), text) == 0)
            return i;
    }
    return -1;
}

// An indexed frame keeps each value twice: in its place, read by slotAt, and in the index entry,
// read by lookup. Both must change together or the two ways of reading a variable would disagree.
void SchemeEnvironment::replace(int position, const SchemeRef& name, const SchemeRef& value) {
    valueAt(static_cast<std::size_t>(position)) = value;
    if (index_) {
        auto it = index_->find(name);
        if (it != index_->end()) it->second.value = value;
    }
}

// Copies the inline bindings with their positions unchanged, so addresses already written into
// code as (depth, position) stay valid.
void SchemeEnvironment::buildIndex() {
    index_ = std::make_unique<Index>();
    for (int i = 0; i < count_; ++i) {
        index_->emplace(names_[i], IndexEntry{valueAt(static_cast<std::size_t>(i)), i});
    }
}

void SchemeEnvironment::define(const SchemeRef& name, const SchemeRef& value) {
    // Equal counts mean that name i has value i, so one number serves both tables and appendValue
    // is not needed.
    if (!index_ && count_ < kInlineNames && static_cast<std::size_t>(count_) == valueCount_) {
        // The usual case of a call's frame: a few names, each value at the
        // place of its name.
        const int i = find(name);
        if (i >= 0) {
            inlineValues_[i] = value;
            return;
        }
        names_[count_] = name;
        inlineValues_[count_] = value;
        ++count_;
        ++valueCount_;
        return;
    }
    int position = find(name);
    if (position >= 0 && static_cast<std::size_t>(position) < valueCount_) {
        replace(position, name, value);
        return;
    }
    if (!index_ && count_ < kInlineNames) {
        names_[count_++] = name;
        appendValue(value);
        return;
    }
    if (!index_) buildIndex();
    // The position is taken before appendValue raises valueCount_. For the ninth name it is 8, and
    // the value then goes to moreValues_[0].
    index_->emplace(name, IndexEntry{value, static_cast<int>(valueCount_)});
    appendValue(value);
}

void SchemeEnvironment::defineName(const char* text, const SchemeRef& value) {
    define(makeIdentifier(text), value);
}

// Walks outward from this frame, so an inner binding hides an outer one. depth is only ever
// incremented and must start at 0: a name found at place 2 of the grandparent gives depth 2 and
// position 2.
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
            // A name counts as bound only while it has a value, since dropReferences removes the
            // values but leaves the names.
            if (i >= 0 && static_cast<std::size_t>(i) < frame->valueCount_) {
                position = i;
                return frame->valueAt(static_cast<std::size_t>(i));
            }
        }
        if (frame->parent_.type() != kTypeEnvironment || frame->parent_.isImmediate()) return SchemeRef();
        ++depth;
        frame = static_cast<const SchemeEnvironment*>(frame->parent_.object());
    }
}

// Unlike define, this never creates a binding. It changes the first frame found to bind the name,
// so an outer variable of the same name keeps its value.
void SchemeEnvironment::set(const SchemeRef& name, const SchemeRef& value, int& position) {
    for (SchemeEnvironment* frame = this;;) {
        position = -1;
        int i = frame->find(name);
        if (i >= 0 && static_cast<std::size_t>(i) < frame->valueCount_) {
            position = i;
            frame->replace(i, name, value);
            return;
        }
        // The chain ends at a parent that is no environment. position was reset to -1 for this
        // frame, which tells the caller that nothing was set.
        if (frame->parent_.type() != kTypeEnvironment || frame->parent_.isImmediate()) return;
        frame = static_cast<SchemeEnvironment*>(frame->parent_.object());
    }
}

SchemeEnvironmentPtr makeEnvironment(SchemeKernel& kernel) {
    return SchemeEnvironmentPtr(new SchemeEnvironment(kernel), SchemeFreshValue{});
}

SchemeEnvironmentPtr copyEnvironment(SchemeKernel& kernel, const SchemeEnvironmentPtr& environment) {
    return SchemeEnvironmentPtr(SchemeRef(new SchemeEnvironment(kernel, *environment.get())));
}
