// The program as a player starts it: headless on the software GL driver with
// sound on, asked to end by an interrupt once it is listening for one. It
// must end cleanly, with exit code 0 and nothing reported at its exit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "testkit/game_folder.h"
#include "testkit/sample_world.h"
#include "testkit/temp_dir.h"

namespace {

// Whether the process has a handler for SIGINT (its "SigCgt" mask).
bool catchesInterrupt(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) != 0) continue;
        const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        return (mask >> (SIGINT - 1)) & 1;
    }
    return false;
}

// Starts rovan in the working folder and interrupts it once it listens for
// an interrupt; its exit status (or -1 when it did not end).
int runAndInterrupt(const testkit::TempDir& dir, bool* asked, const char* argument = nullptr) {
    const std::string errors = dir.file("stderr.txt");
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The simple software rasteriser: llvmpipe's compiler and the leak
        // checker's full unwinder can wait for each other.
        setenv("GALLIUM_DRIVER", "softpipe", 1);
        if (!freopen(errors.c_str(), "w", stderr)) _exit(126);
        execl(ROVAN_PROGRAM, "rovan", argument, static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    bool ended = false;
    *asked = false;
    while (!ended && std::chrono::steady_clock::now() < limit) {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!ended && !*asked && catchesInterrupt(pid)) *asked = kill(pid, SIGINT) == 0;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    return status;
}

void expectCleanEnd(const testkit::TempDir& dir, int status, bool asked) {
    ASSERT_NE(status, -1) << "rovan did not end";
    EXPECT_TRUE(asked);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << dir.read("stderr.txt") << dir.read("warn.log");
    EXPECT_EQ(dir.read("stderr.txt").find("Sanitizer"), std::string::npos) << dir.read("stderr.txt");
}

// The minimal game folder: the game starts with its room waiting for a game.
TEST(RovanProgram, StartsAndEndsCleanlyOnAnInterrupt) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    testkit::GameFolderOptions options;
    options.env = "sound=on\nd3d=on\n";
    options.more = "[RENDER]\nstatistic=on\n";
    ASSERT_TRUE(testkit::writeGameFolder(dir.path(), options));
    bool asked = false;
    const int status = runAndInterrupt(dir, &asked);
    expectCleanEnd(dir, status, asked);
}

// In the sample world the program opens on the main menu; on its first run
// it probes the display's sizes and keeps the results. With "yard" the
// system view starts in its yard instead, draws it and ends as cleanly.
TEST(RovanProgram, StartsTheSampleWorldAndEndsCleanly) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    ASSERT_TRUE(testkit::writeSampleWorld(dir.path()));
    bool asked = false;
    int status = runAndInterrupt(dir, &asked);
    expectCleanEnd(dir, status, asked);
    const std::string settings = dir.read("truck.ini");
    EXPECT_NE(settings.find("[DRV1]"), std::string::npos) << settings;
    EXPECT_NE(settings.find("vpam=0"), std::string::npos) << settings;
    EXPECT_NE(settings.find("video="), std::string::npos) << settings;
    status = runAndInterrupt(dir, &asked, "yard");
    expectCleanEnd(dir, status, asked);
}

// "/QOR" (any case) as the first argument ends the program with the
// information text in the log.
TEST(RovanProgram, TheInformationOptionEndsWithItsText) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    testkit::GameFolderOptions options;
    options.env = "d3d=on\n";
    ASSERT_TRUE(testkit::writeGameFolder(dir.path(), options));
    bool asked = false;
    const int status = runAndInterrupt(dir, &asked, "/qOr");
    ASSERT_NE(status, -1) << "rovan did not end";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(dir.read("warn.log").find("it is a INFO MESSAGE not error"), std::string::npos)
        << dir.read("warn.log");
}

}  // namespace
