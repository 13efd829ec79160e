// A driver profile of any content, read as the driver page, the key-binding
// page and a load read it: "settings", "ver", the device streams, and every
// saved game checked and, when sound, read into a registry. Input that is
// no compound file goes to the stream readers directly.
#include <cstddef>
#include <cstdint>

#include "engine/anm_registry.h"
#include "engine/warning_log.h"
#include "game/saves/driver_profile.h"
#include "game/saves/save_picture.h"
#include "game/saves/saved_game.h"
#include "platform/storage.h"

namespace {

void readStreams(std::span<const uint8_t> bytes) {
    DriverLook look;
    readSettingsStream(bytes, look);
    if (look.logo < 0 || look.logo >= kLogoCount || look.photo < 0 || look.photo >= kPhotoCount)
        __builtin_trap();
    std::array<int, kStatWritten> stat{};
    readStatStream(bytes, stat);
    SavedEnvironment env;
    readEnvStream(bytes, env);
    SavePicture picture;
    if (readSavePicture(bytes, picture) &&
        picture.pixels.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setWarningLogName(nullptr);
    auto file = platform::CompoundFile::fromBytes({data, size});
    if (!file) {
        readStreams({data, size});
        return 0;
    }
    const platform::Storage& root = file->root();
    if (const auto* settings = root.readStream(kSettingsStream)) readStreams(*settings);
    profileFormat(root);
    for (const char* device : {"KEYBOARD only", "Wheel"}) readDeviceRecord(root, device);
    const platform::Storage* games = root.openStorage(kGamesStorage);
    for (const std::string& name : savedGameNames(root)) {
        const platform::Storage* game = games->openStorage(name);
        if (!game) continue;
        if (const auto* cont = game->readStream("cont")) readStreams(*cont);
        if (const auto* stat = game->readStream("stat")) readStreams(*stat);
        if (!checkSavedGame(*game).empty()) continue;
        AnmRegistry registry;
        for (int c : {0, 1, 2, 3, 4, 100, 101, 300}) registry.addClass(c);
        LoadedGame loaded;
        readSavedGame(*game, registry, loaded);
    }
    return 0;
}
