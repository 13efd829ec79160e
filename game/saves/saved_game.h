// Saved games: one storage per game in the current driver's profile
// ("listofgames"), holding the simulation's stream "XAI" and the game's own
// "env" (time and weather), "stat" (player-side values), "anm" (the world
// objects) and "cont" (the preview picture).
//
// Saving writes the profile whole through a temporary file, so a save that
// fails (a full disk, a profile another program holds) leaves the old file
// as it was: the caller gets false and a warning, and the game goes on.
// Loading checks every stream of a saved game before anything of the
// running game changes (`checkSavedGame`).
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <span>
#include <string>
#include <vector>

class AnmRegistry;
class Palette;
struct PreviewSource;
namespace platform {
class Storage;
}

constexpr const char* kSimulationStream = "XAI";
constexpr const char* kEnvStream = "env";
constexpr const char* kStatStream = "stat";
constexpr const char* kAnmStream = "anm";

// The count the writer puts into "stat" and the most values the reader takes.
constexpr int kStatWritten = 5;
constexpr int kStatReadMax = 10;
constexpr size_t kEnvStreamSize = 24;
// Message 103: the default and quick-save name; without a message table
// the fallback.
constexpr int kQuickSaveMessage = 103;
constexpr const char* kFallbackSaveName = "Quick save";
std::string defaultSaveName();

// Time and weather of a saved game.
struct SavedEnvironment {
    double hour = 10.0;         // the weather clock's hour of day
    double weatherPhase = 0;    // the weather clock's angle in turns
    double weatherValue = 0.5;  // the weather object's weather value
};

std::vector<uint8_t> writeEnvStream(const SavedEnvironment& env);
// False for fewer than 24 bytes or a value that is not a finite number.
bool readEnvStream(std::span<const uint8_t> bytes, SavedEnvironment& env);

// "stat": the count, then the values.
std::vector<uint8_t> writeStatStream(const std::array<int, kStatWritten>& values);
// Takes the count n, then min(n, 10, what the stream holds) values; values
// 1 to 5 go into `values`, those the stream does not hold keep theirs. A
// negative count reads none.
void readStatStream(std::span<const uint8_t> bytes, std::array<int, kStatWritten>& values);

// A save name as an element name: "/", "\", ":", "!" and control characters
// become "_" and the name is cut to 31 characters.
std::string savedGameElementName(const std::string& name);

// What a save takes from the running game and a load gives back; the game
// installs it (tests install fakes). A null entry writes or reads the
// defaults.
struct SavedGameLink {
    // The world objects' current places into their records.
    void (*storeObjectPositions)() = nullptr;
    // The simulation's stream "XAI" (null: `saveAiState`).
    bool (*saveSimulation)(platform::Storage& game) = nullptr;
    SavedEnvironment (*environment)() = nullptr;
    // The five "stat" values: transmission flag, headlight mode, wipers,
    // the event dispatcher's two values.
    std::array<int, kStatWritten> (*playerValues)() = nullptr;
    AnmRegistry* (*registry)() = nullptr;
    // The picture to sample: flag 1 the paused game's still picture, 0 the
    // screen. False when there is none (the record keeps only its header).
    bool (*previewSource)(int flag, PreviewSource& source) = nullptr;
    const Palette* (*palette)() = nullptr;
    // The local time of the save (null: the clock).
    std::tm (*localTime)() = nullptr;
    // Extra check of the simulation's stream (null: it must be present).
    bool (*checkSimulation)(std::span<const uint8_t> bytes) = nullptr;
};
void installSavedGameLink(const SavedGameLink& link);
SavedGameLink& savedGameLink();

// Writes "env", "stat", "anm" and "cont" into a game's storage; false when
// a stream could not be written.
bool writeSavedGame(platform::Storage& game, int pictureFlag);

// What a load takes from a saved game.
struct LoadedGame {
    SavedEnvironment env;
    std::array<int, kStatWritten> stat{0, 0, 1, -1, 0};
};

// Checks every stream a load reads: "XAI" present (and accepted by the
// link's check), "env" whole, "anm" sound. Empty when the game is sound,
// else the name of the first stream at fault.
std::string checkSavedGame(const platform::Storage& game);
// Reads "env", "stat" and "anm" (into the registry). A missing or damaged
// "env" or a missing "anm" is fatal ("can not open env settings for saved
// game", "can not open anm param for saved game"); callers check first. An
// "anm" the registry refuses (a class this world lacks) leaves it as it was.
void readSavedGame(const platform::Storage& game, AnmRegistry& registry, LoadedGame& loaded);

// Saves the running game under the name into the current driver's profile,
// replacing a game of that name. False, with a warning naming the game,
// when the profile cannot be read or written.
bool saveGame(const std::string& name, int pictureFlag);
// Removes the saved game of that name; false with a warning when the
// profile cannot be read or written.
bool deleteSavedGame(const std::string& name);
// A single game saves under message 103 without the still picture; a
// network game does nothing. Whether a save was written.
bool quickSave();
// VVK_QSAVE: a single game that is not a replay saves under message 103.
bool quickSaveUnlessReplaying();

// The current driver's saved games (empty without a readable profile).
std::vector<std::string> currentSavedGames();
// Checks the current driver's saved game of that name, as a load does
// before it touches the running game: true when it is sound, else false
// with the warning "saved game <name> refused: stream <stream>", or
// "Unable open file for player." with the path when the profile itself
// does not open (missing, locked or damaged).
bool checkCurrentSavedGame(const std::string& name);

// The preview of a recording, ".\<name>.mvp" with the stream "cont",
// sampled from the screen (picture flag 0) when the recording starts. A
// file that cannot be written is a warning ("can not open context for
// saving game"): the recording goes on without a preview. False then.
bool openSaveContext(const std::string& recordingName);
