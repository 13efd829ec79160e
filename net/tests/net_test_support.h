// What the tests of the networked code share: warnings collected instead of
// written, the platform's virtual clock for the handshake's rhythms, and a
// replicated object that counts what is done to it.
#pragma once

#include <string>
#include <vector>

#include "engine/game_clock.h"
#include "net/net_hooks.h"
#include "net/replicated_object.h"
#include "platform/clock.h"
#include "render/leaf_nodes.h"
#include "testkit/loopback_session.h"

namespace nettest {

// Collects the network code's warnings for its lifetime.
class Warnings {
public:
    Warnings() {
        texts().clear();
        net::setWarningHook(record);
    }
    ~Warnings() { net::setWarningHook(nullptr); }
    Warnings(const Warnings&) = delete;
    Warnings& operator=(const Warnings&) = delete;

    static std::vector<std::string>& texts() {
        static std::vector<std::string> collected;
        return collected;
    }

private:
    static void record(const char* text, long) { texts().emplace_back(text); }
};

// The platform's virtual clock for its lifetime; the game clock reads it.
using testkit::VirtualClock;

struct FakeObject : ReplicatedObject {
    int releases = 0;
    int anmId = -1;
    qvObjectRef node{""};
    void releaseReplica() override { ++releases; }
    int anmObjectId() const override { return anmId; }
    qvNode* sceneNode() override { return &node; }
};

}  // namespace nettest
