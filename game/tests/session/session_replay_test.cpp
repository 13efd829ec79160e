// The frame count a replay reads from its recording's trailer, on
// recordings made with the history writer, sound and damaged.
#include "game/session/session_replay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "testkit/history_writer.h"
#include "testkit/temp_dir.h"

namespace {

TEST(SessionReplayTest, TheFrameCountComesFromAnIntactTrailerOnly) {
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    struct Case {
        const char* what;
        testkit::HistoryWriter file;
        int frames;
    };
    // A packet as the last record leaves no trailer at the end of the file, though the records
    // before it are sound.
    const std::vector<uint8_t> packet = {8, 0, 0, 0, 0, 0, 0, 0};
    // Zero is a real count, so a missing or damaged trailer has to answer -1 to be told apart from
    // an empty recording. In the wrong length case the words around the 7 are 4 and 5, which do
    // not match, and the 7 is not believed.
    Case cases[] = {
        {"three frames",
         testkit::HistoryWriter().fileHeader().frame(1, 0).frame(2, 100).frame(3, 200).trailer(3), 3},
        {"no frames", testkit::HistoryWriter().fileHeader().trailer(0), 0},
        {"cut before its trailer", testkit::HistoryWriter().fileHeader().frame(1, 0), -1},
        {"a trailer's length wrong", testkit::HistoryWriter().fileHeader().word(-256).word(4).word(7).word(5),
         -1},
        {"a negative count", testkit::HistoryWriter().fileHeader().trailer(-2), -1},
        {"shorter than a trailer", testkit::HistoryWriter().word(4).word(4), -1},
        {"a packet last", testkit::HistoryWriter().fileHeader().frame(1, 0).packet(packet), -1},
    };
    for (Case& c : cases) {
        ASSERT_TRUE(c.file.write("r.tr"));
        std::FILE* f = std::fopen("r.tr", "rb");
        ASSERT_NE(f, nullptr);
        // Starting at 4, neither the beginning nor the end, shows up a reader that rewinds or
        // stays at the trailer.
        ASSERT_EQ(std::fseek(f, 4, SEEK_SET), 0);
        EXPECT_EQ(recordingFrameCount(f), c.frames) << c.what;
        EXPECT_EQ(std::ftell(f), 4) << c.what;  // the reader's place is kept
        std::fclose(f);
    }
    // Without a file the answer is the same -1.
    EXPECT_EQ(recordingFrameCount(nullptr), -1);
}

}  // namespace
