// The world's foreground pass over the moving bodies: a body that holds
// state received from the network applies it, in list order.
//
// No copy of another station's body is released here, however far it is
// from the camera or from the place last received for it: its owner
// announces a body once, so a copy released for its distance would never
// come back while the owner goes on moving it, and every station shows
// every station's vehicles. A copy's own step places it directly at a far
// received place.
#pragma once

// A moving body as the pass sees it.
class ForegroundBody {
public:
    virtual ~ForegroundBody() = default;
    virtual bool hasReceivedState() const = 0;
    // Applies what was received this frame.
    virtual void runAfterEvents() = 0;
};

// Runs the pass over the bodies in list order.
void runForegroundCopies(ForegroundBody* const* bodies, int count);
