// A recording music output for the media player and music thread tests:
// what was opened, started and stopped and every volume, with files that
// do not render and tracks that end at once or play on.
#pragma once

#include "sound/media_player.h"
#include "testkit/wait_for.h"

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

struct FakeMusicLog {
    std::mutex lock;
    std::vector<std::string> opened;  // every open asked for, rendered or not
    std::vector<int> volumes;
    std::set<std::string> unplayable;
    bool tracksEnd = true;  // a started track has ended by the next poll
    int polls = 0;          // looks at a running track
    int plays = 0, stops = 0, closes = 0;
    // Called (without the lock) at every look at a running track.
    std::function<void(int poll)> onPoll;

    void reset() {
        std::lock_guard<std::mutex> g(lock);
        opened.clear();
        volumes.clear();
        unplayable.clear();
        tracksEnd = true;
        polls = plays = stops = closes = 0;
        onPoll = nullptr;
    }
    template <typename F>
    auto read(F f) {
        std::lock_guard<std::mutex> g(lock);
        return f(*this);
    }
    // Waits (a bounded while) until the condition holds.
    template <typename F>
    bool waitFor(F condition) {
        return testkit::waitFor([&] { return read(condition); });
    }
};

inline FakeMusicLog& fakeMusic() {
    static FakeMusicLog log;
    return log;
}

class FakeMusicOutput : public MusicOutput {
public:
    bool open(const std::string& path) override {
        std::lock_guard<std::mutex> g(log().lock);
        log().opened.push_back(path);
        return !log().unplayable.count(path);
    }
    void close() override {
        std::lock_guard<std::mutex> g(log().lock);
        ++log().closes;
    }
    bool play() override {
        std::lock_guard<std::mutex> g(log().lock);
        ++log().plays;
        return true;
    }
    bool playing() override {
        std::function<void(int)> hook;
        int poll;
        bool ends;
        {
            std::lock_guard<std::mutex> g(log().lock);
            poll = ++log().polls;
            hook = log().onPoll;
            ends = log().tracksEnd;
        }
        if (hook) hook(poll);
        return !ends;
    }
    void stop() override {
        std::lock_guard<std::mutex> g(log().lock);
        ++log().stops;
    }
    void setVolume(int hundredthsDb) override {
        std::lock_guard<std::mutex> g(log().lock);
        log().volumes.push_back(hundredthsDb);
    }

private:
    static FakeMusicLog& log() { return fakeMusic(); }
};

inline std::unique_ptr<MusicOutput> makeFakeMusicOutput() {
    return std::make_unique<FakeMusicOutput>();
}
