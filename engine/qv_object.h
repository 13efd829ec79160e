// qvObject: the root of the engine's objects (views, tasks, activations,
// modules, scene-graph nodes, name entries). It carries the previous and
// next links by which engine objects form intrusive doubly linked lists, and
// a binary save and load of those links.
#pragma once

#include <cstdio>
#include <memory>

class qvObject {
public:
    qvObject() = default;
    qvObject(const qvObject&) = delete;
    qvObject& operator=(const qvObject&) = delete;
    // Does not unlink: the owner of the list does that.
    virtual ~qvObject() = default;

    // A new plain object loaded from the stream (this object is not used).
    virtual std::unique_ptr<qvObject> create(std::FILE* stream);
    // The record: marker 0xFFFE (16 bits), next link, previous link (32
    // bits each, only zero or non-zero matters).
    virtual void save(std::FILE* stream);
    // Reads the record; each link becomes the placeholder 1 when it was saved
    // non-zero and null otherwise, and the owner of the list puts the real
    // pointers in. A record without the marker is a fatal "Illegal format".
    virtual void load(std::FILE* stream);
    virtual void saveAgain(std::FILE* stream);

    // Inserts this object right after `other` (this object is not unlinked
    // first).
    void linkAfter(qvObject* other);
    // Joins the neighbours, clears both links, returns the former successor.
    qvObject* unlink();

    qvObject* previous() const { return previous_; }
    qvObject* next() const { return next_; }
    void setPrevious(qvObject* p) { previous_ = p; }
    void setNext(qvObject* n) { next_ = n; }

private:
    qvObject* previous_ = nullptr;
    qvObject* next_ = nullptr;
};

// The marker that opens every saved object record.
constexpr int kObjectMarker = 0xFFFE;
