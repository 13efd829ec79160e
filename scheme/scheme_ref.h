// Scheme values and references: the reference type every part of the
// interpreter and its embedders handles, the common base of heap values, the
// type ids, and the typed references that check a value's type once so that
// its accessors need not.
//
// A reference either points to a counted heap value or holds a small value
// inline (an immediate: Boolean, Char, Parameter). The null reference is the
// empty list. Releasing the last reference deletes the value; deletions are
// queued and run one after another, so a million-element list is freed in a
// loop rather than by a million nested destructors.
#pragma once

#include <cstdint>
#include <utility>

class SchemeKernel;

// Type ids: the low byte of a reference's type-and-flags word.
enum SchemeTypeId : int {
    kTypeNull = 0,
    kTypeItem = 1,
    kTypePair = 2,
    kTypeString = 3,
    kTypeClosure = 4,
    kTypeContinuation = 5,
    kTypeNumber = 6,
    kTypeBoolean = 7,
    kTypeChar = 8,
    kTypeIdentifier = 9,
    kTypeVector = 10,
    kTypePort = 11,
    kTypeEnvironment = 12,
    kTypeParameter = 33,
    kTypeSpecialForm = 34,
    kTypeUserDefined = 64,
    kTypeUnspecified = 255,
};

// Marks an immediate in the type-and-flags word.
constexpr uint32_t kSchemeImmediateFlag = 0x10000;

// Root of every heap value.
class SchemeCollectable {
public:
    SchemeCollectable() = default;
    SchemeCollectable(const SchemeCollectable&) = delete;
    SchemeCollectable& operator=(const SchemeCollectable&) = delete;
    virtual ~SchemeCollectable() = default;

    virtual int typeId() const { return kTypeItem; }
    virtual const char* typeName() const { return "Item"; }
    // Releases every reference the value holds; the kernel calls it on every
    // linked value at teardown to break reference cycles.
    virtual void dropReferences() {}
    // What the writer prints inside "#<closure ...>": a builtin's registered
    // name; empty for everything else.
    virtual const char* printedName() const { return ""; }
    // The evaluator's call of this value as the head of the kernel's top
    // frame. Only procedures, continuations and special forms can be
    // called; everything else reports "Illegal head" with its type name.
    virtual void apply(SchemeKernel& kernel);

    int32_t refCount = 0;
    // The Number keeps its inexact bit here; the root does not use it.
    uint32_t flags = 0;
};

// A heap value that can hold other values and so take part in a cycle; it is
// entered in its kernel's list of live values for the teardown.
class SchemeLinkedCollectable : public SchemeCollectable {
public:
    explicit SchemeLinkedCollectable(SchemeKernel& kernel);
    ~SchemeLinkedCollectable() override;

    SchemeLinkedCollectable* next = nullptr;
    SchemeLinkedCollectable* prev = nullptr;

protected:
    // The list's sentinels only.
    SchemeLinkedCollectable() = default;
    friend class SchemeLiveList;
};

// Releases one count of a heap value, deleting it when none is left.
void releaseCollectable(SchemeCollectable* object);

class SchemeRef {
public:
    SchemeRef() = default;
    SchemeRef(const SchemeRef& other) { copyFrom(other); }
    SchemeRef(SchemeRef&& other) noexcept : data_(other.data_), typeFlags_(other.typeFlags_) {
        other.data_ = 0;
        other.typeFlags_ = 0;
    }
    // Takes a new count of `object` (null gives the null reference).
    explicit SchemeRef(SchemeCollectable* object);
    ~SchemeRef() { release(); }

    SchemeRef& operator=(const SchemeRef& other) {
        // Take the new count first: releasing what this held may delete the
        // structure that holds `other`.
        uintptr_t oldData = data_;
        uint32_t oldFlags = typeFlags_;
        copyFrom(other);
        releaseWords(oldData, oldFlags);
        return *this;
    }
    SchemeRef& operator=(SchemeRef&& other) noexcept {
        if (this == &other) return *this;
        uintptr_t oldData = data_;
        uint32_t oldFlags = typeFlags_;
        data_ = other.data_;
        typeFlags_ = other.typeFlags_;
        other.data_ = 0;
        other.typeFlags_ = 0;
        releaseWords(oldData, oldFlags);
        return *this;
    }

    // True when all three words are equal: the same heap value, or the same
    // immediate.
    bool operator==(const SchemeRef& other) const {
        return data_ == other.data_ && typeFlags_ == other.typeFlags_;
    }

    // An immediate value: the two payload words and the type id.
    static SchemeRef immediate(int type, int32_t word0, int32_t word1 = 0);

    int type() const { return static_cast<int>(typeFlags_ & 0xff); }
    uint32_t typeFlags() const { return typeFlags_; }
    bool isNull() const { return data_ == 0 && typeFlags_ == 0; }
    bool isImmediate() const { return (typeFlags_ & kSchemeImmediateFlag) != 0; }
    // The heap value, or null for the null reference and immediates.
    SchemeCollectable* object() const {
        return isImmediate() ? nullptr : reinterpret_cast<SchemeCollectable*>(data_);
    }
    int32_t word0() const { return static_cast<int32_t>(static_cast<uint32_t>(data_)); }
    int32_t word1() const { return static_cast<int32_t>(static_cast<uint32_t>(data_ >> 32)); }

    // "<IMMEDIATE>" for an immediate, else the value's type name; "()" for
    // the null reference.
    const char* typeName() const;

    // Gives up the value without releasing it (to the null reference).
    void reset() { SchemeRef old(std::move(*this)); }

protected:
    // Kept inline: references are copied and released at every step of the
    // evaluator.
    void copyFrom(const SchemeRef& other) {
        data_ = other.data_;
        typeFlags_ = other.typeFlags_;
        if (isImmediate()) return;
        if (data_ == 0) {
            typeFlags_ = 0;
            return;
        }
        ++reinterpret_cast<SchemeCollectable*>(data_)->refCount;
    }
    void release() { releaseWords(data_, typeFlags_); }
    static void releaseWords(uintptr_t data, uint32_t typeFlags) {
        if ((typeFlags & kSchemeImmediateFlag) != 0 || data == 0) return;
        auto* object = reinterpret_cast<SchemeCollectable*>(data);
        if (object->refCount > 1) {
            --object->refCount;
            return;
        }
        releaseCollectable(object);
    }
    void swap(SchemeRef& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(typeFlags_, other.typeFlags_);
    }
    // Takes the heap value of `source` with a new count, without checks.
    void adopt(const SchemeRef& source);

    uintptr_t data_ = 0;
    uint32_t typeFlags_ = 0;
};

// The heap value of a reference; message 0 for the null reference and 4 for
// an immediate, both of which end the program.
SchemeCollectable* checkedDeref(const SchemeRef& ref);

// Reports message 2 (severity 1, the program ends): `from` to `to`.
[[noreturn]] void reportIllegalConversion(const char* from, const char* to);

// Marks the construction of a typed reference from a value just made by its
// make operation, whose class gives it the reference's type.
struct SchemeFreshValue {};

// A reference known to be null or of type `Id` (class `T`).
template <class T, int Id>
class SchemeHeapPtr : public SchemeRef {
public:
    static constexpr int kTypeId = Id;

    SchemeHeapPtr() = default;
    // Takes the first count of a new value without asking its type again.
    SchemeHeapPtr(T* object, SchemeFreshValue) {
        if (!object) return;
        data_ = reinterpret_cast<uintptr_t>(object);
        typeFlags_ = static_cast<uint32_t>(Id & 0xff);
        ++object->refCount;
    }
    SchemeHeapPtr(const SchemeHeapPtr& other) = default;
    SchemeHeapPtr(SchemeHeapPtr&& other) noexcept = default;
    SchemeHeapPtr& operator=(const SchemeHeapPtr& other) = default;
    SchemeHeapPtr& operator=(SchemeHeapPtr&& other) noexcept = default;

    // Checked conversion: a value of another type (an immediate included)
    // reports message 2 and ends the program.
    SchemeHeapPtr(const SchemeRef& source) { take(source); }  // NOLINT: implicit by design
    SchemeHeapPtr& operator=(const SchemeRef& source) {
        if (static_cast<const SchemeRef&>(*this) == source) return *this;
        SchemeRef keep(source);  // survives the release of what this held
        release();
        data_ = 0;
        typeFlags_ = 0;
        take(keep);
        return *this;
    }

    // The value after the checks of `checkedDeref`.
    T* get() const { return static_cast<T*>(checkedDeref(*this)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }

private:
    void take(const SchemeRef& source) {
        if (source.isNull()) return;
        SchemeCollectable* object = source.object();
        if (!object || object->typeId() != Id) {
            reportIllegalConversion(source.typeName(), T::kTypeName);
        }
        adopt(source);
    }
};

// A reference known to be an immediate of type `Id`.
template <int Id>
class SchemeImmediatePtr : public SchemeRef {
public:
    SchemeImmediatePtr() = default;
    // Copies the words, then: a heap value reports message 6, another type
    // message 2 (both end the program).
    SchemeImmediatePtr(const SchemeRef& source, const char* name) : SchemeRef(source) {
        checkImmediate(*this, Id, name);
    }

protected:
    static void checkImmediate(const SchemeRef& ref, int id, const char* name);
};

void checkImmediateRef(const SchemeRef& ref, int id, const char* name);

template <int Id>
void SchemeImmediatePtr<Id>::checkImmediate(const SchemeRef& ref, int id, const char* name) {
    checkImmediateRef(ref, id, name);
}

// The Boolean immediate: word 0 the truth (any non-zero is true).
SchemeRef makeBoolean(int truth);
// The Char immediate: word 0 the character code (-1 is the end of input).
SchemeRef makeChar(int code);

class SchemeBooleanPtr : public SchemeImmediatePtr<kTypeBoolean> {
public:
    SchemeBooleanPtr(const SchemeRef& source) : SchemeImmediatePtr(source, "Boolean") {}  // NOLINT
    bool value() const { return word0() != 0; }
};

class SchemeCharPtr : public SchemeImmediatePtr<kTypeChar> {
public:
    SchemeCharPtr(const SchemeRef& source) : SchemeImmediatePtr(source, "Char") {}  // NOLINT
    int code() const { return word0(); }
};

// The evaluator's lexical address of a variable: word 0 the number of parent
// steps, word 1 the index in that environment.
class SchemeParameterPtr : public SchemeImmediatePtr<kTypeParameter> {
public:
    SchemeParameterPtr(const SchemeRef& source) : SchemeImmediatePtr(source, "Parameter") {}  // NOLINT
    static SchemeRef make(int depth, int index) { return immediate(kTypeParameter, depth, index); }
    int depth() const { return word0(); }
    int index() const { return word1(); }
};
