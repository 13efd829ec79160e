// The music folder, its track list and the music thread.
#include "sound/music_player.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "platform/clock.h"
#include "platform/fs.h"
#include "sound/media_player.h"
#include "sound/worker_thread.h"

namespace {

// Scans a folder into a track list and plays it on a thread that picks another track whenever the
// player is empty or stopped. Picks are random but weighted against tracks played recently. The
// list is filled before the thread starts, since an empty list starts none; the thread then uses
// it without a lock, and only the requested volume is guarded.
constexpr uint32_t kMusicSeedWord = SubtractiveRandom::kDefaultSeed;
const char* const kMusicPatterns[] = {"*.wav", "*.mid", "*.mp3"};

class MusicThread;

struct MusicState {
    std::vector<MusicTrack> tracks;
    std::string prefix;
    SubtractiveRandom generator;
    std::mutex volumeLock;  // guards the requested volume
    double requestedVolume = 1.0;
    // Declared last so it is destroyed first: its destructor joins the thread while the tracks and
    // the lock it uses still exist.
    std::unique_ptr<MusicThread> thread;
};

MusicState& music() {
    static MusicState state;
    return state;
}

class MusicThread : public WorkerThread {
public:
    // Joins here, before player_ is destroyed, because run() uses it until it returns.
    ~MusicThread() override { stopAndJoin(); }

protected:
    int run() override;

private:
    void nextTrack();

    std::unique_ptr<MediaPlayer> player_;
    double volume_ = 1.0;
};

int MusicThread::run() {
    MusicState& s = music();
    if (s.tracks.empty()) return -1;
    std::unique_ptr<MusicOutput> output = createMusicOutput();
    if (!output) return -5;
    player_ = std::make_unique<MediaPlayer>(std::move(output));
    while (!stopRequested()) {
        const int state = player_->poll();
        if (state == MediaPlayer::kEmpty || state == MediaPlayer::kStopped) nextTrack();
        platform::sleepMilliseconds(kMusicPollMilliseconds);
        double wanted;
        {
            // Only the copy is made under the lock, so setMusicVolume never waits for the player.
            std::lock_guard<std::mutex> lock(s.volumeLock);
            wanted = s.requestedVolume;
        }
        if (wanted != volume_) {
            // Remembered even if the player is empty and refuses it, as nextTrack applies volume_
            // to the next track.
            volume_ = wanted;
            player_->setVolume(volume_);
        }
    }
    player_->stop();
    player_.reset();
    return 0;
}

void MusicThread::nextTrack() {
    MusicState& s = music();
    const int picked = pickNextTrack(s.tracks, s.generator);
    if (picked < 0) return;
    // A track that does not open leaves the player empty: the next poll picks again.
    player_->open(s.tracks[picked].path);
    player_->run();
    player_->setVolume(volume_);
}

// The folder as a full path ending in one separator.
std::string folderPrefix(const std::string& folder) {
    std::string full = platform::absolutePath(folder);
    if (full.empty() || (full.back() != '/' && full.back() != '\\')) full += '/';
    return full;
}

}  // namespace

int pickNextTrack(std::vector<MusicTrack>& tracks, SubtractiveRandom& generator) {
    if (tracks.empty()) return -1;
    double sum = 0;
    for (const MusicTrack& t : tracks) sum += t.weight;
    // With weights 0.5, 0 and 1 the sum is 1.5, and a draw of 500000 gives target 0.75. The
    // running ranges are 0 to 0.5, 0.5 to 0.5 and 0.5 to 1.5, so index 2 is picked.
    const double target = sum * generator(1000000) * 0.000001;
    int picked = 0;
    double running = 0;
    for (size_t i = 0; i < tracks.size(); ++i) {
        if (running <= target && target <= running + tracks[i].weight) {
            picked = static_cast<int>(i);
            break;
        }
        running += tracks[i].weight;
    }
    double most = 0;
    for (size_t i = 0; i < tracks.size(); ++i) {
        const double r = tracks[i].recency.add(static_cast<int>(i) == picked ? 1.0 : 0.0);
        tracks[i].lastRecency = r * r;
        most = std::max(most, tracks[i].lastRecency);
    }
    // The highest squared recency gets weight 0 and lower ones come nearer 1: 0.04 and 0.16 give
    // 0.75 and 0. A lone track at weight 0 is still picked, because target 0 lies in its inclusive
    // range.
    for (MusicTrack& t : tracks) t.weight = (most - t.lastRecency) / most;
    return picked;
}

int scanMusicFolder(const std::string& folder) {
    MusicState& s = music();
    // Mixing in the timer varies the track order between runs.
    s.generator.initialize(kMusicSeedWord ^ platform::millisecondTimer());
    s.prefix = folderPrefix(folder);
    for (const char* pattern : kMusicPatterns) {
        for (const platform::FoundFile& f : platform::findFiles(s.prefix + pattern)) {
            if (f.attributes & platform::kAttributeDirectory) continue;
            MusicTrack t;
            t.path = s.prefix + f.name;
            // Appends to the list, so tracks from an earlier scan stay until clearMusicList.
            s.tracks.push_back(std::move(t));
        }
    }
    return 0;
}

int startMusicThread() {
    MusicState& s = music();
    // Joins any earlier thread before a new one uses the same state.
    s.thread.reset();
    if (s.tracks.empty()) return -1;
    // Published before it starts, so that the thread finds itself there.
    s.thread = std::make_unique<MusicThread>();
    if (!s.thread->start()) {
        s.thread.reset();
        return -1;
    }
    return 0;
}

int stopMusicPlayer() {
    music().thread.reset();
    return 0;
}

void requestMusicStop() {
    MusicState& s = music();
    if (s.thread) s.thread->requestStop();
}

int clearMusicList() {
    // The thread reads the list without a lock, so it must have ended before the list is cleared.
    stopMusicPlayer();
    music().tracks.clear();
    return 0;
}

int setMusicVolume(double v) {
    MusicState& s = music();
    std::lock_guard<std::mutex> lock(s.volumeLock);
    s.requestedVolume = v;
    return 0;
}

std::string musicFolderPrefix() {
    return music().prefix;
}

std::vector<MusicTrack> musicTrackList() {
    return music().tracks;
}

bool musicThreadRunning() {
    const MusicState& s = music();
    // A thread that ended by itself keeps its object until the next reset, so the pointer alone is
    // not enough.
    return s.thread && !s.thread->finished();
}
