// The `rovanfix` program in a real window: the test starts its own virtual
// display (Xvfb), runs the installer from the sample patch's folder, answers
// its dialog with keys as a person would (xdotool), and checks what each
// window says (its title, labels and buttons, as the program writes them
// down for tests), that the question over the dialog is drawn on the
// screen, the exit code, the installed files and the record.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dialog_texts.h"
#include "patch_test_support.h"
#include "platform/fs.h"
#include "testkit/x_display.h"

namespace {

using namespace std::chrono_literals;

// A child process started with its own environment and working folder.
pid_t startProcess(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                   const std::string& folder, int keepFd = -1) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) std::_Exit(126);
    for (const std::string& setting : environment) {
        const std::size_t equals = setting.find('=');
        if (equals == std::string::npos) {
            ::unsetenv(setting.c_str());
        } else {
            ::setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
        }
    }
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0 && keepFd != 0) ::dup2(null, 0);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    std::_Exit(127);
}

// The exit code, or -1 when the process did not end within `limit`.
int waitFor(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        std::this_thread::sleep_for(20ms);
    }
    return -1;
}

void stop(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    if (waitFor(pid, 5s) < 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return done();
}

// Where the program writes down what its windows say.
std::string windowTextsFile(const patchtest::Folders& f) {
    return f.beside("window-texts.txt");
}

// The program's environment: a display, unlike the tests, and its leak
// check off, as GTK keeps what it made to the end.
std::vector<std::string> installerEnvironment(const testkit::XDisplay& display, const patchtest::Folders& f,
                                              unsigned pausePerBlockMs = 0) {
    std::vector<std::string> environment = {"DISPLAY=" + display.name(),
                                            "ROVAN_HEADLESS",
                                            "SDL_VIDEODRIVER",
                                            "ROVAN_REGISTRY=" + f.registry(),
                                            "ROVAN_WINDOW_TEXTS=" + windowTextsFile(f),
                                            "ASAN_OPTIONS=detect_leaks=0",
                                            "LANG=C.UTF-8",
                                            "NO_AT_BRIDGE=1"};
    if (pausePerBlockMs > 0)
        environment.push_back("ROVANFIX_TEST_PAUSE_PER_BLOCK_MS=" + std::to_string(pausePerBlockMs));
    return environment;
}

// The installer's dialog once it is on the screen.
std::string dialogWindow(const testkit::XDisplay& display) {
    return display.tool(std::string("xdotool search --sync --onlyvisible --name '^") + patchtest::kTitleText +
                        "$'");
}

void pressKey(const testkit::XDisplay& display, const std::string& window, const std::string& key) {
    display.tool("xdotool windowfocus --sync " + window + " key " + key);
}

// A text as one line of the windows' notes: its line ends as "\n".
std::string oneLine(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

// A button's text as a person reads it: without its mnemonic's '&'.
std::string buttonText(const std::string& windowsLabel) {
    std::string out;
    for (char c : windowsLabel)
        if (c != '&') out += c;
    return out;
}

// Whether one window the program showed (titled `title`, or any with
// nullptr) said every one of `lines` ("label ..." and "button ...") at once.
bool windowSaid(const patchtest::Folders& f, const char* title, const std::vector<std::string>& lines) {
    const auto bytes = platform::readFile(windowTextsFile(f));
    const std::string notes = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    std::size_t start = 0;
    while (start < notes.size()) {
        std::size_t end = notes.find("\n\n", start);
        if (end == std::string::npos) end = notes.size();
        const std::string block = "\n" + notes.substr(start, end - start) + "\n";
        start = end + 2;
        if (title && block.rfind(std::string("\nwindow ") + title + "\n", 0) != 0) continue;
        if (std::all_of(lines.begin(), lines.end(), [&](const std::string& line) {
                return block.find("\n" + line + "\n") != std::string::npos;
            }))
            return true;
    }
    return false;
}

bool waitForWindowSaying(const patchtest::Folders& f, const char* title,
                         const std::vector<std::string>& lines) {
    return waitUntil([&] { return windowSaid(f, title, lines); }, 10s);
}

// Whether the window's place on the screen shows it drawn: dark text on a
// light ground, not one flat colour (an unpainted window is black).
bool drawnOnScreen(const testkit::XDisplay& display, const std::string& window) {
    const std::string geometry = display.tool("xdotool getwindowgeometry --shell " + window);
    auto field = [&geometry](const char* name) {
        const std::size_t at = geometry.find(name);
        return at == std::string::npos ? -1 : std::atoi(geometry.c_str() + at + std::strlen(name));
    };
    const int left = field("X="), top = field("Y="), width = field("WIDTH="), height = field("HEIGHT=");
    if (left < 0 || top < 0 || width <= 0 || height <= 0) return false;
    const testkit::ScreenShot shot = display.shot();
    int dark = 0, light = 0;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x) {
            const uint32_t p = shot.at(x, y);
            const int level = static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
            dark += level < 96;
            light += level > 192;
        }
    return dark > 20 && light > width * height / 2;
}

// A question over the dialog: the program's other window on the screen.
std::string questionWindow(const testkit::XDisplay& display, const std::string& dialog) {
    std::string question;
    waitUntil(
        [&] {
            const std::string windows = display.tool("xdotool search --onlyvisible --class rovanfix");
            std::size_t start = 0;
            while (start < windows.size()) {
                std::size_t end = windows.find('\n', start);
                if (end == std::string::npos) end = windows.size();
                const std::string id = windows.substr(start, end - start);
                if (!id.empty() && id != dialog) question = id;
                start = end + 1;
            }
            return !question.empty();
        },
        20s);
    return question;
}

// A patch of files big enough to take a few seconds at the pause below,
// half of them replacing files of the game.
constexpr int kBigFiles = 12;
constexpr std::size_t kBigFileSize = 8 * 65536;  // eight blocks of a copy
constexpr unsigned kPausePerBlockMs = 60;

testkit::PatchFolderSpec bigPatch() {
    testkit::PatchFolderSpec patch = testkit::samplePatchSpec();
    patch.listLines.push_back("big\\");
    for (int i = 0; i < kBigFiles; ++i) {
        patch.listLines.push_back("big\\b" + std::to_string(i) + ".dat");
        patch.files.push_back(
            {"big/b" + std::to_string(i) + ".dat", std::string(kBigFileSize, static_cast<char>('a' + i))});
    }
    return patch;
}

testkit::GameFolderSpec bigGame() {
    testkit::GameFolderSpec game = testkit::sampleGameSpec();
    for (int i = 0; i < kBigFiles; i += 2)
        game.files.push_back({"big/b" + std::to_string(i) + ".dat", "old"});
    return game;
}

// True once `count` of the big files are new in the game.
bool bigFilesIn(const patchtest::Folders& f, int count) {
    int in = 0;
    for (int i = 0; i < kBigFiles; ++i)
        in += f.readGame("big/b" + std::to_string(i) + ".dat").size() == kBigFileSize;
    return in >= count;
}

TEST(RovanfixWindow, CancelHalfWayLeavesTheGameByteForByteAsItWas) {
    testkit::XDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    patchtest::Folders f(bigPatch(), bigGame());
    const auto before = patchtest::snapshot(f.gameFolder());
    const pid_t installer =
        startProcess({ROVANFIX_PROGRAM}, installerEnvironment(display, f, kPausePerBlockMs), f.patchFolder());
    const std::string window = dialogWindow(display);
    ASSERT_FALSE(window.empty());
    pressKey(display, window, "Return");
    ASSERT_TRUE(waitUntil([&] { return bigFilesIn(f, 2); }, 60s));
    EXPECT_TRUE(waitForWindowSaying(f, patchtest::kTitleText, {"label " + oneLine(patchtest::kCopyingText)}));
    // Esc is Cancel; the question's Yes has the mnemonic Y.
    pressKey(display, window, "Escape");
    const std::string question = questionWindow(display, window);
    ASSERT_FALSE(question.empty());
    EXPECT_TRUE(waitForWindowSaying(
        f, nullptr, {"label " + oneLine(patchtest::kAskCancelText), "button Yes", "button No"}));
    EXPECT_TRUE(waitUntil([&] { return drawnOnScreen(display, question); }, 5s))
        << "the question is not drawn on the screen";
    EXPECT_FALSE(bigFilesIn(f, kBigFiles)) << "the copy ended before the question";
    pressKey(display, question, "alt+y");
    const int status = waitFor(installer, 60s);
    if (status < 0) stop(installer);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(patchtest::snapshot(f.gameFolder()), before);
    EXPECT_FALSE(platform::entryExists(f.patch("upgrade.undo")));
}

// Cancel asked while copying, left unanswered: the copy ends meanwhile and
// takes the question off the screen; the end is shown and its OK closes
// the installer with the patch in.
TEST(RovanfixWindow, TheEndOfTheCopyTakesAnUnansweredCancelQuestionAway) {
    testkit::XDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    patchtest::Folders f(bigPatch(), bigGame());
    const pid_t installer =
        startProcess({ROVANFIX_PROGRAM}, installerEnvironment(display, f, kPausePerBlockMs), f.patchFolder());
    const std::string window = dialogWindow(display);
    ASSERT_FALSE(window.empty());
    pressKey(display, window, "Return");
    ASSERT_TRUE(waitUntil([&] { return bigFilesIn(f, 2); }, 60s));
    pressKey(display, window, "Escape");
    const std::string question = questionWindow(display, window);
    ASSERT_FALSE(question.empty());
    EXPECT_FALSE(bigFilesIn(f, kBigFiles)) << "the copy ended before the question";
    ASSERT_TRUE(
        waitUntil([&] { return f.readGame("warn.log").find("PATCH INSTALLED") != std::string::npos; }, 60s));
    EXPECT_TRUE(waitForWindowSaying(f, patchtest::kTitleText,
                                    {"label " + oneLine(patchtest::kFinishedText), "button OK"}));
    const auto questionShown = [&] {
        const std::string windows = display.tool("xdotool search --onlyvisible --class rovanfix");
        return windows.find(question) != std::string::npos;
    };
    EXPECT_TRUE(waitUntil([&] { return !questionShown(); }, 10s)) << "the Cancel question stays open";
    int status = waitFor(installer, 10ms);
    EXPECT_EQ(status, -1) << "the installer ended before OK";
    for (int press = 0; press < 50 && status < 0; ++press) {
        pressKey(display, window, "Return");
        status = waitFor(installer, 200ms);
    }
    if (status < 0) stop(installer);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(bigFilesIn(f, kBigFiles));
}

TEST(RovanfixWindow, AnInstallerKilledHalfWayIsUndoneWhenStartedAgain) {
    testkit::XDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    patchtest::Folders f(bigPatch(), bigGame());
    const auto before = patchtest::snapshot(f.gameFolder());
    pid_t installer =
        startProcess({ROVANFIX_PROGRAM}, installerEnvironment(display, f, kPausePerBlockMs), f.patchFolder());
    std::string window = dialogWindow(display);
    ASSERT_FALSE(window.empty());
    pressKey(display, window, "Return");
    ASSERT_TRUE(waitUntil([&] { return bigFilesIn(f, 3); }, 60s));
    ::kill(installer, SIGKILL);
    ::waitpid(installer, nullptr, 0);
    EXPECT_NE(patchtest::snapshot(f.gameFolder()), before);

    // Started again: it asks first, saying what it will do (Yes has the
    // mnemonic Y), says what it did (a box over the dialog, answered with
    // Return), then offers the patch, which is cancelled here.
    const auto killed = patchtest::snapshot(f.gameFolder());
    installer = startProcess({ROVANFIX_PROGRAM}, installerEnvironment(display, f), f.patchFolder());
    const std::string question = display.tool("xdotool search --sync --onlyvisible --class rovanfix");
    ASSERT_FALSE(question.empty());
    EXPECT_TRUE(waitForWindowSaying(f, nullptr, {"button Yes", "button No"}));
    EXPECT_TRUE(windowSaid(f, nullptr, {"button Yes"}) && patchtest::snapshot(f.gameFolder()) == killed)
        << "the game changed before the person agreed";
    pressKey(display, question.substr(0, question.find('\n')), "alt+y");
    const std::string message = questionWindow(display, question.substr(0, question.find('\n')));
    ASSERT_FALSE(message.empty());
    EXPECT_TRUE(waitForWindowSaying(f, nullptr,
                                    {"label " + oneLine(patchtest::kUnfinishedPutBackText), "button OK"}));
    EXPECT_EQ(patchtest::snapshot(f.gameFolder()), before);
    EXPECT_FALSE(platform::entryExists(f.patch("upgrade.undo")));
    pressKey(display, message.substr(0, message.find('\n')), "Return");
    window = dialogWindow(display);
    ASSERT_FALSE(window.empty());
    pressKey(display, window, "Escape");
    const int status = waitFor(installer, 30s);
    if (status < 0) stop(installer);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(patchtest::snapshot(f.gameFolder()), before);
}

TEST(RovanfixWindow, InstallsTheSamplePatchWhenOkIsPressedTwice) {
    testkit::XDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    patchtest::Folders f(testkit::samplePatchSpec(), testkit::sampleGameSpec());
    const auto before = patchtest::snapshot(f.gameFolder());

    const pid_t installer =
        startProcess({ROVANFIX_PROGRAM}, installerEnvironment(display, f), f.patchFolder());
    const std::string window = dialogWindow(display);
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(display.tool("xdotool getwindowname " + window), patchtest::kTitleText);
    EXPECT_TRUE(waitForWindowSaying(f, patchtest::kTitleText,
                                    {"label " + oneLine(patchtest::kIntroText), "button OK", "button Cancel",
                                     "button " + buttonText(patchtest::kAboutText)}));
    EXPECT_TRUE(drawnOnScreen(display, window)) << "the dialog is not drawn on the screen";
    // Nothing is copied before OK.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(patchtest::snapshot(f.gameFolder()), before);

    // OK is the dialog's default button: Return presses it.
    pressKey(display, window, "Return");
    ASSERT_TRUE(
        waitUntil([&] { return f.readGame("warn.log").find("PATCH INSTALLED") != std::string::npos; }, 60s));
    EXPECT_TRUE(waitForWindowSaying(f, patchtest::kTitleText,
                                    {"label " + oneLine(patchtest::kFinishedText), "button OK"}));
    // Installed: the dialog waits for OK again.
    std::this_thread::sleep_for(300ms);
    int status = waitFor(installer, 10ms);
    EXPECT_EQ(status, -1) << "the installer ended before OK";
    for (int press = 0; press < 50 && status < 0; ++press) {
        pressKey(display, window, "Return");
        status = waitFor(installer, 200ms);
    }
    if (status < 0) stop(installer);
    EXPECT_EQ(status, 0);

    EXPECT_EQ(f.readGame("bin/game.dat"), std::string(50000, 'g'));
    EXPECT_EQ(f.readGame("maps/town.map"), "town");
    EXPECT_EQ(f.readGame("readme.txt"), "read me");
    EXPECT_NE(f.readGame("warn.log").find("Patch 1.01\n\n"), std::string::npos);
    EXPECT_EQ(f.readGame("ksdnfo.scq").substr(0, 4), "SDTE");
    EXPECT_FALSE(platform::entryExists(f.patch("upgrade.undo")));
}

}  // namespace
