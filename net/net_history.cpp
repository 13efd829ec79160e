// Recording into and replaying from the animation history file.
#include "net/net_history.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "net/net_hooks.h"
#include "platform/fs.h"

namespace {

// Writes a history file as records of marker, length, body and the same length again, and replays
// it. With the length at both ends, seekFrame can walk the records either way and hands their
// packets to the player as it goes. Reads use the class's own position and a cached window, which
// syncFile starts afresh when the file handle changes. replayStep finds the frames around its
// clock with findFrames, then plays them with playFrame. A record that does not hold together goes
// to damage, which ends the playback until a file is opened again.
constexpr int64_t kWord = 4;
// Marker, length and trailing length around a record's body.
constexpr int64_t kEnvelope = 3 * kWord;
// Below this speed, in either direction, the clock counts as standing, and only then does a
// pending step take effect.
constexpr double kStandStill = 0.00001;

}  // namespace

NetHistory::NetHistory(Player& player) : player_(player) {
    body_.reserve(4096);
}

NetHistory::~NetHistory() {
    closeHistory();
}

bool NetHistory::openForRecording(const char* path) {
    // Finishes a file still open, with its trailer if it was being recorded. The header is left to
    // writeHistoryHeader, which must come before the first record, because the backward walk ends
    // at it.
    closeHistory();
    file = path ? platform::openFile(path, "wb") : nullptr;
    if (!file) return false;
    recording = 1;
    playback = 0;
    frameCounter = 0;
    damaged_ = false;
    return true;
}

bool NetHistory::openForPlayback(const char* path) {
    closeHistory();
    file = path ? platform::openFile(path, "rb") : nullptr;
    if (!file) return false;
    playback = 1;
    recording = 0;
    replaySpeed = 1.0;
    replayTime = 0;
    frameCounter = 0;
    stepDirection = 0;
    damaged_ = false;
    return true;
}

// Resets the reader's state when file is another handle than last time. The size is measured once
// per handle, so reads stay within the length found at that moment.
void NetHistory::syncFile() {
    if (file == sizedFile_) return;
    sizedFile_ = file;
    cutEndKnown_ = false;
    cutEnd_ = -1;
    cacheBase_ = 0;
    cache_.clear();
    size_ = 0;
    position_ = 0;
    if (!file) return;
    position_ = ftello(file);
    fseeko(file, 0, SEEK_END);
    size_ = ftello(file);
    fseeko(file, position_, SEEK_SET);
}

bool NetHistory::readBytes(void* out, size_t n) {
    syncFile();
    if (!file || position_ < 0 || static_cast<int64_t>(n) > size_ - position_) return false;
    uint8_t* bytes = static_cast<uint8_t*>(out);
    // A window begins at most half its length before the position, so a read of up to half a
    // window fits in it whole; a longer one might not.
    if (n > kCacheWindow / 2) {
        // A large packet is read past the cache.
        if (fseeko(file, static_cast<off_t>(position_), SEEK_SET) != 0 || std::fread(bytes, 1, n, file) != n)
            return false;
        position_ += static_cast<int64_t>(n);
        return true;
    }
    const int64_t end = cacheBase_ + static_cast<int64_t>(cache_.size());
    if (position_ < cacheBase_ || position_ + static_cast<int64_t>(n) > end) {
        // A window around the position serves walks in either direction.
        const int64_t base = std::max<int64_t>(0, position_ - kCacheWindow / 2);
        const int64_t length = std::min<int64_t>(kCacheWindow, size_ - base);
        cache_.resize(static_cast<size_t>(length));
        if (fseeko(file, static_cast<off_t>(base), SEEK_SET) != 0 ||
            std::fread(cache_.data(), 1, cache_.size(), file) != cache_.size()) {
            // A partly filled window must not serve the next read; an empty one makes that read
            // load again.
            cache_.clear();
            return false;
        }
        cacheBase_ = base;
    }
    std::memcpy(bytes, cache_.data() + (position_ - cacheBase_), n);
    position_ += static_cast<int64_t>(n);
    return true;
}

bool NetHistory::readWord(int32_t* value) {
    uint8_t b[4];
    if (!readBytes(b, sizeof b)) return false;
    *value = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                  (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
    return true;
}

void NetHistory::writeWord(int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                          static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
    std::fwrite(b, 1, 4, file);
}

int64_t NetHistory::tell() {
    syncFile();
    return position_;
}

int64_t NetHistory::fileSize() {
    syncFile();
    return size_;
}

bool NetHistory::seekTo(int64_t position) {
    syncFile();
    if (!file || position < 0 || position > size_) return false;
    position_ = position;
    return true;
}

// Gives the offset after the last whole frame header when the file stops without a trailer, or -1
// when there is no such cut or no whole frame. With a 12-byte file header, a packet of 20 body
// bytes and a frame header with two body words, the records end at 12, 44 and 64; if the file
// stops at byte 70, the result is 64.
int64_t NetHistory::cutEnd() {
    syncFile();
    if (cutEndKnown_) return cutEnd_;
    // The answer is kept per file, since playFrame and seekFrame ask before each record and the
    // walk may cover the whole file.
    cutEndKnown_ = true;
    cutEnd_ = -1;
    if (!file) return cutEnd_;
    const int64_t back = position_;
    int64_t at = 0, lastFrameEnd = -1;
    // Records are followed by their leading lengths as the forward reader
    // follows them; only the end of the file counts as a cut. A trailer or
    // a length no reader follows leaves the file to the reader's own checks.
    while (at < size_) {
        int32_t marker = 0, length = 0;
        if (at + 2 * kWord > size_) break;
        if (!seekTo(at) || !readWord(&marker) || !readWord(&length) || marker == kTrailerMarker || length < 0) {
            lastFrameEnd = -1;
            break;
        }
        if (at + kEnvelope + length > size_) break;
        at += kEnvelope + length;
        if (marker == kFrameMarker) lastFrameEnd = at;
    }
    seekTo(back);
    cutEnd_ = lastFrameEnd;
    return cutEnd_;
}

bool NetHistory::atCut() {
    const int64_t end = cutEnd();
    // Packets behind the last whole frame header are left unplayed, as the header that closes
    // their frame is not there.
    return end >= 0 && tell() >= end;
}

void NetHistory::damage(const char* text, long number) {
    net::netWarning(text, number);
    damaged_ = true;
    playback = 0;
}

void NetHistory::writeHistoryHeader() {
    if (!file || !recording) return;
    writeWord(kFileHeaderMarker);
    writeWord(0);
    writeWord(0);
}

void NetHistory::closeHistory() {
    if (!file) return;
    if (recording) {
        writeWord(kTrailerMarker);
        writeWord(kTrailerBody);
        writeWord(frameCounter);
        writeWord(kTrailerBody);
        recording = 0;
    }
    std::fclose(file);
    file = nullptr;
    // A later file may get the same handle address, so the old one is forgotten here to make
    // syncFile start afresh.
    sizedFile_ = nullptr;
}

void NetHistory::writePacket(const void* bytes, int length) {
    if (!file || !recording || !bytes || length < 0) return;
    writeWord(kPacketMarker);
    writeWord(length);
    std::fwrite(bytes, 1, static_cast<size_t>(length), file);
    writeWord(length);
}

void NetHistory::writeFrameHeader(double totalTimeSeconds) {
    if (!file || !recording) return;
    ++frameCounter;
    const double ms = std::trunc(totalTimeSeconds * 1000.0);
    // Casting a double outside the int range is undefined, so the time is held at the limits
    // first. 12.3456 seconds becomes 12345.
    const int32_t time = ms > INT_MAX ? INT_MAX : ms < INT_MIN ? INT_MIN : static_cast<int32_t>(ms);
    writeWord(kFrameMarker);
    writeWord(kFrameBody);
    writeWord(frameCounter);
    writeWord(time);
    writeWord(kFrameBody);
}

int NetHistory::replayPacket(int interpolate, float t) {
    if (damaged_) return -1;
    int32_t n = 0;
    if (!readWord(&n)) {
        damage("Animation history ends inside a record", 0);
        return -1;
    }
    if (n < 0 || n > kMaxPacketSize) {
        damage("Animation history by frame has too long size", n);
        return -1;
    }
    // Checked before the buffer grows, so a false length allocates nothing for bytes the file does
    // not have.
    if (tell() + n + kWord > fileSize()) {
        damage("Animation history ends inside a record", n);
        return -1;
    }
    body_.resize(static_cast<size_t>(n));
    int32_t trailing = 0;
    if ((n > 0 && !readBytes(body_.data(), body_.size())) || !readWord(&trailing)) {
        damage("Animation history ends inside a record", n);
        return -1;
    }
    if (trailing != n) {
        damage("Animation history record lengths differ", trailing);
        return -1;
    }
    packet_.assign(body_.data(), n);
    packet_.rewind();
    // applyRecord is called at least once, even for a packet that is empty or was refused, so a
    // player must check recordType itself. An unknown type ends the loop, and the packet still
    // counts as played.
    do {
        player_.applyRecord(&packet_, interpolate, t);
    } while (packet_.next() == EventPacket::kRecord);
    return 0;
}

// Expects the position just after the marker and returns the frame's time in milliseconds. The
// one-word layout holds the frame number under a mask and whole seconds in the bits above the
// shift, hence the factor 1000.
int NetHistory::readFrameHeader() {
    int32_t length = 0, first = 0, time = 0, trailing = 0;
    if (!readWord(&length)) {
        damage("Animation history ends inside a record", 0);
        return -1;
    }
    if (length == kOldFrameBody) {
        if (!readWord(&first) || !readWord(&trailing)) {
            damage("Animation history ends inside a record", length);
            return -1;
        }
        const uint32_t packed = static_cast<uint32_t>(first);
        frameCounter = static_cast<int>(packed & kOldFrameNumberMask);
        return static_cast<int>(packed >> kOldSecondsShift) * 1000;
    }
    if (length != kFrameBody) {
        damage("Animation history frame header of a wrong size", length);
        return -1;
    }
    if (!readWord(&first) || !readWord(&time) || !readWord(&trailing)) {
        damage("Animation history ends inside a record", length);
        return -1;
    }
    frameCounter = first;
    return time;
}

bool NetHistory::skipRecord() {
    int32_t length = 0;
    if (!readWord(&length) || length < 0 || !seekTo(tell() + length + kWord)) {
        damage("Animation history record runs past the end of the file", length);
        return false;
    }
    return true;
}

void NetHistory::rewind() {
    if (!file || !playback) return;
    seekTo(0);
    frameCounter = 0;
    replayTime = 0;
    stepDirection = 0;
}

void NetHistory::playFrame(int interpolate, float t) {
    if (!file || damaged_) return;
    const int64_t mark = tell();
    for (;;) {
        if (atCut()) {
            seekTo(mark);
            return;
        }
        int32_t marker = 0;
        if (!readWord(&marker)) {
            damage("Animation history ends without its trailer", 0);
            return;
        }
        switch (marker) {
            case kFrameMarker:
                readFrameHeader();
                return;
            case kTrailerMarker:
                // Back to where the call began, so a later call meets the trailer again instead of
                // running past it. Packets read on the way have been applied already.
                seekTo(mark);
                return;
            case kPacketMarker:
                if (replayPacket(interpolate, t) < 0) return;
                break;
            default:
                if (!skipRecord()) return;
        }
    }
}

// Crosses one frame and applies its packets without interpolation. Forward, it returns the time of
// the header it reaches and stands after it. Backward, it returns the time of the header it stood
// behind and ends before that frame's packets; if it meets the file header first the result is -1,
// though the position has moved.
int NetHistory::seekFrame(bool forward) {
    if (!file || damaged_) return -1;
    if (forward) {
        const int64_t mark = tell();
        for (;;) {
            if (atCut()) {
                seekTo(mark);
                return -1;
            }
            int32_t marker = 0;
            if (!readWord(&marker)) {
                damage("Animation history ends without its trailer", 0);
                return -1;
            }
            switch (marker) {
                case kTrailerMarker:
                    seekTo(mark);
                    return -1;
                case kPacketMarker:
                    if (replayPacket(0, 0) < 0) return -1;
                    break;
                case kFrameMarker:
                    return readFrameHeader();
                default:
                    if (!skipRecord()) return -1;
            }
        }
    }

    // Backwards: the file stands just after a frame header H.
    const int64_t after = tell();
    int32_t length = 0, marker = 0, first = 0, time = 0;
    // A frame header can be read from its end because the length is repeated there. If it ends at
    // 64 with 8 body bytes, the trailing length is at 60, the marker at 44, the number at 52 and
    // the time at 56.
    if (after < kEnvelope || !seekTo(after - kWord) || !readWord(&length)) return -1;
    if (length != kOldFrameBody && length != kFrameBody) return -1;
    // Not after a frame header: there is no frame here to go back from.
    if (!seekTo(after - kEnvelope - length) || !readWord(&marker) || marker != kFrameMarker) return -1;
    int result;
    if (length == kOldFrameBody) {
        if (!seekTo(after - 2 * kWord) || !readWord(&first)) return -1;
        const uint32_t packed = static_cast<uint32_t>(first);
        frameCounter = static_cast<int>(packed & kOldFrameNumberMask);
        result = static_cast<int>(packed >> kOldSecondsShift) * 1000;
    } else {
        if (!seekTo(after - 3 * kWord) || !readWord(&first) || !readWord(&time)) return -1;
        frameCounter = first;
        result = time;
    }
    // The trailing length of the record before H.
    int64_t c = after - kEnvelope - length - kWord;
    for (;;) {
        int32_t d = 0;
        if (c < 0 || !seekTo(c) || !readWord(&d) || d < 0 || c - d - 2 * kWord < 0) {
            damage("Animation history record runs past the start of the file", d);
            return -1;
        }
        // c is the offset of the trailing length: with c 40 and d 20 the record starts at 12. Both
        // lengths must agree before the marker is acted on.
        const int64_t start = c - d - 2 * kWord;
        int32_t leading = 0;
        if (!seekTo(start) || !readWord(&marker) || !readWord(&leading) || leading != d) {
            damage("Animation history record lengths differ", d);
            return -1;
        }
        const int64_t afterMarker = start + kWord;
        seekTo(afterMarker);
        if (marker == kFrameMarker || marker == kFileHeaderMarker) {
            if (marker == kFileHeaderMarker) result = -1;
            seekTo(afterMarker + d + 2 * kWord);
            return result;
        }
        if (marker == kPacketMarker) {
            // The frame's packets are applied newest first.
            if (replayPacket(0, 0) < 0) return -1;
        }
        // One word before this record's start, where the trailing length of the record before it
        // stands.
        c = afterMarker - 2 * kWord;
    }
}

// Returns the earlier of the two frame times around target and puts the later in *next. With
// frames at 100, 200 and 300, a search from the file's start for 250 returns 200 with *next 300,
// and the position goes back to before the packets of 200 so that playFrame can apply them.
int NetHistory::findFrames(int target, int* next) {
    const int64_t start = tell();
    int c = seekFrame(true);
    if (c == -1) c = seekFrame(false);
    int result = c;
    if (c < target) {
        int64_t before = start;
        for (;;) {
            const int64_t here = tell();
            const int e = seekFrame(true);
            if (e == -1 || damaged_) {
                *next = result;
                return result;
            }
            if (e > target) {
                *next = e;
                seekTo(before);
                return result;
            }
            result = e;
            before = here;
        }
    }
    // The first step back gives the time of the frame just crossed once more. With frames at 100,
    // 200, 300 and 400, target 250 and 400 just crossed, the times come as 400, 300, 200, so the
    // result is 200 with *next 300.
    for (;;) {
        const int e = seekFrame(false);
        if (e == -1 || damaged_) {
            *next = result;
            return result;
        }
        if (e < target) {
            *next = result;
            return e;
        }
        result = e;
    }
}

void NetHistory::replayStep(double frameStep) {
    if (!playback || !file) return;
    if (replayTime == 0) playFrame(0, 0);
    const double clamped = std::fmax(std::fmin(replayTime, INT_MAX), INT_MIN);
    const int target = static_cast<int>(clamped);
    int next = 0;
    if (std::fabs(replaySpeed) < kStandStill && stepDirection != 0) {
        // A clock standing exactly on a frame shows that frame, so a step
        // forward goes to the frame after it: the search looks a
        // millisecond on (backwards the frame on the clock is the later).
        const int from = stepDirection > 0 && target < INT_MAX ? target + 1 : target;
        const int before = findFrames(from, &next);
        playFrame(0, 0);
        // The clock goes past the later frame or short of the earlier one, so that the next step
        // finds another. With frames at 200 and 300, a step forward from 200 sets 301, and a step
        // back from there sets 299.
        replayTime = stepDirection > 0 ? static_cast<double>(next) + 1 : static_cast<double>(before) - 1;
    } else {
        const int before = findFrames(target, &next);
        playFrame(0, 0);
        float t;
        // A clock before the earlier frame gives 0 and one past the later frame gives 1; equal
        // times are caught before the division. Frames at 200 and 300 with the clock at 250 give
        // 0.5.
        if (next < before || before > replayTime)
            t = 0;
        else if (next < replayTime)
            t = 1;
        else if (before == next)
            t = 0;
        else
            // Frame times are a peer's or a file's words: their distance
            // may not fit an int.
            t = static_cast<float>((replayTime - before) /
                                   (static_cast<double>(next) - static_cast<double>(before)));
        playFrame(1, t);
        // frameStep is in seconds and the clock in milliseconds: 0.02 at speed 2 adds 40. A
        // negative speed runs the clock back.
        replayTime += frameStep * replaySpeed * 1000.0;
    }
    // A step request lasts one call, and one made while the clock runs is dropped.
    stepDirection = 0;
}
