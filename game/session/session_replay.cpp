// The first frame of a replayed session.
#include "game/session/session_replay.h"

#include <cstdint>

#include "engine/warning_log.h"
#include "game/session/game_session.h"
#include "net/net_history.h"
#include "net/net_world.h"

namespace {

constexpr long kTrailerBytes = 16;

// Built byte by byte, so the result does not depend on the machine's byte order or on the
// alignment of p. The cast to signed makes a set top bit negative: the bytes 00 FF FF FF give
// -256.
int32_t littleEndianWord(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

int recordingFrameCount(std::FILE* file) {
    if (!file) return -1;
    const long kept = std::ftell(file);
    uint8_t trailer[kTrailerBytes];
    const bool read = std::fseek(file, 0, SEEK_END) == 0 && std::ftell(file) >= kTrailerBytes &&
                      std::fseek(file, -kTrailerBytes, SEEK_END) == 0 &&
                      std::fread(trailer, 1, sizeof trailer, file) == sizeof trailer;
    // Put back before the outcome is checked, so a file that is too short or damaged also keeps
    // its place.
    if (kept >= 0) std::fseek(file, kept, SEEK_SET);
    if (!read) return -1;
    const int32_t marker = littleEndianWord(trailer);
    const int32_t length = littleEndianWord(trailer + 4);
    const int32_t count = littleEndianWord(trailer + 8);
    const int32_t lengthAgain = littleEndianWord(trailer + 12);
    // The length stands on both sides of the count, so a cut or shifted trailer fails one of the
    // tests. A negative count is refused because -1 is the failure value.
    if (marker != NetHistory::kTrailerMarker || length != NetHistory::kTrailerBody ||
        lengthAgain != NetHistory::kTrailerBody || count < 0)
        return -1;
    return count;
}

void startSessionReplay(qvNetWorld& world) {
    NetHistory& history = world.history;
    history.playback = 1;
    history.replaySpeed = 1.0;
    history.replayTime = 0;
    // A restart of the replayed game plays the recording from its start.
    history.rewind();
    // Read after the rewind. The count is taken from the end of the file, but the position is
    // restored, so sendFrame still begins with the first record.
    const int frames = recordingFrameCount(history.file);
    if (frames < 0) warning("The recording has no frame count", 0);
    session().replayFrames = frames < 0 ? 0 : frames;
    if (history.file) world.sendFrame();
}
