// Environments: one frame of bindings with a link to the enclosing frame.
// Names are identifiers compared without regard to case. A frame keeps its
// first eight names in a small inline table and switches to an ordered index
// at the ninth; values stay in one array in the order of their definition,
// so a binding can also be addressed by (parent steps, position).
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

    int typeId() const override { return kTypeEnvironment; }
    const char* typeName() const override { return kTypeName; }
    void dropReferences() override;

    // Binds `name` (an identifier) in this frame, replacing an existing
    // binding of the same name in place.
    void define(const SchemeRef& name, const SchemeRef& value);
    void defineName(const char* text, const SchemeRef& value);
    // The value bound to `name` here or in an enclosing frame. `depth` (0 on
    // entry) receives the parent steps taken and `position` the binding's
    // place, or -1 when no frame binds the name (the result is then null).
    SchemeRef lookup(const SchemeRef& name, int& depth, int& position) const;
    // The value at (depth, position); `found` is the position, or -1 with a
    // null result when there is no such frame or binding.
    SchemeRef lookupAt(int depth, int position, int& found) const;
    // Replaces the value of the nearest binding of `name`; nothing happens
    // (position -1) when no frame binds it.
    void set(const SchemeRef& name, const SchemeRef& value, int& position);

    const SchemeRef& parent() const { return parent_; }
    void setParent(const SchemeRef& parent);
    std::size_t size() const { return values_.size(); }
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

    int count_ = 0;
    SchemeRef names_[kInlineNames];
    std::vector<SchemeRef> values_;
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
