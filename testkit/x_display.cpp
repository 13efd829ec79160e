// XDisplay; see x_display.h.
#include "testkit/x_display.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace testkit {

namespace {

// The fields of an XWD file's header (big-endian 32-bit words) that the
// reader needs, by their word index.
constexpr int kXwdHeaderSize = 0, kXwdWidth = 4, kXwdHeight = 5, kXwdByteOrder = 7, kXwdBitsPerPixel = 11,
              kXwdBytesPerLine = 12, kXwdColours = 19, kXwdHeaderWords = 25;
constexpr int kXwdColourEntrySize = 12;

uint32_t bigEndianWord(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    // The cast matters where `char` is signed: a byte of 0x80 would otherwise spread ones over the
    // higher bits.
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
    return v;
}

// The picture of an XWD file of a 24-bit TrueColor screen (24 or 32 bits a
// pixel); empty when the file is anything else or cut short.
ScreenShot readXwd(const std::string& file) {
    ScreenShot shot;
    if (file.size() < kXwdHeaderWords * 4u) return shot;
    auto word = [&file](int index) { return bigEndianWord(file, static_cast<size_t>(index) * 4); };
    const uint32_t width = word(kXwdWidth), height = word(kXwdHeight), bits = word(kXwdBitsPerPixel);
    const uint32_t line = word(kXwdBytesPerLine);
    if ((bits != 24 && bits != 32) || width == 0 || height == 0 || width > 8192 || height > 8192) return shot;
    const size_t step = bits / 8;
    // The pixels come after the header, whose own size word also covers the window's name, and
    // after the colour table of 12 bytes an entry.
    const size_t start = static_cast<size_t>(word(kXwdHeaderSize)) +
                         static_cast<size_t>(word(kXwdColours)) * kXwdColourEntrySize;
    // A line may be padded beyond its pixels, so rows are stepped by `line`; 1024 pixels of 32
    // bits need at least 4096 bytes.
    if (line < width * step || start + static_cast<size_t>(line) * height > file.size()) return shot;
    const bool leastFirst = word(kXwdByteOrder) == 0;
    shot.width = static_cast<int>(width);
    shot.height = static_cast<int>(height);
    shot.pixels.resize(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // With the most significant byte first and 32 bits a pixel, blue is p[3], green p[2]
            // and red p[1]; p[0] is unused.
            const auto* p =
                reinterpret_cast<const uint8_t*>(file.data() + start + size_t{y} * line + x * step);
            // Blue, green, red from the least significant byte up.
            const uint32_t b = leastFirst ? p[0] : p[step - 1], g = leastFirst ? p[1] : p[step - 2],
                           r = leastFirst ? p[2] : p[step - 3];
            shot.pixels[size_t{y} * width + x] = (r << 16) | (g << 8) | b;
        }
    return shot;
}

// A tool that cannot start or exits with an error is not reported: the caller gets whatever was
// printed, or nothing. Appending by count keeps zero bytes, which a binary picture needs.
std::string runTool(const std::string& line) {
    std::string out;
    if (std::FILE* pipe = ::popen(line.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

}  // namespace

uint32_t ScreenShot::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

// Xvfb picks the display itself and writes its number to the pipe named by `-displayfd`, so the
// constructor blocks until that line arrives or the pipe closes. If nothing arrives, `name_` stays
// empty.
XDisplay::XDisplay() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(fds[0]);
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        const std::string fd = std::to_string(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                 static_cast<char*>(nullptr));
        // `_Exit` skips the exit handlers and stream buffers that the fork copied from the parent;
        // the pipe closing with the child then tells the parent that nothing started.
        std::_Exit(127);
    }
    ::close(fds[1]);
    // The parent's own write end has to be closed before this, or a child that died would never
    // bring the read to an end.
    std::string number;
    char c = 0;
    while (pid_ > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
}

XDisplay::~XDisplay() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    // Polling gives the server five seconds to leave on SIGTERM. After that SIGKILL, which cannot
    // be ignored, lets the blocking wait end, and the child is reaped.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (::waitpid(pid_, nullptr, WNOHANG) != pid_) {
        if (std::chrono::steady_clock::now() > limit) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string XDisplay::tool(const std::string& command) const {
    std::string out = runTool("DISPLAY=" + name_ + " " + command + " 2>/dev/null");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

std::string XDisplay::window(const std::string& title) const {
    const std::string found = tool("xdotool search --onlyvisible --name '^" + title + "$'");
    return found.substr(0, found.find('\n'));
}

void XDisplay::click(const std::string& window, int x, int y) const {
    // The pointer rests a moment before the press, as a hand's would: the
    // program sees the move in one frame and the press in a later one.
    tool("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
         " sleep 0.3 click 1");
}

void XDisplay::type(const std::string& text) const {
    // Single quotes make the shell leave spaces and `$` alone; the text itself must hold no single
    // quote.
    tool("xdotool type --delay 100 '" + text + "'");
}

void XDisplay::key(const std::string& window, const std::string& name) const {
    // Without a window manager X by default sends keys to the window under the pointer, so the
    // pointer goes there first. The window must cover the point (400, 300).
    tool("xdotool mousemove --window " + window + " 400 300 key " + name);
}

bool XDisplay::origin(const std::string& window, int& x, int& y) const {
    const std::string geometry = tool("xdotool getwindowgeometry --shell " + window);
    const size_t ax = geometry.find("X="), ay = geometry.find("Y=");
    if (ax == std::string::npos || ay == std::string::npos) return false;
    x = std::atoi(geometry.c_str() + ax + 2);
    y = std::atoi(geometry.c_str() + ay + 2);
    return true;
}

ScreenShot XDisplay::shot() const {
    // This bypasses `tool`, which strips line ends from the end of its output: a last byte of 0x0A
    // or 0x0D here is pixel data.
    return readXwd(runTool("xwd -root -silent -display " + name_ + " 2>/dev/null"));
}

}  // namespace testkit
