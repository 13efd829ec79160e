// Saved games: the game's streams, the check before a load, saving,
// deleting and the quick save.
#include "game/saves/saved_game.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "ai/world/saved_state.h"
#include "engine/anm_registry.h"
#include "engine/byte_stream.h"
#include "engine/warning_log.h"
#include "game/app/game_options.h"
#include "game/saves/driver_profile.h"
#include "game/saves/save_picture.h"
#include "platform/byte_reader.h"
#include "platform/byte_writer.h"
#include "platform/storage.h"

namespace {

// Every entry is null until installSavedGameLink runs, so each use below tests its entry before
// the call.
SavedGameLink theLink;

void warnSave(const char* text, const std::string& name) {
    warning((std::string(text) + " " + name).c_str(), 0);
}

// The preview record of the picture the flag names, dated now.
std::vector<uint8_t> previewRecord(int pictureFlag) {
    const SavedGameLink& k = theLink;
    PreviewSource source;
    const bool hasSource = k.previewSource && k.previewSource(pictureFlag, source);
    const Palette* palette = k.palette ? k.palette() : nullptr;
    std::tm when{};
    if (k.localTime) {
        when = k.localTime();
    } else {
        const std::time_t now = std::time(nullptr);
        // localtime_r fills the local tm instead of the C library's shared buffer, so no other
        // call can change the date before it is written.
        localtime_r(&now, &when);
    }
    return writeSavePicture(hasSource ? &source : nullptr, palette, kPreviewWidth, kPreviewHeight, when);
}

}  // namespace

void installSavedGameLink(const SavedGameLink& link) {
    theLink = link;
}
SavedGameLink& savedGameLink() {
    return theLink;
}

// ---- "env" and "stat"

std::vector<uint8_t> writeEnvStream(const SavedEnvironment& env) {
    // Three doubles of 8 bytes make the 24 bytes of kEnvStreamSize. readEnvStream relies on this
    // order, as the stream carries no tags or count.
    platform::ByteWriter w;
    w.f64(env.hour);
    w.f64(env.weatherPhase);
    // The weather value is a float in the weather object.
    w.f64(static_cast<double>(static_cast<float>(env.weatherValue)));
    return w.data();
}

bool readEnvStream(std::span<const uint8_t> bytes, SavedEnvironment& env) {
    if (bytes.size() < kEnvStreamSize) return false;
    platform::ByteReader r(bytes);
    // The values go into a local first, so a refused stream leaves the caller's env untouched.
    // checkSavedGame and readSavedGame both come through here, so they agree on what a whole
    // stream is.
    SavedEnvironment read;
    read.hour = r.f64();
    read.weatherPhase = r.f64();
    read.weatherValue = r.f64();
    if (!std::isfinite(read.hour) || !std::isfinite(read.weatherPhase) || !std::isfinite(read.weatherValue))
        return false;
    env = read;
    return true;
}

// Four bytes of count and five values of 4 bytes make 24 bytes. The count in front lets
// readStatStream cope with a stream that holds more or fewer values.
std::vector<uint8_t> writeStatStream(const std::array<int, kStatWritten>& values) {
    platform::ByteWriter w;
    w.i32(kStatWritten);
    for (int v : values) w.i32(v);
    return w.data();
}

void readStatStream(std::span<const uint8_t> bytes, std::array<int, kStatWritten>& values) {
    platform::ByteReader r(bytes);
    const int32_t count = r.i32();
    // The sign is tested before the cast below: a count of -1 would become a huge size_t.
    if (!r.ok() || count <= 0) return;
    const size_t held = r.remaining() / 4;
    // The count is only a claim, so what is really there limits it too. A count of 12 with 12
    // bytes left gives min(12, 10, 3) = 3 values; the writer's own stream gives min(5, 10, 5) = 5.
    const size_t n = std::min({static_cast<size_t>(count), static_cast<size_t>(kStatReadMax), held});
    for (size_t i = 0; i < n; ++i) {
        const int32_t v = r.i32();
        // The loop can run to ten but the array has five places: later values are read and
        // dropped.
        if (i < values.size()) values[i] = v;
    }
}

// Saving, deleting and checking all map the name here, so a game is found again under the name it
// was saved with. Different names can meet in one element: "A/B" and "A:B" both become "A_B", and
// saving the second replaces the first.
std::string savedGameElementName(const std::string& name) {
    std::string out = name.substr(0, platform::kStorageNameMax);
    for (char& c : out) {
        // Plain char may be signed. Through unsigned char a byte such as 0xE4 stays 228 and is not
        // taken for a control character.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 32 || c == '/' || c == '\\' || c == ':' || c == '!') c = '_';
    }
    return out;
}

// ---- writing

bool writeSavedGame(platform::Storage& game, int pictureFlag) {
    // The streams go into the open compound file one after another, and a failure returns at once
    // with the earlier ones left in the storage. Nothing here commits: saveGame does that, and
    // only after this returns true.
    const SavedGameLink& k = theLink;
    const SavedEnvironment env = k.environment ? k.environment() : SavedEnvironment{};
    if (game.writeStream(kEnvStream, writeEnvStream(env)) != platform::kStorageOk) {
        warning("can not open env settings for saving game", 0);
        return false;
    }
    const std::array<int, kStatWritten> values = k.playerValues ? k.playerValues() : LoadedGame{}.stat;
    if (game.writeStream(kStatStream, writeStatStream(values)) != platform::kStorageOk) {
        warning("can not open stat settings for saving game", 0);
        return false;
    }
    MemoryByteStream anm;
    if (AnmRegistry* registry = k.registry ? k.registry() : nullptr) {
        registry->writeState(anm);
    } else {
        // An empty registry: every class absent.
        AnmRegistry().writeState(anm);
    }
    if (game.writeStream(kAnmStream, anm.bytes()) != platform::kStorageOk) {
        warning("can not open anm param for saving game", 0);
        return false;
    }
    const std::vector<uint8_t> picture = previewRecord(pictureFlag);
    if (game.writeStream(kPreviewStream, picture) != platform::kStorageOk) {
        warning("can not open context for saving game", 0);
        return false;
    }
    return true;
}

// ---- reading

std::string checkSavedGame(const platform::Storage& game) {
    // "stat" and "cont" are not checked: a game without "stat" still loads, and readSavedGame does
    // not use the picture.
    const std::vector<uint8_t>* xai = game.readStream(kSimulationStream);
    if (!xai || (theLink.checkSimulation && !theLink.checkSimulation(*xai))) return kSimulationStream;
    const std::vector<uint8_t>* env = game.readStream(kEnvStream);
    SavedEnvironment scratch;
    if (!env || !readEnvStream(*env, scratch)) return kEnvStream;
    const std::vector<uint8_t>* anm = game.readStream(kAnmStream);
    if (!anm) return kAnmStream;
    MemoryByteStream stream(*anm);
    // checkState answers true for a fault, the reverse of the other tests here.
    if (AnmRegistry::checkState(stream)) return kAnmStream;
    return "";
}

void readSavedGame(const platform::Storage& game, AnmRegistry& registry, LoadedGame& loaded) {
    const std::vector<uint8_t>* env = game.readStream(kEnvStream);
    if (!env || !readEnvStream(*env, loaded.env)) fatalError("can not open env settings for saved game");
    // An absent "stat" is no error: loaded.stat keeps what the caller passed in, by default 0, 0,
    // 1, -1, 0.
    if (const std::vector<uint8_t>* stat = game.readStream(kStatStream)) readStatStream(*stat, loaded.stat);
    const std::vector<uint8_t>* anm = game.readStream(kAnmStream);
    if (!anm) fatalError("can not open anm param for saved game");
    // A stream the check passed can still name a class this world does not
    // have: the registry refuses it whole (with its warning) and stays as
    // it was.
    MemoryByteStream stream(*anm);
    registry.readState(stream);
}

// ---- the profile's games

namespace {

// The current driver's profile opened for writing and its games' storage,
// or null with the warning given.
platform::Storage* openProfileGamesForWriting(std::unique_ptr<platform::CompoundFile>& profile) {
    // The storage returned belongs to the file that profile owns, so the caller must keep profile
    // alive while using it and commit through it. A null return may still leave profile open, as
    // it does when the games storage is absent.
    profile = openDriverFile(currentDriverName(), kProfileReadWrite);
    if (!profile) {
        warnSave("Unable open file for player.", currentDriverName());
        return nullptr;
    }
    platform::Storage* games = profile->root().openStorage(kGamesStorage);
    if (!games) warnSave("old version of format", currentDriverName());
    return games;
}

}  // namespace

bool saveGame(const std::string& name, int pictureFlag) {
    const SavedGameLink& k = theLink;
    const std::string element = savedGameElementName(name);
    // The records must hold the current places before writeSavedGame has the registry write them.
    if (k.storeObjectPositions) k.storeObjectPositions();
    std::unique_ptr<platform::CompoundFile> profile;
    platform::Storage* games = openProfileGamesForWriting(profile);
    if (!games) return false;
    platform::Storage* game = games->createStorage(element, true);
    if (!game) {
        warnSave("Can not create storage for saving game", element);
        return false;
    }
    // The simulation's stream goes first; if it fails, writeSavedGame is not called. Either
    // failure returns before the commit.
    const bool simulation = k.saveSimulation ? k.saveSimulation(*game) : saveAiState(*game);
    if (!simulation || !writeSavedGame(*game, pictureFlag)) {
        warnSave("Saving failed", element);
        return false;
    }
    if (profile->commit() != platform::kStorageOk) {
        // The profile file could not be written again: a warning, where the
        // session would otherwise end and take the game being saved with it.
        warnSave("can not create Storage", profilePath(currentDriverName()));
        return false;
    }
    return true;
}

bool deleteSavedGame(const std::string& name) {
    if (theLink.storeObjectPositions) theLink.storeObjectPositions();
    std::unique_ptr<platform::CompoundFile> profile;
    platform::Storage* games = openProfileGamesForWriting(profile);
    if (!games) return false;
    // A failed remove gives false without a warning and skips the commit.
    if (games->remove(savedGameElementName(name)) != platform::kStorageOk) return false;
    if (profile->commit() != platform::kStorageOk) {
        warnSave("can not create Storage", profilePath(currentDriverName()));
        return false;
    }
    return true;
}

bool quickSave() {
    if (networkGame()) return false;
    return saveGame(defaultSaveName(), 0);
}

std::string defaultSaveName() {
    const char* text = messageText(kQuickSaveMessage);
    return text && *text ? text : kFallbackSaveName;
}

std::vector<std::string> currentSavedGames() {
    auto profile = openDriverFile(currentDriverName(), kProfileRead);
    if (!profile) return {};
    return savedGameNames(profile->root());
}

bool checkCurrentSavedGame(const std::string& name) {
    auto profile = openDriverFile(currentDriverName(), kProfileRead);
    if (!profile) {
        // A damaged (cut, overwritten) or vanished profile: the load is
        // refused and the file left as it is.
        warnSave("Unable open file for player.", profilePath(currentDriverName()));
        return false;
    }
    const platform::Storage* games = profile->root().openStorage(kGamesStorage);
    // The name needs the same mapping as in saveGame, or a game saved as "A/B" would not be found
    // under "A_B".
    const platform::Storage* game = games ? games->openStorage(savedGameElementName(name)) : nullptr;
    const std::string fault = !games ? std::string(kGamesStorage)
                              : game ? checkSavedGame(*game)
                                     : std::string("(no such game)");
    if (fault.empty()) return true;
    warning(("saved game " + name + " refused: stream " + fault).c_str(), 0);
    return false;
}

bool openSaveContext(const std::string& recordingName) {
    if (writeRecordingPreview(recordingName, previewRecord(0))) return true;
    warnSave("can not open context for saving game", recordingName);
    return false;
}

bool quickSaveUnlessReplaying() {
    const int mode = gameOptions().recordingMode;
    if (replayMode(mode)) return false;
    return quickSave();
}
