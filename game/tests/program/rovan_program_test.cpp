// The program as a player starts it: headless on the software GL driver with
// sound on, asked to end by an interrupt once it is listening for one. It
// must end cleanly, with exit code 0 and nothing reported at its exit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "testkit/game_folder.h"
#include "testkit/sample_world.h"
#include "testkit/temp_dir.h"
#include "testkit/x_display.h"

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

// Starts rovan in the working folder, its standard output into
// "stdout.txt" and its standard error into "stderr.txt": headless, or on
// the X display `display` names.
pid_t startRovan(const testkit::TempDir& dir, const char* argument, const std::string& display = "") {
    const std::string output = dir.file("stdout.txt");
    const std::string errors = dir.file("stderr.txt");
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (display.empty()) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    } else {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        unsetenv("ROVAN_HEADLESS");
        // The X client libraries keep what they made to the end.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        setenv("NO_AT_BRIDGE", "1", 1);
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The simple software rasteriser: llvmpipe's compiler and the leak
    // checker's full unwinder can wait for each other.
    setenv("GALLIUM_DRIVER", "softpipe", 1);
    if (!freopen(output.c_str(), "w", stdout)) _exit(126);
    if (!freopen(errors.c_str(), "w", stderr)) _exit(126);
    execl(ROVAN_PROGRAM, "rovan", argument, static_cast<char*>(nullptr));
    _exit(127);
}

// Interrupts the started rovan once it listens for an interrupt; its exit
// status (or -1 when it did not end).
int interruptAndWait(pid_t pid, bool* asked) {
    if (pid < 0) return -1;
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

int runAndInterrupt(const testkit::TempDir& dir, bool* asked, const char* argument = nullptr) {
    return interruptAndWait(startRovan(dir, argument), asked);
}

void expectCleanEnd(const testkit::TempDir& dir, int status, bool asked) {
    ASSERT_NE(status, -1) << "rovan did not end";
    EXPECT_TRUE(asked);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << dir.read("stderr.txt") << dir.read("warn.log");
    EXPECT_EQ(dir.read("stderr.txt").find("Sanitizer"), std::string::npos) << dir.read("stderr.txt");
    // The interpreter's values all go with it at the exit: it reports none
    // left over.
    EXPECT_EQ(dir.read("stdout.txt").find("Memory leak!"), std::string::npos) << dir.read("stdout.txt");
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

// The id of a window on the screen titled `title` (a message box need not
// carry the hints a window search asks for); empty when none.
std::string topWindowNamed(const testkit::XDisplay& display, const std::string& title) {
    const std::string list = display.tool("xwininfo -root -children");
    const std::string quoted = " \"" + title + "\":";
    const std::size_t at = list.find(quoted);
    if (at == std::string::npos) return "";
    const std::size_t start = list.rfind('\n', at) + 1;
    const std::size_t idStart = list.find_first_not_of(' ', start);
    return list.substr(idStart, at - idStart);
}

// In the yard on a screen (a display of the test's own), F5 and F6 as a
// person presses them: F5 writes the view into "F5DIR", F6 opens the
// "Statistic" box with the report drawn in it; Return closes the box, the
// yard goes on (F5 writes the next picture) and the program ends cleanly on
// an interrupt.
TEST(RovanProgram, F5AndF6AnswerInTheYardOnAScreen) {
    testkit::XDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    ASSERT_TRUE(testkit::writeSampleWorld(dir.path()));
    // F5 and F6 go to the room's keys only with [CAR] f5f6f7 on; the sample
    // world leaves F6 to the camera, as its help says.
    std::string settings = dir.read("truck.ini");
    const std::size_t at = settings.find("f5f6f7=off");
    ASSERT_NE(at, std::string::npos) << settings;
    settings.replace(at, 10, "f5f6f7=on");
    dir.write("truck.ini", settings);
    // The first start settles the world's files (the display's sizes, the
    // vehicles' table), as a person's first start does.
    bool asked = false;
    runAndInterrupt(dir, &asked);
    const pid_t pid = startRovan(dir, "yard", display.name());
    ASSERT_GT(pid, 0);
    std::string game;
    for (int wait = 0; wait < 600 && game.empty(); ++wait) {
        game = display.window("Rovan");
        if (game.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (game.empty()) {
        interruptAndWait(pid, &asked);
        FAIL() << "no game window\n" << dir.read("stderr.txt");
    }
    auto waitForFile = [](const std::string& name) {
        for (int wait = 0; wait < 300; ++wait) {
            if (std::ifstream(name).good()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    };
    display.key(game, "F5");
    EXPECT_TRUE(waitForFile(dir.file("F5DIR/photo0000.tga"))) << "F5 wrote no picture";

    display.key(game, "F6");
    std::string box;
    for (int wait = 0; wait < 300 && box.empty(); ++wait) {
        box = topWindowNamed(display, "Statistic");
        if (box.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_FALSE(box.empty()) << "F6 showed no box\n" << dir.read("stderr.txt");
    if (!box.empty()) {
        // Drawn: the box's place on the screen is no flat colour.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        int left = 0, top = 0;
        ASSERT_TRUE(display.origin(box, left, top));
        const testkit::ScreenShot shot = display.shot();
        std::map<uint32_t, int> colours;
        for (int y = top; y < top + 60; ++y)
            for (int x = left; x < left + 120; ++x) ++colours[shot.at(x, y)];
        // The report's first line: its letters stand out from the ground.
        int ground = 0;
        for (const auto& [colour, count] : colours) ground = std::max(ground, count);
        EXPECT_GT(120 * 60 - ground, 20) << "the report's box shows no text";
        display.tool("xdotool windowfocus --sync " + box + " key Return");
        for (int wait = 0; wait < 100 && !topWindowNamed(display, "Statistic").empty(); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_TRUE(topWindowNamed(display, "Statistic").empty()) << "Return left the box open";
    }
    display.key(game, "F5");
    EXPECT_TRUE(waitForFile(dir.file("F5DIR/photo0001.tga"))) << "the yard stopped after the box";
    expectCleanEnd(dir, interruptAndWait(pid, &asked), asked);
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
