// What replication and the world's object records need of a replicated
// world object (a networked object on the stations that mirror it): it can
// be released, it may stand for an object of the world's animated-object
// registry, and it has the scene node that shows or hides it.
#pragma once

class qvNode;

class ReplicatedObject {
public:
    virtual ~ReplicatedObject() = default;
    // Released at the end of the frame's tick (its owner has destroyed it).
    virtual void releaseReplica() = 0;
    // Its id in the world's animated-object registry, or -1.
    virtual int anmObjectId() const = 0;
    // The node whose hidden flag shows or hides it (null for none).
    virtual qvNode* sceneNode() = 0;
};
