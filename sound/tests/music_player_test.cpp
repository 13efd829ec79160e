// The music player: the folder scan, the shuffled pick and the music thread
// over a recording output on the virtual clock (its 400 ms sleeps cost
// nothing and count exactly).
#include "sound/music_player.h"

#include "platform/clock.h"
#include "sound/tests/fake_music_output.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

class MusicPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setVirtualClock(true);
        fakeMusic().reset();
        setMusicOutputFactory(makeFakeMusicOutput);
        clearMusicList();
        setMusicVolume(1.0);
    }
    void TearDown() override {
        clearMusicList();
        setMusicOutputFactory(nullptr);
        platform::setVirtualClock(false);
    }

    // A folder of `names` (each holding a few bytes).
    void makeFolder(std::initializer_list<const char*> names) {
        for (const char* n : names) dir.write(n, "x");
    }

    testkit::TempDir dir;
};

std::vector<MusicTrack> tracks(int n) {
    std::vector<MusicTrack> list(n);
    for (int i = 0; i < n; ++i) list[i].path = "track" + std::to_string(i);
    return list;
}

// The picks worked out on their own: each track's recency moves a quarter
// of the way to 1 when picked and to 0 otherwise; weights are the distance
// of each squared recency below the largest, over the largest.
std::vector<int> expectedPicks(int n, uint32_t seedWord, int count) {
    SubtractiveRandom generator(seedWord);
    std::vector<double> recency(n, 0.0), weight(n, 0.1);
    std::vector<int> picks;
    for (int k = 0; k < count; ++k) {
        double sum = 0;
        for (double w : weight) sum += w;
        const double target = sum * (generator(0) % 1000000u) / 1e6;
        int pick = 0;
        double below = 0;
        for (int i = 0; i < n; ++i) {
            if (target >= below && target <= below + weight[i]) {
                pick = i;
                break;
            }
            below += weight[i];
        }
        picks.push_back(pick);
        std::vector<double> squared(n);
        for (int i = 0; i < n; ++i) {
            recency[i] = 0.75 * recency[i] + (i == pick ? 0.25 : 0.0);
            squared[i] = recency[i] * recency[i];
        }
        const double most = *std::max_element(squared.begin(), squared.end());
        for (int i = 0; i < n; ++i) weight[i] = (most - squared[i]) / most;
    }
    return picks;
}

}  // namespace

TEST(MusicPick, ThreeTracksAfterTheFirstPick) {
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        auto list = tracks(3);
        SubtractiveRandom generator(seed);
        const int first = pickNextTrack(list, generator);
        ASSERT_GE(first, 0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(list[i].recency.value, i == first ? 0.25 : 0.0);
            EXPECT_DOUBLE_EQ(list[i].lastRecency, i == first ? 0.0625 : 0.0);
            EXPECT_DOUBLE_EQ(list[i].weight, i == first ? 0.0 : 1.0);
        }
        // The next pick is one of the other two.
        EXPECT_NE(pickNextTrack(list, generator), first) << seed;
    }
}

TEST(MusicPick, FollowsTheGenerator) {
    const uint32_t seed = SubtractiveRandom::kDefaultSeed ^ 12345u;
    auto list = tracks(5);
    SubtractiveRandom generator(seed);
    std::vector<int> picks;
    for (int k = 0; k < 200; ++k) {
        const int pick = pickNextTrack(list, generator);
        picks.push_back(pick);
        // The track just picked is out of the next pick while it is the most
        // recent one (a track picked often before may still be more recent).
        const bool mostRecent = std::all_of(list.begin(), list.end(), [&](const MusicTrack& t) {
            return t.lastRecency <= list[pick].lastRecency;
        });
        if (mostRecent) {
            EXPECT_EQ(list[pick].weight, 0.0) << k;
        }
    }
    EXPECT_EQ(picks, expectedPicks(5, seed, 200));
    // Every track comes round.
    for (int t = 0; t < 5; ++t) EXPECT_NE(std::find(picks.begin(), picks.end(), t), picks.end()) << t;
    std::vector<MusicTrack> none;
    EXPECT_EQ(pickNextTrack(none, generator), -1);
}

TEST_F(MusicPlayerTest, ScanAddsAFolderInPatternOrder) {
    makeFolder({"b.mp3", "a.mp3", "c.mid", "z.wav", "notes.txt", "song.MID"});
    dir.write("dir.wav/inner.wav", "x");  // a folder whose name matches is not a track
    ASSERT_EQ(scanMusicFolder(dir.path()), 0);
    // The separator is added to a folder without one, and kept on one that has it.
    EXPECT_EQ(musicFolderPrefix(), dir.path() + "/");
    std::vector<std::string> names;
    for (const MusicTrack& t : musicTrackList()) names.push_back(t.path.substr(musicFolderPrefix().size()));
    EXPECT_EQ(names, (std::vector<std::string>{"z.wav", "c.mid", "song.MID", "a.mp3", "b.mp3"}));
    for (const MusicTrack& t : musicTrackList()) {
        EXPECT_DOUBLE_EQ(t.weight, 0.1);
        EXPECT_DOUBLE_EQ(t.recency.gain, 0.25);
        EXPECT_DOUBLE_EQ(t.recency.decay, 0.75);
    }
    // A second scan without clearing lists everything again.
    ASSERT_EQ(scanMusicFolder(dir.path() + "\\"), 0);
    EXPECT_EQ(musicFolderPrefix(), dir.path() + "/");
    EXPECT_EQ(musicTrackList().size(), 10u);
    clearMusicList();
    EXPECT_TRUE(musicTrackList().empty());
}

TEST_F(MusicPlayerTest, NothingToPlay) {
    ASSERT_EQ(scanMusicFolder(dir.path()), 0);
    EXPECT_EQ(startMusicThread(), -1);
    EXPECT_FALSE(musicThreadRunning());
    EXPECT_EQ(stopMusicPlayer(), 0);  // with no thread: nothing to do
    EXPECT_EQ(clearMusicList(), 0);
}

TEST_F(MusicPlayerTest, ThreadPlaysTheShuffleOfItsSeed) {
    makeFolder({"1.wav", "2.wav", "3.mid", "4.mid", "5.mp3", "6.mp3"});
    // The clock stands still until the thread sleeps: the scan's seed is this reading.
    const uint32_t seedWord = SubtractiveRandom::kDefaultSeed ^ platform::millisecondTimer();
    ASSERT_EQ(scanMusicFolder(dir.path()), 0);
    const auto list = musicTrackList();
    fakeMusic().unplayable.insert(list[2].path);  // picked like the others, and skipped
    ASSERT_EQ(startMusicThread(), 0);
    ASSERT_TRUE(fakeMusic().waitFor([](FakeMusicLog& l) { return l.opened.size() >= 40; }));
    ASSERT_EQ(stopMusicPlayer(), 0);
    EXPECT_FALSE(musicThreadRunning());

    const std::vector<std::string> opened = fakeMusic().read([](FakeMusicLog& l) { return l.opened; });
    const std::vector<int> expected = expectedPicks(6, seedWord, static_cast<int>(opened.size()));
    for (size_t k = 0; k < opened.size(); ++k) ASSERT_EQ(opened[k], list[expected[k]].path) << k;
    // Only the tracks that opened were started, each at the thread's volume.
    const int unplayed = static_cast<int>(std::count(opened.begin(), opened.end(), list[2].path));
    EXPECT_GT(unplayed, 0);
    EXPECT_EQ(fakeMusic().plays, static_cast<int>(opened.size()) - unplayed);
    EXPECT_EQ(fakeMusic().volumes, std::vector<int>(fakeMusic().plays, 0));
}

TEST_F(MusicPlayerTest, VolumeReachesTheTrackAtTheNextPoll) {
    makeFolder({"a.wav", "b.wav"});
    fakeMusic().tracksEnd = false;
    ASSERT_EQ(scanMusicFolder(dir.path()), 0);
    ASSERT_EQ(startMusicThread(), 0);
    const struct {
        double v;
        int db;
    } table[] = {{0.0, -10000}, {2.0, 0}, {0.5, -602}};
    for (const auto& row : table) {
        setMusicVolume(row.v);
        ASSERT_TRUE(fakeMusic().waitFor([&](FakeMusicLog& l) {
            return !l.volumes.empty() && l.volumes.back() == row.db;
        })) << row.v;
    }
    // One track plays on; nothing else was opened.
    EXPECT_EQ(fakeMusic().read([](FakeMusicLog& l) { return l.opened.size(); }), 1u);
}

TEST_F(MusicPlayerTest, StopsWithinOnePollPeriod) {
    makeFolder({"a.wav", "b.wav"});
    fakeMusic().tracksEnd = false;
    // At its fifth look at the playing track the thread is asked to stop;
    // the clock only moves by the thread's sleeps.
    uint32_t askedAt = 0;
    fakeMusic().onPoll = [&](int poll) {
        if (poll == 5) {
            askedAt = platform::millisecondTimer();
            requestMusicStop();
        }
    };
    ASSERT_EQ(scanMusicFolder(dir.path()), 0);
    ASSERT_EQ(startMusicThread(), 0);
    ASSERT_TRUE(fakeMusic().waitFor([](FakeMusicLog& l) { return l.closes > 0 && l.stops > 0; }));
    const uint32_t sleepsAfterAsking = (platform::millisecondTimer() - askedAt) / kMusicPollMilliseconds;
    EXPECT_LE(sleepsAfterAsking, 1u);
    EXPECT_EQ(fakeMusic().read([](FakeMusicLog& l) { return l.polls; }), 5);
    stopMusicPlayer();
}
