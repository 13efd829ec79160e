// Driver profiles: one compound file ".\<name>.pl1" per driver in the game
// folder, holding the driver's logo and photo ("settings"), the format word
// ("ver" = 4), the key bindings of every input device the driver used
// ("$dev_000", "$dev_001", ... numbered without gaps, each the device's
// 256-byte name and its 376-byte bindings record) and the saved games (one
// storage each in "listofgames").
//
// Every operation opens the file, works on its tree in memory and, when it
// changed something, writes the file whole (temporary file and rename), so
// nothing stays open between operations and a failed write leaves the old
// file as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/storage.h"

constexpr const char* kProfileExtension = ".pl1";
constexpr const char* kSettingsStream = "settings";
constexpr const char* kVersionStream = "ver";
constexpr const char* kGamesStorage = "listofgames";
constexpr int32_t kProfileFormat = 4;
constexpr size_t kDeviceNameSize = 256;
// The longest driver name the driver page takes.
constexpr size_t kDriverNameMax = 32;

// Logo 0..7 and photo 0..50 index the driver page's pictures; anything else
// read from a file or the settings falls back to these.
constexpr int kLogoCount = 8;
constexpr int kPhotoCount = 51;
constexpr int kDefaultLogo = 5;
constexpr int kDefaultPhoto = 0;

// ".\" + name + ".pl1".
std::string profilePath(const std::string& driverName);

// Whether a typed name may name a profile: not empty, at most 32
// characters, none of \ / : * ? " < > | or a control character, and not
// "." or "..": the profile stays in the game folder.
bool validDriverName(const std::string& name);

// The text without blanks (spaces and tabs) at either end.
std::string stripBlanks(const std::string& text);

// The first driver of a fresh game folder: the default name and a number
// of its own (10000-99999, drawn anew each time), cut to a valid name, so
// that two fresh installs do not meet under the same name in a network
// session, which lists each name once.
std::string freshDriverName(const std::string& base);

// The driver whose profile the game uses (the driver page sets it).
std::string& currentDriverName();

// Opening modes of `openDriverFile`.
constexpr int kProfileCreate = 0;
constexpr int kProfileRead = 1;
constexpr int kProfileReadWrite = 2;

// Mode 0: a new, empty tree that replaces the file when committed. Modes 1
// and 2: the file's tree under an exclusive lock held until it is released,
// or null when it cannot be read (missing, not a compound file, damaged,
// locked by another, too large: said in "warn.log" once a run). Nothing is
// written before `commit`.
std::unique_ptr<platform::CompoundFile> openDriverFile(const std::string& driverName, int mode);

// ---- "settings"

struct DriverLook {
    int logo = kDefaultLogo;
    int photo = kDefaultPhoto;
};
// A logo or photo outside its range becomes the default.
DriverLook checkedLook(DriverLook look);
std::vector<uint8_t> writeSettingsStream(const DriverLook& look);
// Up to 8 bytes: the logo, and the photo when more than 4 bytes are there;
// what the stream lacks keeps the value of `look`. Checked.
void readSettingsStream(std::span<const uint8_t> bytes, DriverLook& look);

// A new profile's tree: "settings", "ver" = 4 and an empty "listofgames".
void fillNewProfile(platform::Storage& root, const DriverLook& look);
// The format word of "ver", or nullopt when the stream is missing or short.
std::optional<int32_t> profileFormat(const platform::Storage& root);

// ---- device streams

// "$dev_%03d".
std::string deviceStreamName(int number);
// The number of the stream that starts with the device's name (exact
// comparison), looking at 0, 1, ... until a number is missing; -1 when none.
int openDeviceStream(const platform::Storage& root, const char* deviceName);
// The bindings record after the name; nullopt without such a stream.
std::optional<std::vector<uint8_t>> readDeviceRecord(const platform::Storage& root, const char* deviceName);
// Rewrites the device's stream with the name and the record; without one it
// takes the first missing number when `create` is set (else false).
bool writeDeviceRecord(platform::Storage& root, const char* deviceName, std::span<const uint8_t> record,
                       bool create);

// ---- saved games

// The saved games of a profile in the order the storage gives them; empty
// without "listofgames".
std::vector<std::string> savedGameNames(const platform::Storage& root);
// The profiles of the game folder: every "*.pl1" file that is not a folder,
// without the extension (only the extension is cut, so "a.b.pl1" is "a.b").
std::vector<std::string> listProfiles();
