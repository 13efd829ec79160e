// The music folder and its files: a folder of music files whose names and
// contents come from the input is scanned into the track list, tracks are
// picked from it, and each listed file is opened, started, polled and
// stopped through the platform's music as the music thread does. No name
// or content stops the scan, and a file that is no music only fails to open.
//
// Input: a byte choosing the extension (".wav", ".mid", ".mp3"), a byte
// with the number of extra names (0 to 3), the names (each ended by a
// newline, at most 64 bytes), then the files' contents.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "scheme/subtractive_random.h"
#include "sound/media_player.h"
#include "sound/music_player.h"
#include "testkit/temp_dir.h"

namespace {

const char* const kExtensions[] = {".wav", ".mid", ".mp3"};
constexpr size_t kLongestName = 64;
constexpr size_t kTracksOpened = 3;

// A name the folder can hold: no separators and no nulls.
bool usableName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == 0) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 18)) return 0;
    static testkit::TempDir dir;
    static const bool offline = (platform::audioUseOfflineOutput(true), true);
    (void)offline;
    const std::string extension = kExtensions[data[0] % 3];
    const size_t names = data[1] % 4;
    size_t at = 2;
    std::vector<std::string> files{"track" + extension};
    for (size_t n = 0; n < names && at < size; ++n) {
        std::string name;
        while (at < size && data[at] != '\n' && name.size() < kLongestName)
            name.push_back(static_cast<char>(data[at++]));
        if (at < size) ++at;
        if (usableName(name)) files.push_back(name + extension);
    }

    const std::filesystem::path folder = std::filesystem::path(dir.path()) / "music";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
    for (const std::string& f : files) dir.write("music/" + f, data + at, size - at);

    clearMusicList();
    scanMusicFolder(folder.string());
    std::vector<MusicTrack> tracks = musicTrackList();
    if (tracks.size() > files.size()) __builtin_trap();
    SubtractiveRandom generator;
    for (int i = 0; i < 4; ++i) {
        const int picked = pickNextTrack(tracks, generator);
        if (picked < 0 || static_cast<size_t>(picked) >= tracks.size()) __builtin_trap();
    }
    for (size_t i = 0; i < tracks.size() && i < kTracksOpened; ++i) {
        MediaPlayer player(platformMusicOutput());
        if (player.open(tracks[i].path) == 0) {
            player.run();
            player.poll();
            player.setVolume(0.5);
            player.stop();
        }
    }
    clearMusicList();
    return 0;
}
