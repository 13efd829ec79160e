// The station handshake over the network gate.
#include "net/net_station.h"

#include <algorithm>
#include <cstring>

#include "net/event_packet.h"
#include "net/net_hooks.h"
#include "net/network_gate.h"

namespace {

NetStation* theNetworkApplication = nullptr;

constexpr const char* kSessionName = "qvgroup";
constexpr size_t kKindNameChars = 7;
constexpr size_t kKindBufferSize = 12;
constexpr int kHostSide = 1;
constexpr int kJoinSide = 0;
constexpr int kConnectCannotOpen = 3;

// Copies a text of a record, which need not end with a zero within it, into
// a buffer of `capacity` bytes.
void copyText(char* out, int capacity, const uint8_t* text, int available) {
    if (!out || capacity <= 0) return;
    int n = 0;
    while (n < available && n < capacity - 1 && text[n] != 0) ++n;
    std::memcpy(out, text, static_cast<size_t>(n));
    out[n] = 0;
}

// Sends one event packet with one record to one player or to all.
void sendPacket(NetGate& gate, int to, const EventPacket& packet) {
    gate.send(to, packet.bytes(), packet.size());
}

}  // namespace

NetStation* networkApplication() {
    return theNetworkApplication;
}

void setNetworkApplication(NetStation* station) {
    theNetworkApplication = station;
}

NetStation::NetStation() : NetStation(processGate()) {}

NetStation::NetStation(NetGate& gate) : gate_(&gate) {}

bool NetStation::linkLost() const {
    return networkOn() && state == kAccepted && !gate_->connected();
}

void NetStation::openSession(const char* kindName, const char* address) {
    if (networkOn_) return;
    char kind[kKindBufferSize] = {};
    if (kindName) std::strncpy(kind, kindName, kKindNameChars);
    localStationIndex = 0;
    acceptCode = 0;
    refused = false;
    nextStation = 1;
    answered_.clear();
    // A new session tries to connect at once; the retry rhythm counts from
    // that first attempt (not from the start of the clock, which kept a
    // station that hosted or joined early, or retried soon after giving
    // up, from trying at all for up to ten seconds).
    lastAttempt_ = kNeverAttempted;
    gate_->init(kind);
    networkOn_ = 1;
    if (address) gate_->setAddress(address);
}

void NetStation::closeSession() {
    if (!networkOn_) return;
    // What is still on its way gets to the other stations before the
    // session ends under it; a station that no longer answers costs the
    // whole wait.
    gate_->awaitDelivery(kCloseWaitMs);
    gate_->shutdown();
    networkOn_ = 0;
    connected = 0;
    state = kNotPlaced;
    answered_.clear();
}

int NetStation::hostSession() {
    if (!networkOn_ || state != kNotPlaced) return 0;
    if (!connected) {
        const double now = net::netClock();
        if (now - lastAttempt_ > kHostRetryMs) {
            lastAttempt_ = now;
            gate_->enumConnections();
            int r = gate_->connect(connectionIndex, kHostSide, kSessionPlayers, kSessionName);
            if (r == kConnectCannotOpen) return 0;
            if (r != 0) return 1;
            connected = 1;
        }
    }
    if (connected) state = kHosting;
    return 1;
}

bool NetStation::takeRecord(const EventPacket& packet, int id, int* length) {
    int recordId = 0, n = 0;
    int r = packet.readData(&recordId, record_, &n, kRecordBufferSize);
    if (recordId != id) return false;
    if (r == EventPacket::kTooLong) {
        net::netWarning("Handshake record too long, skipped", n);
        return false;
    }
    if (r != EventPacket::kRecord) return false;
    // The copy always ends with a zero, so a text without one stops there.
    record_[n] = 0;
    *length = n;
    return true;
}

void NetStation::joinSession(const char* myText, char* hostTextOut, int capacity) {
    if (!networkOn_ || state != kNotPlaced) return;
    const double now = net::netClock();
    if (!connected) {
        // The connection is made over several calls, one step each, so that
        // the caller's frames go on while the host is being reached.
        int r = 0;
        if (gate_->connecting()) {
            r = gate_->pollConnect();
        } else if (now - lastAttempt_ > kJoinRetryMs) {
            lastAttempt_ = now;
            gate_->enumConnections();
            r = gate_->beginConnect(connectionIndex, kJoinSide, kSessionPlayers, kSessionName);
        } else {
            return;
        }
        if (r != 0) return;
        connected = 1;
    }
    // One time stamp serves both the connect and the announce rhythm.
    if (now - lastAttempt_ > kAnnounceMs) {
        const char* text = myText ? myText : "";
        EventPacket request;
        request.addData(kRequestId, text, static_cast<int>(std::strlen(text)) + 1);
        sendPacket(*gate_, 0, request);
        lastAttempt_ = now;
    }
    ByteBuffer message;
    while (gate_->receive(&message) == 0) {
        // Only the hosting station places this one.
        if (message.kind != ByteBuffer::kMessage || !gate_->isHostPlayer(message.player)) continue;
        if (takeAnswer(message, hostTextOut, capacity) != 0) return;
    }
}

int NetStation::takeAnswer(const ByteBuffer& message, char* hostTextOut, int capacity) {
    EventPacket packet;
    packet.assign(message.data.data(), message.length);
    for (packet.rewind(); packet.recordType() == EventPacket::kRecord; packet.next()) {
        int n = 0;
        if (!takeRecord(packet, kAnswerId, &n)) continue;
        if (n < 2) {
            net::netWarning("Handshake answer too short, skipped", n);
            continue;
        }
        if (record_[1] == kRefused) {
            closeSession();
            refused = true;
            return -1;
        }
        localStationIndex = record_[0];
        acceptCode = record_[1];
        state = kAccepted;
        hostId = message.player;
        copyText(hostTextOut, capacity, record_ + 2, n - 2);
        return 1;
    }
    return 0;
}

void NetStation::serveJoinRequests(const char* hostText) {
    ByteBuffer message;
    while (gate_->receive(&message) == 0) serveRequest(message, hostText);
}

void NetStation::serveRequest(const ByteBuffer& message, const char* hostText) {
    if (message.kind == ByteBuffer::kPlayerDestroyed) {
        // Only a station this host placed has a place to give up.
        if (answered_.erase(message.player) != 0 && leaveCallback) leaveCallback(message.player);
        return;
    }
    if (message.kind != ByteBuffer::kMessage) return;
    lastSender = message.player;
    EventPacket packet;
    packet.assign(message.data.data(), message.length);
    for (packet.rewind(); packet.recordType() == EventPacket::kRecord; packet.next()) {
        int type = 0, id = 0, value = 0, n = 0;
        packet.recordType(&type);
        if (type == EventPacket::kIntRecord) {
            if (packet.readInt(&id, &value) == EventPacket::kRecord && id == kRequestId) {
                EventPacket probeAnswer;
                probeAnswer.addInt(kAnswerId, 0);
                sendPacket(*gate_, lastSender, probeAnswer);
            }
        } else if (takeRecord(packet, kRequestId, &n)) {
            acceptStation(record_, hostText);
        }
    }
}

int NetStation::stationIndexOf(int player) const {
    if (player == 0) return -1;
    if (state == kHosting) {
        auto it = answered_.find(player);
        return it == answered_.end() ? -1 : it->second.index;
    }
    return player == hostId ? 0 : -1;
}

int NetStation::acceptStation(const void* request, const char* hostText) {
    if (state != kHosting) return 1;
    const char* text = hostText ? hostText : "";
    const size_t textLength = std::strlen(text);
    if (textLength > kMaxHostText) return 0;

    Answer a;
    auto again = answered_.find(lastSender);
    if (again != answered_.end()) {
        // The same station asking again before it heard the answer.
        a = again->second;
    } else if (nextStation > kLastStationIndex) {
        a = {kLastStationIndex, kRefused};
    } else {
        a.index = nextStation;
        a.code = acceptCallback ? (acceptCallback(request, a.index) & 0xFF) : kRefused;
        // Only accepted stations take an index, so the indexes of a game's
        // stations stay small.
        if (a.code != kRefused) {
            ++nextStation;
            answered_[lastSender] = a;
        }
    }
    uint8_t reply[2 + kMaxHostText + 1];
    reply[0] = static_cast<uint8_t>(a.index);
    reply[1] = static_cast<uint8_t>(a.code);
    std::memcpy(reply + 2, text, textLength + 1);
    EventPacket packet;
    packet.addData(kAnswerId, reply, static_cast<int>(textLength) + 3);
    sendPacket(*gate_, lastSender, packet);
    return 1;
}

int NetStation::receiveHostData(void* out, int* length, int capacity) {
    ByteBuffer message;
    if (gate_->receive(&message) != 0 || message.player != hostId) return 0;
    return takeHostData(message, out, length, capacity);
}

int NetStation::takeHostData(const ByteBuffer& message, void* out, int* length, int capacity) {
    if (message.kind == ByteBuffer::kPlayerDestroyed) return 2;
    if (message.kind != ByteBuffer::kMessage) return 0;
    EventPacket packet;
    packet.assign(message.data.data(), message.length);
    for (packet.rewind(); packet.recordType() == EventPacket::kRecord; packet.next()) {
        int id = 0, n = 0;
        int r = packet.readData(&id, out, &n, capacity);
        if (r == EventPacket::kTooLong) {
            net::netWarning("Host data record too long, skipped", n);
            continue;
        }
        if (r != EventPacket::kRecord) continue;
        if (length) *length = n;
        if (id == kStartDataId) return 1;
    }
    return 0;
}
