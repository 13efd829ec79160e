// The network gate over the session layer.
#include "net/network_gate.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "net/net_hooks.h"
#include "platform/clock.h"

using platform::NetGuid;
using platform::NetMessage;
using platform::NetResult;

namespace {

// This program's sessions; the leading bytes are replaced by the session
// kind name, so only stations started for the same kind meet.
constexpr NetGuid kApplicationGuid = {0x7a, 0x51, 0xc3, 0x0e, 0x94, 0x2b, 0x4d, 0x61,
                                      0xb8, 0x0f, 0x25, 0xd6, 0x3e, 0x9c, 0x71, 0x48};
constexpr size_t kKindNameBytes = 16;
// Hosting over a provider that dials needs some number to answer on.
constexpr const char* kHostPhoneNumber = "1234567";

// dpErrorName casts the number back to the enum, so the two conversions must stay each other's
// inverse.
int resultCode(NetResult r) {
    return static_cast<int>(r);
}

}  // namespace

const char* providerName(const GateConnection& connection) {
    if (connection.provider == platform::kNetProviderIpx) return "IPX";
    if (connection.provider == platform::kNetProviderTcpIp) return "TCP/IP";
    if (connection.provider == platform::kNetProviderSerial) return "Serial Port";
    if (connection.provider == platform::kNetProviderModem) return "Modem";
    // Points into the connection's own string, so it is valid while that connection lives and its
    // name is unchanged. The four names above are literals.
    return connection.name.c_str();
}

const char* dpErrorName(int result) {
    // There is no default case: a number outside the enum leaves the switch and is printed as hex
    // below. That text lasts until the same thread asks for another unknown code.
    switch (static_cast<NetResult>(result)) {
        case NetResult::Ok:
            return "DP_OK";
        case NetResult::NoSession:
            return "DPERR_NOSESSIONS";
        case NetResult::Unsupported:
            return "DPERR_UNSUPPORTED";
        case NetResult::NotConnected:
            return "DPERR_NOCONNECTION";
        case NetResult::Busy:
            return "DPERR_BUSY";
        case NetResult::InvalidPlayer:
            return "DPERR_INVALIDPLAYER";
        case NetResult::InvalidParams:
            return "DPERR_INVALIDPARAMS";
        case NetResult::SessionFull:
            return "DPERR_CANTCREATEPLAYER";
        case NetResult::Timeout:
            return "DPERR_TIMEOUT";
        case NetResult::Failed:
            return "DPERR_GENERIC";
        case NetResult::NoMessages:
            return "DPERR_NOMESSAGES";
        case NetResult::Pending:
            return "DPERR_CONNECTING";
    }
    // "[0x" + 8 digits + "]" and its terminator: 13 bytes.
    thread_local char unknown[16];  // one per thread: callers on two threads never share it
    std::snprintf(unknown, sizeof unknown, "[0x%08X]", static_cast<unsigned>(result));
    return unknown;
}

NetGate::NetGate() : application_(kApplicationGuid) {
    sendBuffer_.reserve(PayloadCodec::kMinBufferCapacity);
    receiveBuffer_.reserve(PayloadCodec::kMinBufferCapacity);
}

NetGate::~NetGate() {
    shutdown();
}

int NetGate::init(const char* kindName) {
    // A repeated call changes nothing, not even the kind name, until shutdown has cleared the
    // flag.
    if (initialised_) return 0;
    if (kindName && *kindName) {
        // The limit is the whole identifier, so the copy cannot run past it. A name of 5 bytes
        // replaces bytes 0 to 4 and leaves 5 to 15 as they were; a name longer than 16 is cut, so
        // two names alike in their first 16 bytes meet.
        size_t n = std::min(std::strlen(kindName), kKindNameBytes);
        std::memcpy(application_.data(), kindName, n);
    }
    enumConnections();
    initialised_ = true;
    return 0;
}

int NetGate::shutdown() {
    close();
    session_.reset();
    initialised_ = false;
    return 0;
}

// Drops the session together with the state that depends on it: the join step and a message
// waiting to be relayed. hosting_ is left alone, because sessionFailed reads it afterwards to
// choose its code.
void NetGate::releaseSession() {
    joinStep_ = JoinStep::None;
    relayWaiting_ = false;
    if (session_) session_->close();
    session_.reset();
}

int NetGate::close() {
    if (session_) {
        // The player is removed first, while there is still a session to remove it from.
        if (localPlayer_ != 0) session_->destroyPlayer(static_cast<uint32_t>(localPlayer_));
        localPlayer_ = 0;
        releaseSession();
    }
    hosting_ = false;
    return 0;
}

void NetGate::createDirectPlay() {
    // An existing session is kept. A new one receives the timeout and limits stored in the gate,
    // so those may be set before there is a session.
    if (!session_) {
        session_ = std::make_unique<platform::NetSession>();
        session_->setTimeout(timeoutMs_);
        session_->setLimits(limits_);
        // Hosting, another station's message goes on only once looked at.
        session_->holdRelays(true);
    }
}

void NetGate::enumConnections() {
    connections_.clear();
    createDirectPlay();
    for (const platform::NetProvider& p : platform::netProviders()) {
        // The serial-port link is not offered.
        if (p.id == platform::kNetProviderSerial) continue;
        GateConnection c;
        c.provider = p.id;
        c.data.assign(p.id.begin(), p.id.end());
        c.size = static_cast<int>(c.data.size());
        c.name = p.name;
        connections_.push_back(std::move(c));
    }
    // Built after the list is complete: the table points into the strings of connections_, and
    // adding an element could move them. The closing null marks the end, and the next enumeration
    // makes these pointers invalid.
    nameTable_.clear();
    for (const GateConnection& c : connections_) nameTable_.push_back(c.name.c_str());
    nameTable_.push_back(nullptr);
}

int NetGate::firstConnection(GateConnection* out) {
    // The list is rebuilt here, so indexes and names taken earlier may no longer fit.
    enumConnections();
    connectionIndex_ = 0;
    return nextConnection(out);
}

int NetGate::nextConnection(GateConnection* out) {
    // Returns -1 past the last connection. A null out skips one without copying it.
    if (connectionIndex_ >= connections_.size()) return -1;
    if (out) *out = connections_[connectionIndex_];
    ++connectionIndex_;
    return 0;
}

void NetGate::setAddress(const char* text) {
    // The text may be a phone number or a network address, and which one depends on the provider
    // picked later. Both fields get it, and buildAddress uses the one the provider asks for. Null
    // gives an empty text.
    std::string t = text ? std::string(text).substr(0, kAddressTextSize) : std::string();
    phone_ = t;
    inet_ = t;
}

int NetGate::buildAddress(const NetGuid& provider, platform::NetAddress* out, bool hosting) const {
    *out = platform::NetAddress{};
    out->provider = provider;
    // Parts the provider does not ask for stay at their defaults, whatever is stored in the gate.
    for (platform::NetAddressPart part : platform::netAddressParts(provider)) {
        switch (part) {
            case platform::NetAddressPart::Phone:
                // A caller with no number leaves the phone part empty; the stand-by number is for
                // hosting.
                if (!phone_.empty())
                    out->phone = phone_;
                else if (hosting)
                    out->phone = kHostPhoneNumber;
                break;
            case platform::NetAddressPart::Modem:
                out->modem = modem_;
                break;
            case platform::NetAddressPart::Inet:
                out->inet = inet_;
                // The configured port unless the text names one.
                if (inet_.find(':') == std::string::npos) {
                    out->inet.push_back(':');
                    out->inet.append(std::to_string(port_));
                }
                break;
        }
    }
    return 0;
}

int NetGate::connect(int index, int host, int maxPlayers, const char* sessionName) {
    if (index < 0 || index >= static_cast<int>(connections_.size())) return -1;
    return openSession(connections_[static_cast<size_t>(index)].provider, host, maxPlayers, sessionName);
}

int NetGate::beginConnect(int index, int host, int maxPlayers, const char* sessionName) {
    if (index < 0 || index >= static_cast<int>(connections_.size())) return -1;
    return beginOpenSession(connections_[static_cast<size_t>(index)].provider, host, maxPlayers, sessionName);
}

// The blocking form of beginOpenSession: it serves the session and polls until the attempt ends.
// The session can be used in the loop because the paths that release it return a code other than
// kConnectUnderWay.
int NetGate::openSession(const NetGuid& provider, int host, int maxPlayers, const char* sessionName) {
    int r = beginOpenSession(provider, host, maxPlayers, sessionName);
    while (r == kConnectUnderWay) {
        session_->serve(10);
        r = pollConnect();
    }
    return r;
}

int NetGate::beginOpenSession(const NetGuid& provider, int host, int maxPlayers, const char* sessionName) {
    hosting_ = host != 0;
    joinStep_ = JoinStep::None;
    localPlayer_ = 0;
    enumConnections();
    bool listed = std::any_of(connections_.begin(), connections_.end(),
                              [&](const GateConnection& c) { return c.provider == provider; });
    if (!listed) return 3;
    // A session left open is closed first, so every attempt starts clean.
    if (session_ && session_->isOpen()) close();
    createDirectPlay();
    platform::NetAddress address;
    buildAddress(provider, &address, hosting_);
    openFailure_.clear();

    if (hosting_) {
        platform::NetSessionInfo info;
        info.application = application_;
        info.name = sessionName ? sessionName : "";
        info.maxPlayers = maxPlayers;
        const NetResult r = session_->host(address, info);
        if (r != NetResult::Ok) {
            // Fetched before sessionFailed, which destroys the session that knows the reason.
            openFailure_ = session_->openFailure();
            return sessionFailed(r);
        }
        uint32_t id = 0;
        const NetResult created = session_->beginCreatePlayer(&id);
        return playerCreated(created, id);
    }
    const NetResult r = session_->beginJoin(address, application_);
    // A join that has started answers Pending, so any other answer here counts as a failure. The
    // rest of the join runs through pollConnect.
    if (r != NetResult::Pending) return sessionFailed(r);
    joinStep_ = JoinStep::Joining;
    return kConnectUnderWay;
}

// Moves a join on by at most one answer per call, first joining the session and then creating the
// player. Call it while it returns kConnectUnderWay; with no join in progress it returns -1.
int NetGate::pollConnect() {
    if (!session_ || joinStep_ == JoinStep::None) return -1;
    uint32_t id = 0;
    if (joinStep_ == JoinStep::Joining) {
        const NetResult r = session_->pollJoin();
        if (r == NetResult::Pending) return kConnectUnderWay;
        if (r != NetResult::Ok) return sessionFailed(r);
        // Set before the player is asked for, so that a pending answer leaves the next poll in the
        // right step. playerCreated clears it for any other answer.
        joinStep_ = JoinStep::CreatingPlayer;
        const NetResult asked = session_->beginCreatePlayer(&id);
        return playerCreated(asked, id);
    }
    const NetResult created = session_->pollCreatePlayer(&id);
    return playerCreated(created, id);
}

int NetGate::sessionFailed(NetResult r) {
    releaseSession();
    // 1 tells a guest that no session was found or answered in time; 3 stands for the other
    // failures, and for each failure while hosting.
    return (!hosting_ && (r == NetResult::NoSession || r == NetResult::Timeout)) ? 1 : 3;
}

// The common end of hosting and joining. Pending leaves the state untouched; otherwise the join
// step is cleared, and the result is 0 with the player id stored, or -1 with the session released.
int NetGate::playerCreated(NetResult r, uint32_t id) {
    if (r == NetResult::Pending) return kConnectUnderWay;
    joinStep_ = JoinStep::None;
    localPlayer_ = 0;
    if (r != NetResult::Ok) {
        releaseSession();
        // A host that does not let us in must not end this station's game:
        // the caller tries again later.
        net::netWarning("Cannot create player", resultCode(r));
        return -1;
    }
    localPlayer_ = static_cast<int>(id);
    return 0;
}

void NetGate::setTimeout(uint32_t milliseconds) {
    // Kept in the gate as well as passed on, because each new session takes its timeout from here.
    // setLimits works the same way.
    timeoutMs_ = milliseconds;
    if (session_) session_->setTimeout(milliseconds);
}

void NetGate::setLimits(const platform::NetLimits& limits) {
    limits_ = limits;
    if (session_) session_->setLimits(limits);
}

uint16_t NetGate::hostPort() const {
    // 0 for a guest or without a session.
    return (session_ && hosting_) ? session_->port() : 0;
}

int NetGate::enumPlayers(int* first) {
    if (!session_) {
        net::gateReport(8, __LINE__, "Not connected", dpErrorName(0));
        *first = 0;
        return -1;
    }
    // The ids are copied, and nextPlayer walks that copy. A player who leaves or joins during the
    // walk does not disturb it, but may still be listed or be missed.
    players_.clear();
    for (uint32_t id : session_->players(true)) players_.push_back(static_cast<int>(id));
    playerIndex_ = 0;
    return nextPlayer(first);
}

int NetGate::nextPlayer(int* id) {
    if (playerIndex_ >= players_.size()) {
        *id = 0;
        return -1;
    }
    *id = players_[playerIndex_++];
    return 0;
}

int NetGate::localPlayerId(int* id) const {
    *id = localPlayer_;
    return 0;
}

bool NetGate::isHostPlayer(int id) const {
    // Id 0 means no player, so it is ruled out before the session is asked.
    return session_ && id != 0 && session_->isHostPlayer(static_cast<uint32_t>(id));
}

int NetGate::send(int toPlayer, const void* data, int length) {
    if (!data) {
        net::gateReport(2341, __LINE__, "Invalid buffer", dpErrorName(0));
        return -1;
    }
    if (length <= 0) {
        net::gateReport(2351, __LINE__, "Invalid buffer size", dpErrorName(0));
        return -1;
    }
    if (!session_) {
        net::netWarning("Cannot send message", resultCode(NetResult::NotConnected));
        return -1;
    }
    // Packed once; the retries below send the same bytes. The packed form stays in the member
    // buffer, so its memory is reused from call to call.
    codec_.pack(&sendBuffer_, data, length);
    NetResult r = NetResult::Busy;
    // Only Busy is tried again, up to kSendAttempts in all, and the link is served for a moment
    // before each repeat. Any other result ends the loop at once.
    for (int attempt = 0; attempt < kSendAttempts && r == NetResult::Busy; ++attempt) {
        if (attempt > 0) session_->serve(1);  // let the link drain a little
        r = session_->send(static_cast<uint32_t>(localPlayer_), static_cast<uint32_t>(toPlayer),
                           sendBuffer_.data(), sendBuffer_.size(), true);
    }
    // Every other station has gone (the host left, which closes a guest's
    // session): a message to all of them reaches all there are, and the
    // station plays on alone, as a session whose host moves on would.
    if (r == NetResult::NotConnected && toPlayer == 0) return 0;
    switch (r) {
        case NetResult::Ok:
            return 0;
        case NetResult::Busy:
        case NetResult::NotConnected:
        case NetResult::InvalidPlayer:
            // Dropped, or the receiver (or the whole session) has gone: a
            // failure for the caller, but no reason to end this game.
            net::netWarning("Cannot send message", resultCode(r));
            return -1;
        // Results not named above go to gateReport instead of being a mere warning.
        default:
            net::gateReport(5, __LINE__, "Cannot send message", dpErrorName(resultCode(r)));
            return -1;
    }
}

void NetGate::relayWhole() {
    if (!relayWaiting_) return;
    // Cleared before relaying, so a message goes on at most once however often a relay function is
    // called. The bytes sent are the packed ones that arrived, with no second packing.
    relayWaiting_ = false;
    if (session_) session_->relay(relay_, relay_.data);
}

void NetGate::relayOnly(const void* data, int length) {
    if (!relayWaiting_) return;
    relayWaiting_ = false;
    // A packet no longer than its header holds no records, so nothing is sent. The flag is already
    // cleared by then, which keeps the next receive from relaying the whole message after all.
    if (!session_ || !data || length <= EventPacket::kHeaderSize) return;
    // The accepted records are a new payload and need packing afresh; relay_ still supplies the
    // sender and the receivers.
    codec_.pack(&relayBuffer_, data, length);
    session_->relay(relay_, relayBuffer_);
}

void NetGate::relayForOthers(platform::NetMessage& m) {
    // Not for this station, which applies none of it: it goes on unless it
    // does not even unpack.
    if (codec_.unpack(&receiveBuffer_, m.data.data(), static_cast<int>(m.data.size())) != 0) {
        refusals_.refused(m.station, "Bad packed message refused", static_cast<long>(m.from), 1, gateTime());
        return;
    }
    session_->relay(m, m.data);
}

// Returns 0 with one message or player notice in out, and -1 when none is left. Calling it until
// it returns -1 also settles the relay of the last message and flushes the refusals gathered on
// the way.
int NetGate::receive(ByteBuffer* out) {
    if (!session_) return -1;
    // What the caller decided nothing about goes on as it came.
    relayWhole();
    for (;;) {
        NetMessage m;
        if (session_->receive(&m) != NetResult::Ok) {
            refusals_.flush(gateTime());
            return -1;
        }
        switch (m.kind) {
            case NetMessage::Kind::PlayerCreated:
            case NetMessage::Kind::PlayerDestroyed:
                // Notices about groups are not reported to the caller.
                if (m.group) continue;
                out->kind = m.kind == NetMessage::Kind::PlayerCreated ? ByteBuffer::kPlayerCreated
                                                                      : ByteBuffer::kPlayerDestroyed;
                // Cleared so that a buffer reused by the caller does not keep the payload of an
                // earlier message.
                out->clear();
                // For a notice the player is the one it concerns; for data, further down, it is
                // the sender.
                out->player = static_cast<int>(m.subject);
                out->time = gateTime();
                return 0;
            case NetMessage::Kind::Data:
                if (m.relayOnly) {
                    relayForOthers(m);
                    continue;
                }
                if (codec_.unpack(&receiveBuffer_, m.data.data(), static_cast<int>(m.data.size())) != 0) {
                    // A message that does not unpack is counted against its station and skipped,
                    // so the messages behind it are still delivered.
                    refusals_.refused(m.station, "Bad packed message refused", static_cast<long>(m.from), 1,
                                      gateTime());
                    continue;
                }
                out->kind = ByteBuffer::kMessage;
                out->assign(receiveBuffer_.data(), static_cast<int>(receiveBuffer_.size()));
                out->player = static_cast<int>(m.from);
                out->time = gateTime();
                if (!m.relayTo.empty()) {
                    // The message is moved away last, after its sender has been read. It then
                    // waits for relayWhole, relayOnly or relayNothing; the next receive relays it
                    // whole if none was called.
                    relay_ = std::move(m);
                    relayWaiting_ = true;
                }
                return 0;
            case NetMessage::Kind::Refused:
                refusals_.refused(m.station, "Network message refused", m.reason, m.count, gateTime());
                continue;
            case NetMessage::Kind::None:
                continue;
        }
    }
}

void NetGate::serve(uint32_t waitMs) {
    if (session_) session_->serve(waitMs);
}

bool NetGate::awaitDelivery(uint32_t maxWaitMs) {
    // Served between short sleeps of the platform's clock, so that the bound
    // holds under a virtual clock too.
    constexpr uint32_t kPollMs = 1;
    const uint32_t start = platform::millisecondTimer();
    while (session_ && !session_->delivered()) {
        // The unsigned difference stays right when the timer wraps: from 0xFFFFFFF0 to 0x10 is 32
        // milliseconds. With a limit of 0, undelivered data gives false at once.
        if (platform::millisecondTimer() - start >= maxWaitMs) return false;
        session_->serve(0);
        platform::sleepMilliseconds(kPollMs);
    }
    // Also reached when there is no session, since nothing is then left to wait for.
    return true;
}

NetGate& processGate() {
    // Created at the first call and shared by the gate functions below, so they all act on one
    // session. Its destructor shuts that session down when the program ends.
    static NetGate gate;
    return gate;
}

int gateInit(const char* kindName) {
    return processGate().init(kindName);
}
int gateShutdown() {
    return processGate().shutdown();
}
int gateClose() {
    return processGate().close();
}
void gateEnumConnections() {
    processGate().enumConnections();
}
int gateFirstConnection(GateConnection* out) {
    return processGate().firstConnection(out);
}
int gateNextConnection(GateConnection* out) {
    return processGate().nextConnection(out);
}
const char* const* gateConnectionNames() {
    return processGate().connectionNames();
}
void gateSetAddress(const char* text) {
    processGate().setAddress(text);
}
void gateSetPort(uint16_t port) {
    processGate().setPort(port);
}
int gateConnect(int index, int host, int maxPlayers, const char* sessionName) {
    return processGate().connect(index, host, maxPlayers, sessionName);
}
int gateOpenSession(const NetGuid& provider, int host, int maxPlayers, const char* sessionName) {
    return processGate().openSession(provider, host, maxPlayers, sessionName);
}
int gateEnumPlayers(int* first) {
    return processGate().enumPlayers(first);
}
int gateNextPlayer(int* id) {
    return processGate().nextPlayer(id);
}
int gateLocalPlayerId(int* id) {
    return processGate().localPlayerId(id);
}
bool gateIsHostPlayer(int id) {
    return processGate().isHostPlayer(id);
}
int gateSend(int toPlayer, const void* data, int length) {
    return processGate().send(toPlayer, data, length);
}
int gateSendAll(const void* data, int length) {
    return processGate().sendAll(data, length);
}
int gateSendTo(int player, const void* data, int length) {
    return processGate().sendTo(player, data, length);
}
int gateReceive(ByteBuffer* out) {
    return processGate().receive(out);
}
double gateTime() {
    // The one clock for message times and for the refusal log's calls, so the two can be compared.
    return net::netClock();
}
