// A saved game taken up again by a new program: ten minutes of the sample
// world are played with no window and saved, the way the save screen does
// it, into a driver's profile file (the game's storage under "listofgames",
// beside the profile's own streams). A second process, started afresh from
// this program, opens the profile, starts the game from the saved storage
// at a later clock and compares the state with the one that was saved; then
// it plays on for a minute. Answers 0 when both states agree.
//
//   rovan_saved_game_demo            plays, saves and starts the loader
//   rovan_saved_game_demo PROFILE DIGEST
//                                    loads the profile's game and compares
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ai/world/ai_clock.h"
#include "ai/world/player_list.h"
#include "ai/world/saved_state.h"
#include "ai/world/world_registries.h"
#include "platform/storage.h"
#include "platform/text.h"
#include "testkit/sim_run.h"
#include "testkit/temp_dir.h"

namespace {

// A frame of the demo's game: ten cycles a second.
constexpr double kFrame = 0.1;
constexpr double kPlayed = 600.0;
// The loaded game starts this long after the save on the room clock.
constexpr double kLaterStart = 3600.0;
constexpr const char* kGames = "listofgames";
constexpr const char* kGameName = "Рейс 1";  // what the player typed, in UTF-8 here

std::string gameName() {
    return platform::cp1251(kGameName);
}

// The profile as the game keeps it: its settings stream, and the saved game
// as a storage of its own holding the simulation's stream.
bool saveIntoProfile(const std::string& path) {
    auto profile = platform::CompoundFile::create(path);
    platform::Storage& root = profile->root();
    root.writeStream("settings", std::vector<uint8_t>(40, 0));
    platform::Storage* games = root.createStorage(kGames, false);
    platform::Storage* game = games ? games->createStorage(gameName(), false) : nullptr;
    if (!game || !saveAiState(*game)) return false;
    return profile->commit() == platform::kStorageOk;
}

int play() {
    testkit::TempDir keep;
    const std::string profile = keep.file("driver.prf");
    uint64_t digest = 0;
    double clock = 0.0;
    {
        testkit::SimRun run(kFrame);
        if (!run.started()) {
            std::printf("the sample world did not start\n");
            return 1;
        }
        run.runFor(kPlayed);
        clock = run.clock();
        digest = testkit::simStateDigest(true);
        std::printf("played %.0f s: %zu players, %zu presents, state %016" PRIx64 "\n", clock,
                    playerList().size(), presentList().size(), digest);
        if (!saveIntoProfile(profile)) {
            std::printf("the game could not be saved into %s\n", profile.c_str());
            return 1;
        }
    }
    std::printf("saved into the profile %s as \"%s\"\n", profile.c_str(), kGameName);
    std::fflush(stdout);

    const std::string digestText = std::to_string(digest);
    const pid_t child = fork();
    if (child < 0) return 1;
    if (child == 0) {
        // This program again, from its start.
        execl("/proc/self/exe", "rovan_saved_game_demo", profile.c_str(), digestText.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 1;
    return WEXITSTATUS(status);
}

int load(const char* profilePath, const char* digestText) {
    uint32_t result = 0;
    const auto profile = platform::CompoundFile::open(profilePath, &result);
    if (!profile) {
        std::printf("loader: the profile could not be opened (%08x)\n", result);
        return 1;
    }
    const platform::Storage* games = profile->root().openStorage(kGames);
    const platform::Storage* game = games ? games->openStorage(gameName()) : nullptr;
    if (!game) {
        std::printf("loader: the profile holds no game \"%s\"\n", kGameName);
        return 1;
    }
    const uint64_t saved = std::strtoull(digestText, nullptr, 10);
    testkit::SimRun run(kFrame, kPlayed + kLaterStart, game);
    if (!run.started()) {
        std::printf("loader: the saved game did not start\n");
        return 1;
    }
    const uint64_t loaded = testkit::simStateDigest(true);
    std::printf("loader (process %d): started at %.0f s with %zu players, %zu presents, state %016" PRIx64
                "\n",
                static_cast<int>(getpid()), aiTime(), playerList().size(), presentList().size(), loaded);
    run.runFor(60.0);
    std::printf("loader: played on for a minute, %zu players\n", playerList().size());
    const bool same = loaded == saved;
    std::printf(same ? "the loaded game is the saved one\n" : "NOT the saved game\n");
    return same ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3) return load(argv[1], argv[2]);
    (void)argv;
    return play();
}
