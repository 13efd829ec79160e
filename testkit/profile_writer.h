// Writer of driver profiles (".pl1" compound files) with their device
// streams and saved games, of preview records and of recording stubs, for
// fixtures and fuzz seeds. Written apart from the game's own writers, so
// tests compare the game against it; every stream can be given as raw bytes
// to make damaged profiles.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testkit::profile {

// A preview record: the 100-byte header, then `pixels` as given (which may
// be shorter or longer than w by h for damaged records).
std::vector<uint8_t> previewRecord(int w, int h, int day, int month, int year, int hour, int minute,
                                   const std::vector<uint8_t>& pixels);
// w by h pixels counting up from `first`.
std::vector<uint8_t> countingPixels(int w, int h, int first = 0);

std::vector<uint8_t> envStream(double hour, double weatherPhase, double weatherValue);
// The count, then the values (the count need not match).
std::vector<uint8_t> statStream(int32_t count, const std::vector<int32_t>& values);
// A device stream: the name in a 256-byte field, then the record.
std::vector<uint8_t> deviceStream(const std::string& name, const std::vector<uint8_t>& record);
// 94 little-endian words: 47 primary codes, then 47 secondary codes.
std::vector<uint8_t> bindingsRecord(const std::vector<int32_t>& primary,
                                    const std::vector<int32_t>& secondary);

struct Stream {
    std::string name;
    std::vector<uint8_t> bytes;
};

struct SavedGame {
    std::string name;
    std::vector<Stream> streams;  // as given: "XAI", "env", "stat", "anm", "cont"
};

// A sound saved game: "XAI" (the given bytes), "env", "stat" with five
// values, "anm" of an empty registry and "cont".
SavedGame soundGame(const std::string& name, double hour, double weatherValue,
                    const std::vector<uint8_t>& xai = {1, 2, 3, 4});
// The "anm" stream of a registry without classes.
std::vector<uint8_t> emptyAnmStream();

struct Profile {
    std::optional<std::vector<uint8_t>> settings;  // none: no stream
    std::optional<int32_t> version = 4;            // none: no "ver"
    std::vector<Stream> devices;                   // written as "$dev_000", "$dev_001", ...
    bool hasGames = true;                          // the storage "listofgames"
    std::vector<SavedGame> games;
};
std::vector<uint8_t> settingsStream(int32_t logo, int32_t photo);

// The profile's compound-file bytes, and the file ".\<name>.pl1" in the
// current folder.
std::vector<uint8_t> profileBytes(const Profile& profile);
void writeProfile(const std::string& driverName, const Profile& profile);

// A recording "<name>.tr" (a few bytes: the recording itself is not read
// by the pages) and, with a preview, "<name>.mvp" holding "cont".
void writeRecordingStub(const std::string& name, const std::optional<std::vector<uint8_t>>& preview);

}  // namespace testkit::profile
