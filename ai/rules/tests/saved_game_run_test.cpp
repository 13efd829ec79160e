// A whole regular game of the sample world across a save: half an hour of
// play with every periodic task, saved into a compound file, loaded by a
// new process of this program and played ten more minutes. Both halves
// must leave the report log empty, the loaded game must be the saved one,
// and its outcome is pinned (the failure prints the new digest; refresh it
// when a rule changes on purpose). The resumed half prints every player's
// money and place at the end.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "ai/world/ai_player.h"
#include "ai/world/ai_report.h"
#include "ai/world/player_list.h"
#include "ai/world/saved_state.h"
#include "platform/fs.h"
#include "platform/storage.h"
#include "testkit/sim_run.h"
#include "testkit/temp_dir.h"

namespace {

constexpr double kFirstHalf = 1800.0;
constexpr double kSecondHalf = 600.0;
constexpr const char* kSavedGameVariable = "ROVAN_RESUME_SAVED_GAME";
constexpr const char* kResultVariable = "ROVAN_RESUME_RESULT";
constexpr const char* kClockVariable = "ROVAN_RESUME_CLOCK";

std::string reportLog() {
    const auto bytes = platform::readFile(kAiReportLog);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

void printPlayers() {
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        const AI_Player& p = playerRecord(id);
        std::printf("%-24s kind %d  money %10.2f  at (%.1f, %.1f, %.1f)\n", p.name().c_str(), p.kind, p.money,
                    p.coordinates.x, p.coordinates.y, p.coordinates.z);
    }
}

// Runs the resuming half in a new process of this test program; its exit
// status.
int resumeInNewProcess(const std::string& savedGame, const std::string& result, double clock) {
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return -1;
    self[length] = '\0';
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        setenv(kSavedGameVariable, savedGame.c_str(), 1);
        setenv(kResultVariable, result.c_str(), 1);
        setenv(kClockVariable, std::to_string(clock).c_str(), 1);
        execl(self, self, "--gtest_also_run_disabled_tests",
              "--gtest_filter=SavedGameRun.DISABLED_ResumesInThisProcess", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SavedGameRun, HalfAnHourSavedAndTenMoreMinutesInANewProcess) {
    testkit::TempDir dir;
    const std::string savedGame = dir.file("game.sav");
    const std::string result = dir.file("result.txt");
    uint64_t saved = 0;
    double clock = 0.0;
    {
        testkit::SimRun run;
        ASSERT_TRUE(run.started());
        run.runFor(kFirstHalf);
        EXPECT_EQ(reportLog(), "");
        std::unique_ptr<platform::CompoundFile> file = platform::CompoundFile::create(savedGame);
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(saveAiState(file->root()));
        ASSERT_EQ(file->commit(), 0u);
        saved = testkit::simStateDigest(true);
        clock = run.clock();
    }

    ASSERT_EQ(resumeInNewProcess(savedGame, result, clock), 0);
    const std::string text = dir.read("result.txt");
    uint64_t loaded = 0, final = 0;
    int logClean = 0;
    ASSERT_EQ(
        std::sscanf(text.c_str(), "loaded %" SCNx64 " final %" SCNx64 " log %d", &loaded, &final, &logClean),
        3)
        << text;
    EXPECT_EQ(loaded, saved);
    EXPECT_EQ(logClean, 1);
    // Pinned: the game's state after the forty minutes (refresh it when the
    // world or a rule changes on purpose; the failure prints the new one).
    EXPECT_EQ(final, 0x548de1d52eeb9fe1ull) << std::hex << final;
}

// The second half, run only by the test above in a process of its own.
TEST(SavedGameRun, DISABLED_ResumesInThisProcess) {
    const char* savedGame = std::getenv(kSavedGameVariable);
    const char* result = std::getenv(kResultVariable);
    const char* clock = std::getenv(kClockVariable);
    ASSERT_TRUE(savedGame && result && clock);
    std::unique_ptr<platform::CompoundFile> file = platform::CompoundFile::open(savedGame);
    ASSERT_NE(file, nullptr);
    testkit::SimRun run(1.0 / 30.0, std::atof(clock), &file->root());
    ASSERT_TRUE(run.started());
    const uint64_t loaded = testkit::simStateDigest(true);
    run.runFor(kSecondHalf);
    const bool logClean = reportLog().empty();
    EXPECT_EQ(reportLog(), "");
    printPlayers();
    char text[128];
    std::snprintf(text, sizeof text, "loaded %" PRIx64 " final %" PRIx64 " log %d\n", loaded,
                  testkit::simStateDigest(), logClean ? 1 : 0);
    ASSERT_TRUE(platform::writeFile(result, text, std::strlen(text)));
}

}  // namespace
