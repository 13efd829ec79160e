// The music player: the files of one music folder ("*.wav", "*.mid",
// "*.mp3") played one after another in a random order that keeps away from
// the tracks heard last. A thread of its own polls the playing track every
// 400 ms, starts the next one when it has ended and applies the volume the
// game asks for.
//
// The track list and its generator belong to the music thread while it
// runs: scan the folder before starting the thread, and clear the list only
// through `clearMusicList`, which stops the thread first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/exp_smoother.h"
#include "scheme/subtractive_random.h"

struct MusicTrack {
    std::string path;                  // folder + file name
    engine::ExpSmoother recency{4.0};  // 1 for a pick, 0 for the picks of other tracks
    double weight = 0.1;               // the track's chance to be picked next
    double lastRecency = 0.0;          // the recency after the last pick, squared
};

// How often the music thread looks at the playing track.
constexpr uint32_t kMusicPollMilliseconds = 400;

// Appends the folder's music files to the list (never emptied first) and
// reseeds the player's generator from the millisecond timer. Returns 0.
int scanMusicFolder(const std::string& folder);
// Starts the music thread anew: 0, or -1 when the list is empty.
int startMusicThread();
// Stops the music thread and waits for it. Returns 0.
int stopMusicPlayer();
// Asks the music thread to end after its current poll, without waiting for
// it (any thread may ask; `stopMusicPlayer` then only waits).
void requestMusicStop();
// Stops the music thread and empties the list. Returns 0.
int clearMusicList();
// The volume the music thread applies at its next poll (linear, 1 = full). Returns 0.
int setMusicVolume(double v);

// The folder prefix of the last scan (ends in a separator).
std::string musicFolderPrefix();
// A copy of the track list; while no music thread runs.
std::vector<MusicTrack> musicTrackList();
bool musicThreadRunning();

// The pick of the next track, on the list and generator given: the weights'
// sum times a draw of the generator in millionths falls on one track's
// share (the first when on none); then every track's recency and weight
// move on, the picked one's weight dropping to 0. Returns the picked index
// (-1 for an empty list).
int pickNextTrack(std::vector<MusicTrack>& tracks, SubtractiveRandom& generator);
