// Two stations as two people would play them: two processes of the game
// program itself, each in a sample world of its own written as `make run`
// writes it, each on a virtual display of the test's own, played with the
// pointer and the keys only. The host goes Multiplayer -> Host -> Next (its
// settings file names a free port, as a person would write it) while
// another program holds that port, and is told why the game could not be
// created, on the page and in its log; with the port free it goes Host ->
// Next again. The guest goes Multiplayer -> Join and types
// "127.0.0.1:<port>"; the host sees the guest's driver listed, its OK
// starts both worlds ("MENV"), the connection screen's START begins the
// game; in the outside view each sees the other's truck beside its own;
// the host's main-menu command brings both back to the main menu, where
// the guest is told that the host ended the game. Each step is seen on the
// screen, every picture is kept in the test's gallery, and neither station
// logs a warning it should not.
#include <algorithm>

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/tests/e2e_run.h"
#include "game/network_pages/front_end_network.h"
#include "platform/profile.h"
#include "testkit/png_file.h"
#include "testkit/x_display.h"

namespace {

using namespace std::chrono_literals;

// Patience for one step a person waits for: the programs run under the
// sanitizers on the software GL, two at a time, on a busy machine.
constexpr auto kStepPatience = 120s;
constexpr auto kLook = 500ms;

// The colours the sample world's front end and cockpit are drawn in.
constexpr uint32_t kMenuButtonRed = 0x840000, kMenuBackground = 0x212021, kPageButtonBlue = 0x29427b,
                   kPopupOkGreen = 0x00c300, kPageButtonLit = 0x426bb5;

bool near(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16}) {
        const int d = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
        if (d > 24 || d < -24) return false;
    }
    return true;
}

// Points of the 800 x 600 window, where the sample world's screens put
// their controls: a click goes to a button's middle, a look to a corner of
// it that no letter covers.
struct Point {
    int x, y;
};
// The main menu: its MULTIPLAYER button, a corner of GRAPHICS, and a place
// of its background that a popup covers.
constexpr Point kMultiplayerButton{708, 232}, kGraphicsCorner{85, 88}, kUnderPopup{388, 300};
// The multiplayer page's HOST and JOIN, the host page's NEXT.
constexpr Point kHostButton{398, 443}, kHostCorner{354, 432}, kJoinButton{501, 443}, kJoinCorner{457, 432},
    kNextButton{422, 427}, kNextCorner{378, 416};
// The host's waiting popup: its OK, and the line under the host's own name
// where the first guest is listed.
constexpr Point kHostOk{331, 359}, kHostOkCorner{296, 350};
constexpr int kGuestLineLeft = 259, kGuestLineRight = 343, kGuestLineTop = 325, kGuestLineBottom = 332;
// The join popup's address field and OK.
constexpr Point kAddressField{400, 343}, kAddressOk{390, 371}, kAddressOkCorner{355, 361};
// The message popup's OK, and the rows of its lines: its message and, when
// the host's port cannot be opened, the two lines that say why.
constexpr Point kMessageOk{390, 359}, kMessageOkCorner{355, 349};
constexpr int kReasonLeft = 200, kReasonRight = 600, kReasonTop = 300, kReasonBottom = 335;
// The connection screen's START; a cockpit dial; the Esc menu's MAIN MENU.
constexpr auto kHostReadsTheList = std::chrono::seconds(25);
constexpr Point kStartButton{156, 356}, kStartCorner{62, 344}, kDial{288, 436}, kEscMainMenu{118, 441},
    kEscMainMenuCorner{24, 428};

// The outside view from behind the station's truck: the rear lamps of the
// trucks in sight stand in one band of rows, below the order panel (the
// lorries' lamps at rows 490 to 502), those of the station's own truck in
// the middle columns (355 to 385 and 508 to 540), those of a truck beside
// it left or right of them.
constexpr uint32_t kRearLampRed = 0x740b0b;
constexpr int kLampTop = 480, kLampBottom = 512, kViewLeft = 0, kViewRight = 798, kOwnTruckLeft = 300,
              kOwnTruckRight = 600;
// Lamp pixels that make a truck's pair of lamps (each lamp is some 25 by 8
// pixels).
constexpr int kTruckLamps = 100;

// A free UDP port of 127.0.0.1 (the session's transport) at the time of
// asking.
int freePort() {
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

// Runs a program to its end; its exit code, or -1.
int runToEnd(const std::vector<std::string>& words) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        std::_Exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One station: its world folder and the game program running in it on its
// own display.
class Station {
public:
    explicit Station(const char* who) : who_(who) {
        char pattern[] = "/tmp/rovan-menu-join-XXXXXX";
        if (const char* made = ::mkdtemp(pattern)) folder_ = made;
    }
    ~Station() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (folder_.empty() || ::testing::Test::HasFailure()) return;
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    const testkit::XDisplay& display() const { return display_; }
    const std::string& folder() const { return folder_; }
    std::string read(const std::string& name) const { return readFile(folder_ + "/" + name); }

    // The sample world as its writer writes it for `make run`.
    bool writeWorld() const {
        return !folder_.empty() && runToEnd({ROVAN_SAMPLE_WORLD_WRITER, folder_}) == 0;
    }

    bool start() {
        if (display_.name().empty()) return false;
        // The quick unwinder, which llvmpipe needs (e2e_run.cpp: the full one
        // waits for ever on a lock llvmpipe's compiled code holds), and no
        // leak check at the exit: the X window's GL and input drivers are
        // unloaded before it runs, and the quick unwinder cannot follow their
        // stacks to a suppression. The offscreen runs check the game's own
        // memory.
        const auto withOptions = [](const char* name, const char* more) {
            const char* inherited = std::getenv(name);
            return std::string(inherited ? inherited : "") + (inherited && *inherited ? ":" : "") + more;
        };
        const std::string leakOptions = withOptions("LSAN_OPTIONS", "fast_unwind_on_malloc=1");
        const std::string sanitizerOptions = withOptions("ASAN_OPTIONS", "detect_leaks=0");
        pid_ = ::fork();
        if (pid_ != 0) return pid_ > 0;
        if (::chdir(folder_.c_str()) != 0) std::_Exit(126);
        // A real window on the test's display, as a person's program has.
        ::setenv("DISPLAY", display_.name().c_str(), 1);
        ::unsetenv("SDL_VIDEODRIVER");
        ::unsetenv("ROVAN_HEADLESS");
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("GALLIUM_DRIVER", "llvmpipe", 1);
        ::setenv("LP_NUM_THREADS", "0", 1);
        e2e::shareShaderCache();
        ::setenv("LSAN_OPTIONS", leakOptions.c_str(), 1);
        ::setenv("ASAN_OPTIONS", sanitizerOptions.c_str(), 1);
        if (!std::freopen((folder_ + "/stderr.txt").c_str(), "w", stderr)) std::_Exit(126);
        ::execl(ROVAN_GAME_PROGRAM, "rovan", static_cast<char*>(nullptr));
        std::_Exit(127);
    }

    // Asks the program to end (an interrupt, as a terminal's Ctrl+C) and
    // waits; its exit code, or -1 when it did not end or was killed.
    int end() {
        if (pid_ <= 0) return -1;
        ::kill(pid_, SIGINT);
        const auto limit = std::chrono::steady_clock::now() + 60s;
        int status = 0;
        bool ended = false;
        while (!(ended = ::waitpid(pid_, &status, WNOHANG) == pid_) &&
               std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(20ms);
        if (!ended) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    bool running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

    // The program's window, once it is shown.
    bool findWindow() {
        const auto limit = std::chrono::steady_clock::now() + kStepPatience;
        while ((window_ = display_.window("Rovan")).empty() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(kLook);
        return !window_.empty() && display_.origin(window_, left_, top_);
    }

    void click(Point p) const { display_.click(window_, p.x, p.y); }
    void key(const std::string& name) const { display_.key(window_, name); }
    void type(const std::string& text) const { display_.type(text); }

    // The colour at a point of the window in the latest look.
    uint32_t colour(Point p) const { return shot_.at(left_ + p.x, top_ + p.y); }
    bool shows(Point p, uint32_t expected) const { return near(colour(p), expected); }
    // Pixels brighter than the popup's background in a rectangle of the
    // window (the lines of a text).
    int lightPixels(int l, int t, int r, int b) const {
        int n = 0;
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x) n += (colour({x, y}) & 0xff) > 0xb0;
        return n;
    }

    // The titles of the windows on the station's display (a message box
    // over the game shows here).
    std::string windows() const { return display_.tool("xdotool search --name . getwindowname %@"); }

    // Pixels of the colour `c` in a rectangle of the window.
    int pixelsOf(uint32_t c, int l, int t, int r, int b) const {
        int n = 0;
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x) n += near(colour({x, y}), c);
        return n;
    }

    // Looks until `seen` holds, saving the last look as "<who>-<step>.png"
    // in the gallery; false when the program ended or the patience ran out.
    bool waitToSee(const std::string& step, const std::function<bool(const Station&)>& seen) {
        const auto limit = std::chrono::steady_clock::now() + kStepPatience;
        bool ok = false;
        while (!ok && running() && std::chrono::steady_clock::now() < limit) {
            shot_ = display_.shot();
            ok = seen(*this);
            if (!ok) std::this_thread::sleep_for(kLook);
        }
        const std::string folder = e2e::picturesFolder();
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        testkit::writePng(folder + "/" + who_ + "-" + step + ".png", shot_.width, shot_.height, shot_.pixels);
        return ok;
    }

private:
    std::string who_;
    std::string folder_;
    testkit::XDisplay display_;
    pid_t pid_ = -1;
    std::string window_;
    int left_ = 0, top_ = 0;
    testkit::ScreenShot shot_;
};

bool mainMenu(const Station& s) {
    return s.shows(kGraphicsCorner, kMenuButtonRed) && s.shows(kUnderPopup, kMenuBackground);
}
// The cab's dial face: white at noon, greyer in the light of the morning
// the sample world's games start in; no page of the menus is that light
// there.
bool inWorld(const Station& s) {
    const uint32_t c = s.colour(kDial);
    const int r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
    return std::min({r, g, b}) >= 0xb0 && std::max({r, g, b}) - std::min({r, g, b}) <= 0x18;
}
int ownTruckLamps(const Station& s) {
    return s.pixelsOf(kRearLampRed, kOwnTruckLeft, kLampTop, kOwnTruckRight, kLampBottom);
}
int lampsBeside(const Station& s) {
    return s.pixelsOf(kRearLampRed, kViewLeft, kLampTop, kOwnTruckLeft - 1, kLampBottom) +
           s.pixelsOf(kRearLampRed, kOwnTruckRight + 1, kLampTop, kViewRight, kLampBottom);
}

#define SEES(station, step, predicate)                 \
    ASSERT_TRUE((station).waitToSee(step, predicate))  \
        << "not seen: " << step << "\nwindows:\n"      \
        << (station).windows() << "\nwarn.log:\n"      \
        << (station).read("warn.log") << "\nstderr:\n" \
        << (station).read("stderr.txt") << "\n(folder " << (station).folder() << ")"

// Holds a UDP port as another program would (0 when it cannot).
class PortHolder {
public:
    explicit PortHolder(int port) : socket_(::socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        a.sin_port = htons(static_cast<uint16_t>(port));
        held_ = socket_ >= 0 && ::bind(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~PortHolder() { release(); }
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;
    bool held() const { return held_; }
    void release() {
        if (socket_ >= 0) ::close(socket_);
        socket_ = -1;
        held_ = false;
    }

private:
    int socket_;
    bool held_ = false;
};

void expectCleanEnd(Station& s, int code, const std::vector<std::string>& allowed = e2e::kSessionWarnings) {
    const std::string errors = s.read("stderr.txt");
    const std::string warnings = s.read("warn.log");
    EXPECT_EQ(code, 0) << errors << "\nwarn.log:\n" << warnings << "\n(folder " << s.folder() << ")";
    EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
    for (const std::string& line : e2e::unexpectedWarnings(warnings, allowed))
        ADD_FAILURE() << "unexpected warning: " << line;
    for (const std::string& line : e2e::simulationErrors(s.read("aimsg.log")))
        ADD_FAILURE() << "simulation error: " << line;
}

TEST(E2eMenuJoin, TwoFreshWorldsPlayTogetherThroughTheMenus) {
    Station host("host"), guest("guest");
    ASSERT_FALSE(host.display().name().empty()) << "Xvfb did not start";
    ASSERT_FALSE(guest.display().name().empty()) << "Xvfb did not start";
    ASSERT_TRUE(host.writeWorld());
    ASSERT_TRUE(guest.writeWorld());
    const int port = freePort();
    ASSERT_NE(port, 0);
    platform::profileWriteString(host.folder() + "/truck.ini", "ENV", kHostPortKey, std::to_string(port));
    platform::profileFlushCache();

    ASSERT_TRUE(host.start());
    ASSERT_TRUE(guest.start());
    ASSERT_TRUE(host.findWindow());
    ASSERT_TRUE(guest.findWindow());
    SEES(host, "main menu", mainMenu);
    SEES(guest, "main menu", mainMenu);

    host.click(kMultiplayerButton);
    SEES(host, "multiplayer", [](const Station& s) { return s.shows(kHostCorner, kPageButtonBlue); });
    // Another program holds the port: the host cannot open it and says why,
    // on the page and in its log (the port, the system's reason, where the
    // port is set).
    PortHolder other(port);
    ASSERT_TRUE(other.held());
    host.click(kHostButton);
    SEES(host, "host", [](const Station& s) { return s.shows(kNextCorner, kPageButtonBlue); });
    host.click(kNextButton);
    SEES(host, "port taken", [](const Station& s) {
        return s.shows(kMessageOkCorner, kPopupOkGreen) &&
               s.lightPixels(kReasonLeft, kReasonTop, kReasonRight, kReasonBottom) > 100;
    });
    const std::string refusal = host.read("warn.log");
    EXPECT_NE(refusal.find("port " + std::to_string(port) + " (Address already in use)"), std::string::npos)
        << refusal;
    EXPECT_NE(refusal.find("hostport in [ENV] of truck.ini"), std::string::npos) << refusal;
    host.click(kMessageOk);
    other.release();
    // (A button clicked before keeps the focus: its picture is the lit one.)
    SEES(host, "multiplayer again", [](const Station& s) { return s.shows(kJoinCorner, kPageButtonBlue); });
    host.click(kHostButton);
    SEES(host, "host again", [](const Station& s) {
        return s.shows(kNextCorner, kPageButtonBlue) || s.shows(kNextCorner, kPageButtonLit);
    });
    host.click(kNextButton);
    SEES(host, "waiting for guests", [](const Station& s) { return s.shows(kHostOkCorner, kPopupOkGreen); });
    const int hostLineOnly =
        host.lightPixels(kGuestLineLeft, kGuestLineTop, kGuestLineRight, kGuestLineBottom);
    EXPECT_EQ(hostLineOnly, 0) << "a guest is listed before any joined";

    guest.click(kMultiplayerButton);
    SEES(guest, "multiplayer", [](const Station& s) { return s.shows(kJoinCorner, kPageButtonBlue); });
    guest.click(kJoinButton);
    SEES(guest, "address", [](const Station& s) { return s.shows(kAddressOkCorner, kPopupOkGreen); });
    guest.click(kAddressField);
    guest.type("127.0.0.1:" + std::to_string(port));
    guest.click(kAddressOk);

    // The guest's driver (a name of its own) is listed under the host's.
    SEES(host, "guest listed", [](const Station& s) {
        return s.shows(kHostOkCorner, kPopupOkGreen) &&
               s.lightPixels(kGuestLineLeft, kGuestLineTop, kGuestLineRight, kGuestLineBottom) > 20;
    });
    host.click(kHostOk);
    SEES(host, "connection screen", [](const Station& s) { return s.shows(kStartCorner, kPageButtonBlue); });
    // The guest is in the world by now and plays, while the host reads the
    // stations' list a while before starting, as a person does: what the
    // host announced meanwhile reaches the guest, and the guest's game goes on.
    std::this_thread::sleep_for(kHostReadsTheList);
    SEES(guest, "in the world before the host starts", inWorld);
    host.click(kStartButton);
    SEES(host, "in the world", inWorld);
    SEES(guest, "in the world", inWorld);
    // Some seconds of play on both stations.
    std::this_thread::sleep_for(10s);
    SEES(host, "playing", inWorld);
    SEES(guest, "playing", inWorld);
    // The outside view ("V") shows the station's truck from behind, and the
    // other station's truck beside it, each at its own start place a lane
    // apart: the host's copy of the guest's truck on its left, the guest's
    // copy of the host's on its right.
    for (Station* s : {&host, &guest}) {
        s->key("v");
        SEES(*s, "outside view, the other's truck beside", [](const Station& st) {
            return !inWorld(st) && ownTruckLamps(st) >= kTruckLamps && lampsBeside(st) >= kTruckLamps / 2;
        });
    }
    // Back to the cab.
    for (Station* s : {&host, &guest}) {
        s->key("v");
        SEES(*s, "cab again", inWorld);
    }

    // The host's main-menu command ends the game for both.
    host.key("Escape");
    SEES(host, "esc menu", [](const Station& s) { return s.shows(kEscMainMenuCorner, kPageButtonBlue); });
    host.click(kEscMainMenu);
    SEES(host, "back in the main menu", mainMenu);
    // The guest is told that the host ended the game; its OK leaves the
    // main menu.
    SEES(guest, "told the host ended the game", [](const Station& s) {
        return s.shows(kGraphicsCorner, kMenuButtonRed) && s.shows(kMessageOkCorner, kPopupOkGreen) &&
               s.lightPixels(kReasonLeft, 285, kReasonRight, 310) > 20;
    });
    guest.click(kMessageOk);
    SEES(guest, "back in the main menu", mainMenu);

    expectCleanEnd(guest, guest.end());
    std::vector<std::string> hostWarnings = e2e::kSessionWarnings;
    hostWarnings.push_back("The game could not be hosted on port " + std::to_string(port) +
                           " (Address already in use)");
    expectCleanEnd(host, host.end(), hostWarnings);
}

}  // namespace
