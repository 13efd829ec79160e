// The animation history: a recording of a game as the frame-by-frame
// sequence of every event packet the networked system view sent, queued or
// received, cut into frames by frame headers with the frame number and the
// game time. Replaying feeds the same packets back through the view's record
// applier, at any speed, backwards too, blending between two recorded frames
// or one frame at a time.
//
// The file ("%s.tr") is a sequence of records that can be walked both ways:
// marker, body length L, L bytes, L again (little-endian 32-bit integers).
//   file header   -4096, L 0
//   packet        -1,    L n: the event packet's bytes
//   frame header  -16,   L 8: frame number, game time in milliseconds
//                 -16,   L 4: older form, read only: seconds in the upper 12
//                        bits, frame number in the lower 20
//   trailer       -256,  L 4: the number of frames
// A frame holds the send list's packet, the frame header, then the queued
// and the received packets.
//
// A file cut short after some whole frames (a recording whose program was
// ended) replays up to its last whole frame and holds there as at its
// trailer: the packets of the frame cut in two are never applied, and the
// replay still turns back. Any other damage (a length outside
// 0 … 1,000,000, a record that runs past the end or whose lengths disagree,
// no frame at all) ends the replay with a warning; a packet is applied only
// when the whole of it was read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "net/event_packet.h"

class NetHistory {
public:
    static constexpr int32_t kFileHeaderMarker = -4096;
    static constexpr int32_t kPacketMarker = -1;
    static constexpr int32_t kFrameMarker = -16;
    static constexpr int32_t kTrailerMarker = -256;
    static constexpr int32_t kFrameBody = 8;
    static constexpr int32_t kOldFrameBody = 4;
    static constexpr int32_t kTrailerBody = 4;
    static constexpr int32_t kMaxPacketSize = 1000000;
    static constexpr uint32_t kOldFrameNumberMask = 0xFFFFF;
    static constexpr int kOldSecondsShift = 20;

    // Applies one replayed record at the packet's cursor.
    class Player {
    public:
        virtual ~Player() = default;
        virtual int applyRecord(EventPacket* packet, int interpolate, float t) = 0;
    };

    explicit NetHistory(Player& player);
    // Closes the file (with its trailer when recording).
    ~NetHistory();
    NetHistory(const NetHistory&) = delete;
    NetHistory& operator=(const NetHistory&) = delete;

    // The game's ways of opening the file: a new recording (recording on),
    // or a replay from the start (playback on, speed 1, time 0). False when
    // the file does not open.
    bool openForRecording(const char* path);
    bool openForPlayback(const char* path);

    void writeHistoryHeader();
    void closeHistory();
    // Records a packet (only when recording into a file).
    void writePacket(const void* bytes, int length);
    // Counts the frame and records its header with the game time.
    void writeFrameHeader(double totalTimeSeconds);

    // Reads and applies the rest of a packet record whose marker was read;
    // -1 when the file is damaged there (the replay has ended).
    int replayPacket(int interpolate, float t);
    // Applies the records up to and including the next frame header; stops
    // before the trailer.
    void playFrame(int interpolate, float t);
    // The next or previous frame header's time in milliseconds, or -1.
    int seekFrame(bool forward);
    // The recorded frames around a target time: returns the earlier, puts
    // the later into *next, and leaves the file before the earlier frame's
    // packets.
    int findFrames(int target, int* next);
    // The replay of one game frame of `frameStep` seconds.
    void replayStep(double frameStep);
    // A replay from its beginning again (a restart of the replayed game):
    // the file's first record, no frame read, time 0. A damaged file stays
    // ended.
    void rewind();

    // The replay ended because the file is damaged.
    bool damaged() const { return damaged_; }

    // The fields the game sets.
    std::FILE* file = nullptr;
    int playback = 0;
    int recording = 0;
    int frameCounter = 0;  // frames written, or the frame number last read
    int stepDirection = 0;
    double replaySpeed = 1.0;  // history milliseconds per game millisecond
    double replayTime = 0;     // history milliseconds

private:
    // Reading goes through a window of the file around the position, so a
    // walk back over many small records costs few reads of the file.
    static constexpr int64_t kCacheWindow = 64 * 1024;

    // Takes up a file the game has set (its position, its size).
    void syncFile();
    bool readBytes(void* out, size_t n);
    bool readWord(int32_t* value);
    void writeWord(int32_t value);
    int64_t tell();
    bool seekTo(int64_t position);
    int64_t fileSize();
    // Ends the replay with a warning.
    void damage(const char* text, long number);
    // Reads the body of a frame header whose marker was read; its time or -1.
    int readFrameHeader();
    bool skipRecord();
    // Where the last whole frame of a file cut short ends (past its frame
    // header); -1 for a whole file (one with its trailer) or one without a
    // whole frame. Found once per file by walking its records.
    int64_t cutEnd();
    // Whether a forward read standing at the cut must hold there.
    bool atCut();

    Player& player_;
    EventPacket packet_;
    std::vector<uint8_t> body_;
    bool damaged_ = false;
    std::FILE* sizedFile_ = nullptr;
    int64_t size_ = 0;
    int64_t position_ = 0;
    int64_t cacheBase_ = 0;
    int64_t cutEnd_ = -1;
    bool cutEndKnown_ = false;
    std::vector<uint8_t> cache_;
};
