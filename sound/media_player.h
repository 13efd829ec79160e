// The media player of the music thread: one music file at a time, with the
// states the music thread polls (0 empty, 1 ready or stopped, 2 paused,
// 3 running) and the volume in hundredths of a decibel.
//
// It plays through a `MusicOutput`: the platform's music by default; tests
// install a factory of fakes.
#pragma once

#include <memory>
#include <string>

// What a media player plays through.
class MusicOutput {
public:
    virtual ~MusicOutput() = default;
    // Loads a file in place of the current one; false when it did not render.
    virtual bool open(const std::string& path) = 0;
    virtual void close() = 0;
    virtual bool play() = 0;
    // Whether the loaded file still sounds.
    virtual bool playing() = 0;
    virtual void stop() = 0;
    virtual void setVolume(int hundredthsDb) = 0;
};

// Where new media players get their output: null restores the platform's.
using MusicOutputFactory = std::unique_ptr<MusicOutput> (*)();
void setMusicOutputFactory(MusicOutputFactory factory);
std::unique_ptr<MusicOutput> createMusicOutput();
// The platform's music output (for factories that wrap it).
std::unique_ptr<MusicOutput> platformMusicOutput();

// A linear volume as hundredths of a decibel: -10000 for 0 and below, 0 above
// 1, else 2000 x log10(v) cut towards zero.
int volumeToDb(double v);

class MediaPlayer {
public:
    enum State { kEmpty = 0, kStopped = 1, kPaused = 2, kRunning = 3 };
    enum Error { kNoError = 0, kDidNotRender = 2, kRunFailed = 3 };

    // Without an output every call fails.
    explicit MediaPlayer(std::unique_ptr<MusicOutput> output);
    ~MediaPlayer();
    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    // Each returns 0, or -1 when it failed or the state did not allow it.
    int open(const std::string& path);
    int run();
    int stop();
    int setVolume(double v);
    // A running player whose music has ended becomes stopped; the state.
    int poll();
    // Unloads the file: empty.
    void reset();

    int state() const { return state_; }
    int lastError() const { return lastError_; }

private:
    std::unique_ptr<MusicOutput> output_;
    State state_ = kEmpty;
    int lastError_ = kNoError;
};
