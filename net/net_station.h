// A station's place in a network game and the handshake that gives it one.
// One station hosts the session "qvgroup"; the others join it, announce
// themselves with their player's name and are given a station index, which
// decides the range of network ids the station hands out. The game's
// multiplayer screen drives the handshake from its per-frame step: the host
// calls hostSession and then serveJoinRequests every frame, a joining
// station calls joinSession until it is accepted and then receiveHostData
// until the host's start data arrives.
//
// The handshake travels as records of event packets:
//   data 902  joining station → all: its text (the player's name) and a zero
//   data 901  host → requester: station index, accept code (255 refused),
//             the host's text and a zero
//   int 902   any → host: a probe, answered by the int record 901, value 0
//   data 950  host → joining station: the game's start data
#pragma once

#include <cstdint>
#include <map>

class NetGate;
class EventPacket;
struct ByteBuffer;

class NetStation {
public:
    // Places of a station.
    static constexpr int kNotPlaced = 0;
    static constexpr int kAccepted = 1;  // a joining station the host accepted
    static constexpr int kHosting = 2;

    // Message numbers of the handshake.
    static constexpr int kAnswerId = 901;
    static constexpr int kRequestId = 902;
    static constexpr int kStartDataId = 950;

    static constexpr int kRefused = 255;
    // The last station index (a byte on the wire); requests beyond it are
    // refused.
    static constexpr int kLastStationIndex = 255;
    static constexpr int kMaxHostText = 64;
    // Room for a host's text and its zero (what joinSession hands out).
    static constexpr int kHostTextSize = kMaxHostText + 1;
    // A handshake record is examined in a copy of at most this size.
    static constexpr int kRecordBufferSize = 256;
    static constexpr int kSessionPlayers = 8;
    static constexpr double kHostRetryMs = 5000;
    static constexpr double kJoinRetryMs = 10000;
    static constexpr double kAnnounceMs = 1000;
    static constexpr uint32_t kCloseWaitMs = 1000;

    // Decides on a join request (the requester's record) for the index it
    // would get: the code to answer, 255 to refuse.
    using AcceptCallback = int (*)(const void* request, int stationIndex);
    // Told of an accepted station's player that left the session while the
    // host served join requests.
    using LeaveCallback = void (*)(int player);

    // A station over the process's gate, or over another (tests run several
    // stations in one process).
    NetStation();
    explicit NetStation(NetGate& gate);
    NetStation(const NetStation&) = delete;
    NetStation& operator=(const NetStation&) = delete;

    // Brings the gate up for a game of the given kind (at most 7
    // characters) at the address; nothing when the network is already on.
    void openSession(const char* kindName, const char* address);
    // Waits until the other stations have acknowledged what was sent to
    // them (at most kCloseWaitMs), then shuts the gate down.
    void closeSession();
    // 1 while hosting is under way or established; 0 when the network is
    // off, the station is placed already or the session cannot be opened.
    int hostSession();
    // Connects (an attempt every 10 s until one works; an attempt runs over
    // several calls and none of them waits for the host), announces this
    // station every second and takes the host's answer: accepted (state 1,
    // station index, host's text copied into hostTextOut of `capacity`
    // bytes) or refused (the session is closed).
    void joinSession(const char* myText, char* hostTextOut, int capacity = kHostTextSize);
    // Answers every join request and probe waiting at the gate; an accepted
    // station's player that left is forgotten and reported to the leave
    // callback.
    void serveJoinRequests(const char* hostText);
    // Answers one join request to the last sender. 1 when answered or not
    // hosting; 0 when the host's text is longer than 64 characters.
    int acceptStation(const void* request, const char* hostText);
    // Takes one message: 2 when the host has left, 1 when its start data
    // arrived (copied into out, which holds `capacity` bytes, with its
    // length), 0 otherwise.
    int receiveHostData(void* out, int* length, int capacity);

    // The handling of one message taken from the gate, for each step above:
    // the host's answer to this station's request (1 placed, -1 refused and
    // closed, 0 none in it), a request or probe to the host, and the host's
    // data (as receiveHostData answers).
    int takeAnswer(const ByteBuffer& message, char* hostTextOut, int capacity);
    void serveRequest(const ByteBuffer& message, const char* hostText);
    int takeHostData(const ByteBuffer& message, void* out, int* length, int capacity);

    // The station index of another station's player as far as this station
    // knows it: the host knows every station it accepted, a guest only the
    // host (index 0); -1 when unknown.
    int stationIndexOf(int player) const;

    NetGate& gate() const { return *gate_; }
    bool networkOn() const { return networkOn_ != 0; }
    // A guest the host accepted whose session with the host has ended
    // without this station closing it (the host left, or stopped hearing
    // from it): nothing it sends reaches the host any more, nor anything
    // of the host's it.
    bool linkLost() const;

    // Station fields, as the networked views and the game read them.
    int lastSender = 0;  // the sender of the last message handled; answers go to it
    int hostId = 0;      // the host's player, set when this station is accepted
    int networkOn_ = 0;
    int state = kNotPlaced;
    int connectionIndex = 0;
    int connected = 0;
    int localStationIndex = 0;
    int acceptCode = 0;
    // The host refused this station's request (its name is listed already
    // or the session is full); cleared when a session opens.
    bool refused = false;
    int nextStation = 1;  // host: the index the next accepted station gets
    AcceptCallback acceptCallback = nullptr;
    LeaveCallback leaveCallback = nullptr;

private:
    // Whether the record at the packet's cursor is a data record of `id`
    // that fits the handshake buffer; longer ones are skipped with a warning.
    bool takeRecord(const EventPacket& packet, int id, int* length);

    struct Answer {
        int index = 0;
        int code = 0;
    };

    // Earlier than any clock reading less a retry period.
    static constexpr double kNeverAttempted = -1e300;

    NetGate* gate_;
    double lastAttempt_ = kNeverAttempted;
    // What the host answered each accepted player, so a request repeated
    // before the answer arrived gets the same place again.
    std::map<int, Answer> answered_;
    uint8_t record_[kRecordBufferSize + 1] = {};
};

// The process's network application, published by qvNetApp (null without
// one); the networked views and the gate's users read it.
NetStation* networkApplication();
void setNetworkApplication(NetStation* station);
