// What a helicopter's body asks, as it goes, of the room that made it: the
// helicopters' room stores the body's record with its object in the world
// registry and lets the controller that flew it go.
#pragma once

class _Vehicle;

class CopterBodyKeeper {
public:
    virtual ~CopterBodyKeeper() = default;
    // The body's destructor: everything of the body is still there.
    virtual void bodyGoes(_Vehicle& body) = 0;
};
