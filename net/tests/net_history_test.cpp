// The animation history file on its own: walking frames both ways, the older
// frame header, finding the frames around a replay time, the replay step's
// blend fraction and single steps, and damaged files that end the replay
// without applying anything partial.
#include "net/net_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/event_packet.h"
#include "net/net_hooks.h"
#include "net/tests/net_test_support.h"
#include "testkit/history_writer.h"
#include "testkit/temp_dir.h"

namespace {

// Records the id of every record it is given, and the blend.
struct Recorder : NetHistory::Player {
    struct Applied {
        int id;
        int interpolate;
        float t;
    };
    std::vector<Applied> applied;
    int applyRecord(EventPacket* p, int interpolate, float t) override {
        int id = 0, value = 0;
        if (p->readInt(&id, &value) != EventPacket::kRecord) return 0;
        applied.push_back({id, interpolate, t});
        return 1;
    }
    std::vector<int> ids() const {
        std::vector<int> out;
        for (const Applied& a : applied) out.push_back(a.id);
        return out;
    }
};

// A packet with one int record of the id.
std::vector<uint8_t> intPacket(int id) {
    EventPacket p;
    p.addInt(id, 0);
    return {p.bytes(), p.bytes() + p.size()};
}

// Frames 100 ms apart from `firstMs` (1000, 1100, 1200 … by default); frame
// k carries the packets k·10 + 1 (before its header, as the send list's)
// and k·10 + 2 (after it, as a received one).
testkit::HistoryWriter framesOf(int count, int firstMs = 1000) {
    testkit::HistoryWriter w;
    w.fileHeader();
    for (int k = 1; k <= count; ++k)
        w.packet(intPacket(k * 10 + 1)).frame(k, firstMs + 100 * (k - 1)).packet(intPacket(k * 10 + 2));
    return w;
}

class HistoryTest : public ::testing::Test {
protected:
    nettest::Warnings warned;
    std::vector<std::string>& warnings = nettest::Warnings::texts();
    void open(const testkit::HistoryWriter& w) {
        const std::string path = dir.file("h.tr");
        ASSERT_TRUE(w.write(path));
        ASSERT_TRUE(history.openForPlayback(path.c_str()));
    }
    testkit::TempDir dir;
    Recorder player;
    NetHistory history{player};
};

TEST_F(HistoryTest, FramesAreWalkedForwardAndBackward) {
    open(framesOf(3).trailer(3));
    history.playFrame(0, 0);
    EXPECT_EQ(player.ids(), (std::vector<int>{11}));
    EXPECT_EQ(history.frameCounter, 1);
    EXPECT_EQ(history.seekFrame(true), 1100);
    EXPECT_EQ(history.frameCounter, 2);
    EXPECT_EQ(history.seekFrame(true), 1200);
    EXPECT_EQ(player.ids(), (std::vector<int>{11, 12, 21, 22, 31}));
    // At the trailer forward reading holds.
    EXPECT_EQ(history.seekFrame(true), -1);
    EXPECT_EQ(history.seekFrame(true), -1);
    player.applied.clear();
    // Backwards the packets are applied newest first; the walk stops after
    // the frame before.
    EXPECT_EQ(history.seekFrame(false), 1200);
    EXPECT_EQ(player.ids(), (std::vector<int>{31, 22}));
    EXPECT_EQ(history.seekFrame(false), 1100);
    EXPECT_EQ(history.frameCounter, 2);
    // From the first frame the walk reaches the file header.
    EXPECT_EQ(history.seekFrame(false), -1);
    EXPECT_EQ(player.ids(), (std::vector<int>{31, 22, 21, 12, 11}));
    history.playFrame(0, 0);
    EXPECT_EQ(history.frameCounter, 1);
    EXPECT_TRUE(warnings.empty());
    EXPECT_FALSE(history.damaged());
}

TEST_F(HistoryTest, ARewoundReplayPlaysFromItsFirstFrameAgain) {
    open(framesOf(3).trailer(3));
    history.playFrame(0, 0);
    history.seekFrame(true);
    history.replayTime = 1150;
    player.applied.clear();
    history.rewind();
    EXPECT_EQ(history.frameCounter, 0);
    EXPECT_EQ(history.replayTime, 0);
    history.playFrame(0, 0);
    EXPECT_EQ(player.ids(), (std::vector<int>{11}));
    EXPECT_EQ(history.frameCounter, 1);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(HistoryTest, TheOlderFrameHeaderIsRead) {
    testkit::HistoryWriter w;
    w.fileHeader().packet(intPacket(1)).oldFrame(7, 5).packet(intPacket(2)).oldFrame(8, 6).trailer(2);
    open(w);
    EXPECT_EQ(history.seekFrame(true), 5000);
    EXPECT_EQ(history.frameCounter, 7);
    EXPECT_EQ(history.seekFrame(true), 6000);
    EXPECT_EQ(history.frameCounter, 8);
    EXPECT_EQ(history.seekFrame(false), 6000);
    EXPECT_EQ(history.seekFrame(false), -1);
    EXPECT_EQ(history.frameCounter, 7);
}

TEST_F(HistoryTest, TheReplayBlendsBetweenTheFramesAroundItsTime) {
    open(framesOf(4, 900).trailer(4));
    history.replayStep(0.1);  // starts: the first frame, then the time moves on
    history.replayTime = 1025;
    player.applied.clear();
    history.replayStep(0);
    // Frame 2 (1000 ms) exactly, then frame 3 (1100 ms) blended by a quarter.
    ASSERT_FALSE(player.applied.empty());
    const Recorder::Applied& last = player.applied.back();
    EXPECT_EQ(last.id, 31);
    EXPECT_EQ(last.interpolate, 1);
    EXPECT_FLOAT_EQ(last.t, 0.25f);
    EXPECT_EQ(history.frameCounter, 3);
    EXPECT_DOUBLE_EQ(history.replayTime, 1025);
    history.replaySpeed = 2;
    history.replayStep(0.05);
    EXPECT_DOUBLE_EQ(history.replayTime, 1125);
}

TEST_F(HistoryTest, SingleStepsGoOneFrameEitherWay) {
    open(framesOf(4).trailer(4));
    history.replayStep(0);
    history.replaySpeed = 0;
    history.replayTime = 1150;
    history.stepDirection = 1;
    player.applied.clear();
    history.replayStep(0);
    // The earlier frame exactly; the time is the later frame's and 1.
    EXPECT_EQ(history.replayTime, 1201);
    EXPECT_EQ(history.stepDirection, 0);
    EXPECT_EQ(player.applied.back().interpolate, 0);
    EXPECT_EQ(history.frameCounter, 2);
    history.stepDirection = 1;
    history.replayStep(0);
    EXPECT_EQ(history.replayTime, 1301);
    EXPECT_EQ(history.frameCounter, 3);
    // Back: from just past frame 3 to just before it, then before frame 2.
    history.stepDirection = -1;
    history.replayStep(0);
    EXPECT_EQ(history.replayTime, 1299);
    history.stepDirection = -1;
    history.replayStep(0);
    EXPECT_EQ(history.replayTime, 1199);
    EXPECT_EQ(history.frameCounter, 3);
    history.stepDirection = -1;
    history.replayStep(0);
    EXPECT_EQ(history.replayTime, 1099);
    EXPECT_EQ(history.frameCounter, 2);
    // Without a direction a paused replay stays.
    history.replayStep(0);
    EXPECT_EQ(history.replayTime, 1099);
    // A clock exactly on a frame (a replay stopped on a fixed frame step)
    // steps to the next frame, not onto the one it shows.
    history.replayTime = 1200;
    history.stepDirection = 1;
    history.replayStep(0);
    EXPECT_EQ(history.replayTime, 1301);
    EXPECT_EQ(history.frameCounter, 3);
}

TEST_F(HistoryTest, ANegativeSpeedSearchesBackwardsApplyingWhatItPasses) {
    open(framesOf(5).trailer(5));
    history.replayStep(0);
    history.replayTime = 1450;
    history.replayStep(0);
    ASSERT_EQ(history.frameCounter, 5);
    player.applied.clear();
    history.replaySpeed = -1;
    history.replayTime = 1150;
    history.replayStep(0.1);
    EXPECT_DOUBLE_EQ(history.replayTime, 1050);
    // The packets of frames 5 to 3 were passed going back, newest first.
    const std::vector<int> ids = player.ids();
    ASSERT_GE(ids.size(), 4u);
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 4), (std::vector<int>{52, 51, 42, 41}));
    EXPECT_EQ(history.frameCounter, 3);
}

TEST_F(HistoryTest, DamagedFilesEndTheReplayCleanly) {
    struct Case {
        const char* what;
        testkit::HistoryWriter file;
        const char* warning;
        std::vector<int> applied;  // by the first playFrame
    };
    std::vector<Case> cases;
    {
        testkit::HistoryWriter w;
        w.fileHeader().packet(intPacket(1)).word(-1).word(1000001);
        cases.push_back({"oversized", w, "Animation history by frame has too long size", {1}});
    }
    {
        testkit::HistoryWriter w;
        w.fileHeader().packet(intPacket(1)).word(-1).word(-8);
        cases.push_back({"negative", w, "Animation history by frame has too long size", {1}});
    }
    {
        testkit::HistoryWriter w;
        w.fileHeader().packet(intPacket(1));
        std::vector<uint8_t> cut = intPacket(2);
        w.word(-1).word(static_cast<int32_t>(cut.size()));
        for (int i = 0; i < 5; ++i) w.word(0);
        cases.push_back({"cut inside a packet", w, "Animation history ends inside a record", {1}});
    }
    {
        testkit::HistoryWriter w;
        w.fileHeader().packet(intPacket(1)).word(-1).word(17);
        std::vector<uint8_t> p = intPacket(2);
        for (size_t i = 0; i < p.size(); ++i) w.word(0);
        w.word(16);
        cases.push_back({"lengths differ", w, "Animation history record lengths differ", {1}});
    }
    {
        testkit::HistoryWriter w;
        w.fileHeader().packet(intPacket(1)).packet(intPacket(2));
        cases.push_back({"no trailer", w, "Animation history ends without its trailer", {1, 2}});
    }
    {
        testkit::HistoryWriter w;
        w.fileHeader().word(-99).word(1 << 30);
        cases.push_back(
            {"record past the end", w, "Animation history record runs past the end of the file", {}});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        warnings.clear();
        player.applied.clear();
        open(c.file);
        history.playFrame(0, 0);
        EXPECT_EQ(player.ids(), c.applied);
        EXPECT_EQ(warnings, std::vector<std::string>{c.warning});
        EXPECT_TRUE(history.damaged());
        EXPECT_EQ(history.playback, 0);
        // Nothing more happens once it has ended.
        EXPECT_EQ(history.seekFrame(true), -1);
        history.replayStep(0.1);
        EXPECT_EQ(warnings.size(), 1u);
    }
}

// A recording whose program was ended mid-frame: it replays up to its last
// whole frame (the one whose header was written) and holds there as at a
// trailer, with nothing of the frame cut in two applied, and still turns
// back.
TEST_F(HistoryTest, ARecordingCutShortHoldsAtItsLastWholeFrame) {
    struct Case {
        const char* what;
        testkit::HistoryWriter file;
    };
    std::vector<Case> cases;
    {
        // Frame 3's send-list packet with only its first two words.
        testkit::HistoryWriter w = framesOf(2);
        w.word(-1).word(static_cast<int32_t>(intPacket(31).size()));
        cases.push_back({"inside a packet", w});
    }
    {
        testkit::HistoryWriter w = framesOf(2);
        w.packet(intPacket(31)).word(-16).word(8).word(3);
        cases.push_back({"inside a frame header", w});
    }
    {
        testkit::HistoryWriter w = framesOf(2);
        w.packet(intPacket(31));
        cases.push_back({"between two packets", w});
    }
    {
        testkit::HistoryWriter w = framesOf(2);
        w.word(-1);
        cases.push_back({"inside a record's length", w});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        warnings.clear();
        player.applied.clear();
        open(c.file);
        history.playFrame(0, 0);
        history.playFrame(0, 0);
        EXPECT_EQ(history.frameCounter, 2);
        EXPECT_EQ(player.ids(), (std::vector<int>{11, 12, 21}));
        // Forward reading holds at the cut, again and again.
        history.playFrame(0, 0);
        EXPECT_EQ(history.seekFrame(true), -1);
        EXPECT_EQ(history.frameCounter, 2);
        EXPECT_EQ(player.ids(), (std::vector<int>{11, 12, 21}));
        EXPECT_FALSE(history.damaged());
        EXPECT_EQ(history.playback, 1);
        // Backwards the replay goes on.
        EXPECT_EQ(history.seekFrame(false), 1100);
        EXPECT_EQ(history.seekFrame(false), -1);
        EXPECT_EQ(history.frameCounter, 1);
        EXPECT_TRUE(warnings.empty());
    }
}

TEST_F(HistoryTest, BackwardLengthsThatPointOutsideTheFileEndTheReplay) {
    // A record of an unknown kind, skipped going forward, whose trailing
    // length claims more than lies before it.
    testkit::HistoryWriter w;
    w.fileHeader().packet(intPacket(1)).frame(1, 1000);
    w.word(-99).word(4).word(0).word(4000);
    w.packet(intPacket(2)).frame(2, 1100).trailer(2);
    open(w);
    history.playFrame(0, 0);
    EXPECT_EQ(history.seekFrame(true), 1100);
    EXPECT_EQ(history.seekFrame(false), -1);
    EXPECT_TRUE(history.damaged());
    EXPECT_EQ(warnings, std::vector<std::string>{"Animation history record runs past the start of the file"});
}

}  // namespace
