// The simulation's part of a saved game: the stream "XAI" in the saved
// game's storage, one tree of chunks under "TOTL":
//   "GLBL"  the format word, the road files' fingerprint, the clock at the
//           save and the game-wide times, counters and the world generator
//   "PLRS"  one "PLYR" per player (player_chunks.h)
//   "TWNS"  one "TOWN" per town with a "TNDE" per node holding an offer
//   "PRSS"  one "PRNT" per present, with its offer and vehicle
//   "RDDD"  one "ROAD" per road with its flag word
//   "AMBS"  one "AMBU" per ambush: armed, on, and the player posted there
//   "OBSS"  one "OBST" per obstacle: whether it blocks its road
// Readers skip chunks they do not know.
//
// Loading reads the whole stream into images first (`parseSavedState`),
// checking every count, id and place; only a stream that passed is put into
// the world. Clock values move with the clock: each keeps its distance to
// the clock from the save, and "never" stays never.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/world/player_chunks.h"
#include "ai/world/present_record.h"

namespace platform {
class Storage;
}

constexpr uint32_t kSavedStateFormat = 0x82345636u;
constexpr const char* kSavedStateStream = "XAI";
constexpr const char* kIncompatibleSave =
    "This game was saved by an older, incompatible version of the program";

// The game-wide values of "GLBL".
struct SavedGlobals {
    uint32_t format = 0;
    uint32_t fingerprint = 0;
    double savedClock = 0.0;
    double previousCycle = 0.0;
    double currentCycle = 0.0;
    double liveTownLoadTime = 0.0;
    double raceAnnouncementTime = 0.0;
    double sinceGameStart = 0.0;
    double gameStart = 0.0;
    double raceEndTime = 0.0;
    std::array<uint32_t, 55> randomWords{};
    std::vector<uint32_t> modelCounters;
    uint32_t uniqueNameCounter = 0;
    double baseSpeed = 0.0;
    uint32_t finishers = 0;
    uint8_t raceAssembled = 0;
    uint32_t raceState = 0;
    std::vector<uint32_t> logoSlots;
    double announcementDelay = 0.0;
    double winThreshold = 0.0;
    // Absent in the shorter form an older save has.
    std::optional<uint32_t> wantedCompetitors;
    std::optional<uint32_t> placedAhead;
};

struct SavedTown {
    std::string name;
    int32_t town = -1;  // the town of that name, -1 when there is none
    struct Offer {
        uint32_t node = 0;  // position in the town's node list
        TownOrder order;
    };
    std::vector<Offer> offers;
};

struct SavedRoad {
    std::string name;
    int32_t road = -1;  // -1 when there is none of that name
    uint32_t flags = 0;
};

struct SavedAmbush {
    std::string name;
    int32_t ambush = -1;  // -1 when there is none of that name
    uint8_t marked = 0;
    uint8_t on = 0;
    PlayerRef attached;  // the name until the players are back
};

struct SavedObstacle {
    std::string name;
    int32_t obstacle = -1;  // -1 when there is none of that name
    uint8_t on = 0;
};

struct SavedGame {
    SavedGlobals globals;
    std::vector<PlayerImage> players;
    std::vector<SavedTown> towns;
    std::vector<std::unique_ptr<PresentRecord>> presents;
    std::vector<SavedRoad> roads;
    std::vector<SavedAmbush> ambushes;
    std::vector<SavedObstacle> obstacles;
};

// A stream that could not be taken: the report's message and code.
struct SavedStateFault {
    std::string message;
    int code = 0;
};

// The stream of the simulation as it stands; the clock now becomes the
// clock at the save.
std::vector<uint8_t> writeSavedState();
// Writes the stream "XAI" into the storage; false with a warning ("Can not
// create stream", "Saving failed") when it could not be made or written.
// The storage's file changes only when its owner commits it.
bool saveAiState(platform::Storage& storage);

// Checks and reads a stream into images; touches nothing of the world but
// looks names and ids up in it. False with the fault when it is damaged or
// was saved for other road files.
bool parseSavedState(const uint8_t* data, size_t size, SavedGame& game, SavedStateFault& fault);
// Before the road files are read (the world is not loaded): whether the
// stream's chunks hold together and its globals were saved in this format
// for road files of that checksum (`roadFolderFingerprint`). The rest is
// checked against the world by `parseSavedState` when it is loaded.
bool savedStateFitsRoadFiles(uint32_t roadFiles, const uint8_t* data, size_t size, SavedStateFault& fault);
