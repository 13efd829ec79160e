// A guest copy's replicated channels as another station fills them: the
// input is a run of values, each a selector byte (even: the velocities,
// odd: the contact flags) and the value's bytes (a cut value at the end),
// one value taken before each frame. In the first frames a body hosted here
// flies into the copy, so what the copy took meets the hit of two bodies and
// the hit message that goes to its host.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "moving/moving_item.h"
#include "net/net_hooks.h"
#include "net/replica_table.h"
#include "testkit/moving_scene.h"

namespace {

void quiet(const char*, long) {}

constexpr int kCopyId = 70000;
constexpr int kFrames = 12;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    net::setWarningHook(quiet);
    if (size > 4096) return 0;
    testkit::MovingScene scene;
    auto* host = new testkit::TestBall(scene, qvVector(-1.4f, 0, 20), 0.5f, 1, "host");
    host->set_V(qvVector(6, 0, 0), nullptr);
    auto* copy = new testkit::TestBall(scene, kCopyId, qvVector(0, 0, 20), 0.5f, "copy");
    size_t at = 0;
    for (int n = 0; n < kFrames; ++n) {
        if (at < size) {
            const bool flags = data[at++] & 1;
            const size_t want = flags ? _MovingItem::kFlagsChannelSize : _MovingItem::kVelocityChannelSize;
            const size_t take = std::min(want, size - at);
            scene.world.replicas.apply(copy->netId + (flags ? 1 : 0), ReplicaEntry::kData, data + at,
                                       static_cast<int>(take));
            at += take;
        }
        scene.frame();
    }
    return 0;
}
