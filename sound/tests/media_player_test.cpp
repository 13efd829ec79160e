// The media player's states over a recording output, and the volume scale.
#include "sound/media_player.h"

#include "sound/tests/fake_music_output.h"

#include <gtest/gtest.h>

// Checks the volume scale, then drives MediaPlayer call by call over a fake output whose calls
// land in one log shared by the whole process. Each test that uses the fake resets that log first
// and then sets how tracks behave. A successful open takes the player from empty to stopped, from
// where it can run, and a refused call returns -1.
TEST(VolumeToDb, LinearVolumesInHundredthsOfADecibel) {
    const struct {
        double v;
        int db;
    } cases[] = {{0.0, -10000}, {-1.0, -10000}, {2.0, 0}, {1.0, 0}, {0.5, -602}};
    for (const auto& c : cases) EXPECT_EQ(volumeToDb(c.v), c.db) << c.v;
    // Cut towards zero, not rounded: 2000 x log10(0.9) = -91.5.
    EXPECT_EQ(volumeToDb(0.9), -91);
}

TEST(MediaPlayer, StatesFromOpenToEnd) {
    fakeMusic().reset();
    // Set after reset(), which puts it back to true; with true, the first poll of the running
    // track would already end it.
    fakeMusic().tracksEnd = false;
    MediaPlayer player(makeFakeMusicOutput());
    EXPECT_EQ(player.state(), MediaPlayer::kEmpty);
    // An empty player refuses and changes nothing.
    EXPECT_EQ(player.run(), -1);
    EXPECT_EQ(player.stop(), -1);
    EXPECT_EQ(player.setVolume(0.5), -1);
    EXPECT_EQ(player.poll(), MediaPlayer::kEmpty);
    EXPECT_TRUE(fakeMusic().volumes.empty());

    ASSERT_EQ(player.open("a.mid"), 0);
    EXPECT_EQ(player.state(), MediaPlayer::kStopped);
    EXPECT_EQ(player.stop(), -1);  // not running
    ASSERT_EQ(player.run(), 0);
    EXPECT_EQ(player.setVolume(0.5), 0);
    EXPECT_EQ(fakeMusic().volumes, std::vector<int>{-602});
    EXPECT_EQ(player.poll(), MediaPlayer::kRunning);
    fakeMusic().tracksEnd = true;  // the track reaches its end
    EXPECT_EQ(player.poll(), MediaPlayer::kStopped);
    // One stop in all, after two refused stop() calls and one track end seen by poll().
    EXPECT_EQ(fakeMusic().stops, 1);
    EXPECT_EQ(player.run(), 0);  // plays again from a stop
    EXPECT_EQ(player.stop(), 0);
    EXPECT_EQ(player.state(), MediaPlayer::kStopped);
}

TEST(MediaPlayer, FileThatDoesNotRender) {
    fakeMusic().reset();
    fakeMusic().unplayable.insert("broken.mp3");
    MediaPlayer player(makeFakeMusicOutput());
    ASSERT_EQ(player.open("good.wav"), 0);
    EXPECT_EQ(player.open("broken.mp3"), -1);
    EXPECT_EQ(player.lastError(), MediaPlayer::kDidNotRender);
    // The failed open also gives up good.wav, so run() has no earlier track to fall back on.
    EXPECT_EQ(player.state(), MediaPlayer::kEmpty);
    EXPECT_EQ(player.run(), -1);
}

TEST(MediaPlayer, WithoutOutputNothingWorks) {
    MediaPlayer player(nullptr);
    EXPECT_EQ(player.open("a.wav"), -1);
    EXPECT_EQ(player.run(), -1);
    EXPECT_EQ(player.poll(), MediaPlayer::kEmpty);
}
