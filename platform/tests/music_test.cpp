// Music on SDL's dummy sound driver: a short wave file and a one-note MIDI
// file open, play and report their end; what cannot play does not open.
#include "platform/music.h"

#include "platform/audio.h"
#include "testkit/midi_writer.h"
#include "testkit/temp_dir.h"
#include "testkit/wait_for.h"
#include "testkit/wave_writer.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Nothing here stops the music, so true means that it reached its end by itself while the test
// waited.
bool ends(const Music& m) {
    return testkit::waitFor([&] { return !m.playing(); });
}

}  // namespace

// The volume is 128 * 10^(v / 2000), rounded: -602 halves it to 64, and -2000 gives 12.8, so 13.
// Values above 0 are held at 128, and very low ones round to 0.
TEST(Music, VolumeFromHundredthsOfADecibel) {
    EXPECT_EQ(musicVolumeOf(0), 128);
    EXPECT_EQ(musicVolumeOf(500), 128);
    EXPECT_EQ(musicVolumeOf(-602), 64);
    EXPECT_EQ(musicVolumeOf(-2000), 13);
    EXPECT_EQ(musicVolumeOf(-10000), 0);
    EXPECT_EQ(musicVolumeOf(-20000), 0);
}

TEST(Music, WaveAndMidiPlayToTheirEnd) {
    testkit::TempDir dir;
    const testkit::WaveSpec spec{22050, 16, 1, 1};
    // 2205 samples at 22050 Hz last a tenth of a second, which keeps the wait for the end short.
    const auto wave = testkit::waveFile(spec, testkit::sinePcm(spec, 441, 0.3, 2205));
    const auto midi = testkit::oneNoteMidi({60, 100, 0, 20});
    const std::string files[] = {dir.write("short.wav", wave.data(), wave.size()),
                                 dir.write("note.mid", midi.data(), midi.size())};
    for (const std::string& path : files) {
        // The music lives for one pass of the loop only, so both have been destroyed by the time
        // the device is checked after it.
        auto music = Music::open(path);
        ASSERT_TRUE(music) << path;
        EXPECT_TRUE(audioDeviceOpen());
        EXPECT_FALSE(music->playing());
        Music::setVolume(-602);
        ASSERT_TRUE(music->play()) << path;
        EXPECT_TRUE(music->playing()) << path;
        EXPECT_TRUE(ends(*music)) << path;
    }
    EXPECT_FALSE(audioDeviceOpen());  // every music let go of the device
}

TEST(Music, StartingOneEndsTheOther) {
    testkit::TempDir dir;
    const testkit::WaveSpec spec{22050, 16, 1, 1};
    // Ten seconds of sound, so that neither music can end by itself during the checks: when the
    // first stops playing, it is because the second started.
    const auto wave = testkit::waveFile(spec, testkit::sinePcm(spec, 441, 0.3, 22050 * 10));
    const std::string path = dir.write("long.wav", wave.data(), wave.size());
    auto first = Music::open(path);
    auto second = Music::open(path);
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->play());
    ASSERT_TRUE(second->play());
    EXPECT_FALSE(first->playing());
    EXPECT_TRUE(second->playing());
    first->stop();  // not the one that plays: nothing happens
    EXPECT_TRUE(second->playing());
    second->stop();
    EXPECT_FALSE(second->playing());
}

TEST(Music, WhatCannotPlayDoesNotOpen) {
    testkit::TempDir dir;
    EXPECT_FALSE(Music::open(dir.file("missing.mid")));
    const std::string text = dir.write("notes.mp3", "these are not sounds");
    EXPECT_FALSE(Music::open(text));
    // An open that fails must not leave the device open behind it.
    EXPECT_FALSE(audioDeviceOpen());
    // Without a device (offline output) nothing plays either.
    const testkit::WaveSpec spec{22050, 16, 1, 1};
    const auto wave = testkit::waveFile(spec, testkit::sinePcm(spec, 441, 0.3, 100));
    // A well-formed wave file, so only the offline output can be the reason it doesn't open.
    const std::string path = dir.write("short.wav", wave.data(), wave.size());
    audioUseOfflineOutput(true);
    EXPECT_FALSE(Music::open(path));
    // The switch is shared by the whole program, so it is set back for the tests that follow. The
    // check above is an EXPECT, which lets the test reach this line even when it fails.
    audioUseOfflineOutput(false);
}
