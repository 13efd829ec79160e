// The world's foreground pass over the moving bodies: a body that holds
// state received from the network applies it; a copy driven from another
// station that is over about 316 m (squared 100000) from the camera, or
// whose received target lies over 500 m (squared 250000) from where it is,
// is released, and the pass ends there for the frame.
#pragma once

#include "engine/vector.h"

constexpr double kCopyReachSquared = 100000.0;
constexpr double kCopyTargetJumpSquared = 250000.0;

// A moving body as the pass sees it.
class ForegroundBody {
public:
    virtual ~ForegroundBody() = default;
    virtual bool hasReceivedState() const = 0;
    // Applies what was received this frame.
    virtual void runAfterEvents() = 0;
    // A copy of another station's body (kind 2, network role 3).
    virtual bool isRemoteCopy() const = 0;
    virtual qvVector position() const = 0;
    // The last position received for it.
    virtual qvVector receivedTarget() const = 0;
    // Released at the end of the frame.
    virtual void releaseLater() = 0;
};

// Runs the pass over the bodies in list order; false when it ended early
// (a copy was released), and the rest of the frame's foreground work is
// skipped too.
bool runForegroundCopies(ForegroundBody* const* bodies, int count, const qvVector& camera);
