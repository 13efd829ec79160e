// Environments: one frame of bindings with a link to the enclosing frame.
// Names are identifiers compared without regard to case. A frame keeps its
// first eight names in a small inline table and switches to an ordered index
// at the ninth; values stay in the order of their definition (the first
// eight inline, the rest in an array), so a binding can also be addressed by
// (parent steps, position). A call binds its arguments in a new frame, so
// frames come from a cell pool of their own and a small one allocates
// nothing else.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "scheme/scheme_ref.h"
#include "scheme/scheme_string.h"

class SchemeEnvironment : public SchemeLinkedCollectable {
public:
    static constexpr const char* kTypeName = "Environment";
    static constexpr int kInlineNames = 8;

    explicit SchemeEnvironment(SchemeKernel& kernel);
    // Same bindings (values retained) and the same parent as `other`.
    SchemeEnvironment(SchemeKernel& kernel, const SchemeEnvironment& other);
    ~SchemeEnvironment() override;

    static void* operator new(std::size_t size);
    static void operator delete(void* cell, std::size_t size);

    int typeId() const override { return kTypeEnvironment; }
    const char* typeName() const override { return kTypeName; }
    void dropReferences() override;

    // Binds `name` (an identifier) in this frame, replacing an existing
    // binding of the same name in place.
    void define(const SchemeRef& name, const SchemeRef& value);
    void defineName(const char* text, const SchemeRef& value);
    // Makes this frame as a new one again: no bindings and no parent. For a
    // frame without index that no one else holds, so that a call can bind
    // its arguments in the frame its caller is done with.
    void clearBindings();
    // True when binding `count` values to the identifiers of the proper
    // list `names`, as `define` does in a new frame, would give this frame
    // again: its names are these very identifiers in this order (a loop
    // calling itself). `replaceValues` then binds them.
    bool bindsSameNames(const SchemeRef& names, std::size_t count) const;
    // Moves `count` values to the places 0 to count-1.
    void replaceValues(SchemeRef* values, std::size_t count);
    // The value bound to `name` here or in an enclosing frame. `depth` (0 on
    // entry) receives the parent steps taken and `position` the binding's
    // place, or -1 when no frame binds the name (the result is then null).
    SchemeRef lookup(const SchemeRef& name, int& depth, int& position) const;
    // The value at (depth, position); `found` is the position, or -1 with a
    // null result when there is no such frame or binding.
    SchemeRef lookupAt(int depth, int position, int& found) const {
        const SchemeRef* slot = slotAt(depth, position);
        found = slot ? position : -1;
        return slot ? *slot : SchemeRef();
    }
    // Where the value at (depth, position) is kept, or null.
    const SchemeRef* slotAt(int depth, int position) const {
        const SchemeEnvironment* frame = this;
        for (; depth > 0; --depth) {
            if (frame->parent_.typeFlags() != kTypeEnvironment) return nullptr;
            frame = static_cast<const SchemeEnvironment*>(frame->parent_.object());
        }
        // Positions come from code that may have been made for another
        // frame: one that this frame does not have finds nothing.
        if (position < 0 || static_cast<std::size_t>(position) >= frame->valueCount_) return nullptr;
        return &frame->valueAt(static_cast<std::size_t>(position));
    }
    // Replaces the value of the nearest binding of `name`; nothing happens
    // (position -1) when no frame binds it.
    void set(const SchemeRef& name, const SchemeRef& value, int& position);

    const SchemeRef& parent() const { return parent_; }
    void setParent(const SchemeRef& parent) { parent_ = parent; }
    std::size_t size() const { return valueCount_; }
    bool indexed() const { return index_ != nullptr; }

private:
    struct NoCaseLess {
        bool operator()(const SchemeRef& a, const SchemeRef& b) const;
    };
    struct IndexEntry {
        SchemeRef value;
        int position;
    };
    using Index = std::map<SchemeRef, IndexEntry, NoCaseLess>;

    // The position of `name` in this frame only, or -1.
    int find(const SchemeRef& name) const;
    void replace(int position, const SchemeRef& name, const SchemeRef& value);
    void buildIndex();
    const SchemeRef& valueAt(std::size_t i) const {
        return i < kInlineNames ? inlineValues_[i] : moreValues_[i - kInlineNames];
    }
    SchemeRef& valueAt(std::size_t i) {
        return i < kInlineNames ? inlineValues_[i] : moreValues_[i - kInlineNames];
    }
    void appendValue(const SchemeRef& value);

    int count_ = 0;
    SchemeRef names_[kInlineNames];
    SchemeRef inlineValues_[kInlineNames];
    std::vector<SchemeRef> moreValues_;
    std::size_t valueCount_ = 0;
    std::unique_ptr<Index> index_;
    SchemeRef parent_;
};

class SchemeEnvironmentPtr : public SchemeHeapPtr<SchemeEnvironment, kTypeEnvironment> {
public:
    using SchemeHeapPtr::SchemeHeapPtr;
    using SchemeHeapPtr::operator=;
};

SchemeEnvironmentPtr makeEnvironment(SchemeKernel& kernel);
SchemeEnvironmentPtr copyEnvironment(SchemeKernel& kernel, const SchemeEnvironmentPtr& environment);
