// What the tests of the moving bodies share: a recording fake of the world
// the game gives them, and the moving-item messages a world sent, read back
// from its recording.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/name_table.h"
#include "moving/item_messages.h"
#include "moving/moving_world.h"
#include "net/event_packet.h"
#include "net/tests/net_test_support.h"
#include "platform/byte_reader.h"
#include "render/group_nodes.h"
#include "testkit/moving_scene.h"
#include "testkit/recording_moving_world.h"
#include "testkit/temp_dir.h"

namespace movingtest {

// The recording world of the moving bodies and the sharp objects it knows.
using FakeSharp = testkit::RecordingSharp;
using FakeMovingWorld = testkit::RecordingMovingWorld;

// The scene with a recording of everything its world sends, in a folder of
// its own.
class RecordedScene {
public:
    RecordedScene() {
        path = dir.file("moving.tr");
        EXPECT_TRUE(scene.world.history.openForRecording(path.c_str()));
        scene.world.writeHistoryHeader();
    }

    // The moving-item messages sent so far (the recording ends here).
    std::vector<std::vector<uint8_t>> messages() {
        scene.world.closeHistory();
        std::vector<std::vector<uint8_t>> found;
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return found;
        std::vector<uint8_t> bytes;
        uint8_t buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
        platform::ByteReader r(bytes.data(), bytes.size());
        while (r.remaining() >= 8) {
            const int32_t marker = r.i32(), length = r.i32();
            std::vector<uint8_t> body(static_cast<size_t>(std::max(length, 0)));
            if (!body.empty()) r.bytes(body.data(), body.size());
            r.i32();
            if (!r.ok() || marker != -1) continue;
            EventPacket packet;
            packet.assign(body.data(), static_cast<int>(body.size()));
            packet.rewind();
            for (int t = packet.recordType(); t == EventPacket::kRecord; t = packet.next()) {
                int type = 0;
                packet.recordType(&type);
                if (type != EventPacket::kDataRecord) continue;
                int id = 0, size = 0;
                std::vector<uint8_t> data(10000);
                if (packet.readData(&id, data.data(), &size, static_cast<int>(data.size())) !=
                    EventPacket::kRecord)
                    continue;
                if (id != movingItemChannelId) continue;
                data.resize(static_cast<size_t>(size));
                found.push_back(std::move(data));
            }
        }
        return found;
    }

    testkit::TempDir dir;
    std::string path;
    testkit::MovingScene scene;
};

inline void expectNear(const qvVector& a, const qvVector& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

inline void expectSameMatrix(const qvMatrix& a, const qvMatrix& b, float eps = 1e-4f) {
    for (int r = 0; r < 4; ++r) expectNear(a.row[r], b.row[r], eps);
}

// Gives the box a damage table of `entries` entries (the box owns it) whose
// first one shows `parts`, a switch of two children, "intact" and
// "broken", reaching the second at full damage.
inline void giveTwoPartDamage(_MovingBox* box, qvCaseNode& parts, int entries, float factor) {
    parts.setListCount(2);  // a child each, owned by the switch
    parts.addChild(0, new qvGroupNode("intact"), nullptr);
    parts.addChild(1, new qvGroupNode("broken"), nullptr);
    box->damageTable = new DamageEntry[entries];
    box->nDamageEntries = entries;
    box->damageTable[0].node = &parts;
    box->damageTable[0].maxIndex = 1;
    box->damageTable[0].factor = factor;
}

inline int32_t wordAt(const std::vector<uint8_t>& m, size_t offset) {
    int32_t v = 0;
    if (offset + 4 <= m.size()) std::memcpy(&v, m.data() + offset, 4);
    return v;
}

inline float floatAt(const std::vector<uint8_t>& m, size_t offset) {
    float v = 0;
    if (offset + 4 <= m.size()) std::memcpy(&v, m.data() + offset, 4);
    return v;
}

}  // namespace movingtest
