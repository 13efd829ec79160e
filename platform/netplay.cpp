// Sessions of networked play over ENet. The host is the only station every
// other station talks to: it hands out player and group ids, keeps the group
// members, and forwards every message to the stations of its receivers. Each
// message between stations starts with one kind byte; its fields are written
// little-endian and every field is checked against the bytes received.
#include "platform/netplay.h"

#include <enet/enet.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/byte_writer.h"
#include "platform/netplay_core.h"

namespace platform {

const NetGuid kNetProviderTcpIp = {0x52, 0x4f, 0x56, 0x4e, 0x54, 0x43, 0x50, 0x01,
                                   0x8a, 0x3d, 0x11, 0x70, 0x5c, 0xe2, 0x49, 0x16};
const NetGuid kNetProviderIpx = {0x52, 0x4f, 0x56, 0x4e, 0x49, 0x50, 0x58, 0x02,
                                 0x8a, 0x3d, 0x11, 0x70, 0x5c, 0xe2, 0x49, 0x16};
const NetGuid kNetProviderModem = {0x52, 0x4f, 0x56, 0x4e, 0x4d, 0x44, 0x4d, 0x03,
                                   0x8a, 0x3d, 0x11, 0x70, 0x5c, 0xe2, 0x49, 0x16};
const NetGuid kNetProviderSerial = {0x52, 0x4f, 0x56, 0x4e, 0x53, 0x45, 0x52, 0x04,
                                    0x8a, 0x3d, 0x11, 0x70, 0x5c, 0xe2, 0x49, 0x16};

std::span<const NetProvider> netProviders() {
    static const NetProvider providers[] = {
        {kNetProviderIpx, "IPX"},
        {kNetProviderTcpIp, "TCP/IP"},
        {kNetProviderModem, "Modem"},
        {kNetProviderSerial, "Serial Port"},
    };
    return providers;
}

std::vector<NetAddressPart> netAddressParts(const NetGuid& provider) {
    if (provider == kNetProviderTcpIp) return {NetAddressPart::Inet};
    if (provider == kNetProviderModem) return {NetAddressPart::Phone, NetAddressPart::Modem};
    return {};
}

namespace {

constexpr uint8_t kChannelReliable = 0;
constexpr uint8_t kChannelUnreliable = 1;
constexpr size_t kChannelCount = 2;
// Bounds what one station can make another hold: the largest message and
// the most commands waiting to go out to one station before sends are busy.
constexpr size_t kMaxMessageBytes = (1u << 20) + 64;
constexpr size_t kMaxWaitingData = 8u << 20;
constexpr size_t kMaxQueuedCommands = 4096;
// Connections beyond the session's players: stations that only ask about it.
constexpr size_t kSpareConnections = 4;
// Events taken from the network in one turn, so that a turn ends however
// fast the other stations send; the rest wait for the next turn.
constexpr int kMaxEventsPerTurn = 256;

// ENet keeps no global state on this system, but its set-up is counted.
std::mutex enetMutex;
int enetUsers = 0;
bool enetAcquire() {
    std::lock_guard<std::mutex> lock(enetMutex);
    if (enetUsers == 0 && enet_initialize() != 0) return false;
    ++enetUsers;
    return true;
}
void enetRelease() {
    std::lock_guard<std::mutex> lock(enetMutex);
    if (--enetUsers == 0) enet_deinitialize();
}

// "host" or "host:port"; an empty host is left to the caller.
bool parseInet(const std::string& text, std::string* host, uint16_t* port) {
    *port = kNetDefaultPort;
    size_t colon = text.rfind(':');
    *host = text.substr(0, colon);
    if (colon == std::string::npos) return true;
    std::string digits = text.substr(colon + 1);
    if (digits.empty() || digits.size() > 5) return false;
    uint32_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    if (value > 65535) return false;
    *port = static_cast<uint16_t>(value);
    return true;
}

uint32_t nowMs() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint32_t linkOf(const ENetPeer* peer) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(peer->data));
}

}  // namespace

// The ENet side of a session: the host's connections (links) and a guest's
// one link to its host; the core does the rest.
struct NetSession::Impl : NetLinks {
    ENetHost* host = nullptr;
    ENetPeer* server = nullptr;  // a guest's link to the host
    bool enetUp = false;
    uint32_t timeoutMs = 3000;
    uint16_t boundPort = 0;
    uint32_t nextLink = 1;
    std::map<uint32_t, ENetPeer*> peers;  // host: link → connection
    NetSessionCore core{*this};
    uint32_t nextToken = 1;
    // receive has served the network since it last answered NoMessages.
    bool servedThisTurn = false;
    // The system's reason the last socket could not be opened.
    std::string failure;

    ~Impl() override { shut(); }

    bool start(const ENetAddress* bind, size_t peerCount) {
        if (!enetUp) {
            if (!enetAcquire()) return false;
            enetUp = true;
        }
        errno = 0;
        host = enet_host_create(bind, peerCount, kChannelCount, 0, 0);
        if (!host) {
            // The socket's creation or binding failed (ENet keeps errno).
            const int error = errno;
            failure = error ? std::strerror(error) : "the socket could not be opened";
            return false;
        }
        failure.clear();
        host->maximumPacketSize = kMaxMessageBytes;
        host->maximumWaitingData = kMaxWaitingData;
        return true;
    }

    void shut() {
        if (host) {
            enet_host_flush(host);
            for (size_t i = 0; i < host->peerCount; ++i) {
                ENetPeer* peer = &host->peers[i];
                if (peer->state != ENET_PEER_STATE_DISCONNECTED) enet_peer_disconnect_now(peer, 0);
            }
            enet_host_destroy(host);
            host = nullptr;
        }
        if (enetUp) {
            enetRelease();
            enetUp = false;
        }
        server = nullptr;
        boundPort = 0;
        peers.clear();
        nextLink = 1;
        servedThisTurn = false;
        contactStep = Contact::None;
        core.reset();
    }

    void sendTo(ENetPeer* peer, std::span<const uint8_t> bytes, bool reliable = true) {
        ENetPacket* packet =
            enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        if (packet && enet_peer_send(peer, reliable ? kChannelReliable : kChannelUnreliable, packet) != 0)
            enet_packet_destroy(packet);
    }
    ENetPeer* peerOf(uint32_t link) const {
        auto it = peers.find(link);
        return it == peers.end() ? nullptr : it->second;
    }
    static bool busyPeer(const ENetPeer* peer) {
        return enet_list_size(const_cast<ENetList*>(&peer->outgoingCommands)) >= kMaxQueuedCommands;
    }

    // NetLinks
    void send(uint32_t link, std::span<const uint8_t> bytes, bool reliable) override {
        if (ENetPeer* peer = peerOf(link)) sendTo(peer, bytes, reliable);
    }
    void disconnect(uint32_t link, bool immediately) override {
        ENetPeer* peer = peerOf(link);
        if (!peer) return;
        if (immediately) {
            // No event follows: the link is forgotten here.
            peer->data = nullptr;
            peers.erase(link);
            enet_peer_disconnect_now(peer, 0);
        } else {
            enet_peer_disconnect_later(peer, 0);
        }
    }
    bool busy(uint32_t link) const override {
        ENetPeer* peer = peerOf(link);
        return peer && busyPeer(peer);
    }

    void handle(const ENetEvent& ev) {
        switch (ev.type) {
            case ENET_EVENT_TYPE_RECEIVE: {
                std::span<const uint8_t> bytes(ev.packet->data, ev.packet->dataLength);
                if (core.hosting) {
                    if (uint32_t link = linkOf(ev.peer))
                        core.linkReceived(link, bytes, ev.channelID == kChannelReliable, nowMs());
                } else if (ev.peer == server) {
                    core.hostMessage(bytes);
                }
                enet_packet_destroy(ev.packet);
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT:
                if (core.hosting) {
                    uint32_t link = linkOf(ev.peer);
                    ev.peer->data = nullptr;
                    if (link) {
                        peers.erase(link);
                        core.linkLost(link);
                    }
                } else if (ev.peer == server) {
                    server = nullptr;
                    core.hostLost();
                }
                break;
            case ENET_EVENT_TYPE_CONNECT:
                if (core.hosting) {
                    uint32_t link = nextLink++;
                    ev.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(link));
                    peers[link] = ev.peer;
                    core.linkConnected(link, nowMs());
                }
                break;
            default:
                break;
        }
    }

    // Serves the network: waits at most `waitMs` for the first event, then
    // takes what else is already there, up to a turn's worth; the host then
    // runs what its limits hold back or allow.
    void pump(uint32_t waitMs) {
        if (!host) return;
        ENetEvent ev;
        int got = enet_host_service(host, &ev, waitMs);
        int handled = 0;
        while (got > 0) {
            handle(ev);
            if (!host || ++handled >= kMaxEventsPerTurn) break;
            got = enet_host_service(host, &ev, 0);
        }
        if (host && core.hosting) {
            core.tick(nowMs(), handled < kMaxEventsPerTurn);
            enet_host_flush(host);
        }
    }

    // Runs a step begun without waiting to its end, serving the network
    // between polls.
    template <class Poll>
    NetResult finish(NetResult r, Poll poll) {
        while (r == NetResult::Pending) {
            pump(10);
            r = poll();
        }
        return r;
    }

    void sendToServer(const ByteWriter& w, bool reliable = true) { sendTo(server, w.data(), reliable); }

    // Guest: asks the host for a new player or group; the host answers with
    // the id it hands out, 0 being its refusal.
    void askHostToCreate(bool group, std::string_view name) {
        ByteWriter w;
        w.u8(kNetCreateReq);
        core.awaitToken = nextToken++;
        core.awaitDone = false;
        w.u32(core.awaitToken);
        w.u8(group ? 1 : 0);
        writeNetName(w, name);
        sendToServer(w);
        enet_host_flush(host);
        askedAt = nowMs();
    }
    NetResult pollHostCreated(NetResult refused, uint32_t* id) {
        pump(0);
        if (!core.open) {
            core.awaitToken = 0;
            return NetResult::NotConnected;
        }
        if (!core.awaitDone) {
            if (nowMs() - askedAt < timeoutMs) return NetResult::Pending;
            core.awaitToken = 0;
            return NetResult::Timeout;
        }
        core.awaitToken = 0;
        if (core.awaitId == 0) return refused;
        if (id) *id = core.awaitId;
        return NetResult::Ok;
    }

    // Contact with the host at an address, made over several polls: the
    // connection, then the hello and the host's welcome.
    enum class Contact { None, Connecting, Welcoming };
    Contact contactStep = Contact::None;
    uint32_t stepStart = 0;
    NetGuid contactApplication{};
    bool contactQuery = false;
    uint32_t askedAt = 0;

    NetResult beginContact(const NetAddress& address, const NetGuid& application, bool query) {
        if (host) return NetResult::InvalidParams;
        if (address.provider != kNetProviderTcpIp) return NetResult::Unsupported;
        std::string name;
        ENetAddress where{};
        if (!parseInet(address.inet, &name, &where.port)) return NetResult::InvalidParams;
        // A session is looked for only where it is asked for: no broadcast.
        if (name.empty() || enet_address_set_host(&where, name.c_str()) != 0) return NetResult::NoSession;
        if (!start(nullptr, 1)) {
            shut();
            return NetResult::Failed;
        }
        server = enet_host_connect(host, &where, kChannelCount, 0);
        if (!server) {
            shut();
            return NetResult::Failed;
        }
        contactStep = Contact::Connecting;
        stepStart = nowMs();
        contactApplication = application;
        contactQuery = query;
        return NetResult::Pending;
    }

    // Pending while the host is being reached; Ok once its welcome arrived;
    // NoSession (and the session closed) when it did not answer in time.
    NetResult pollContact() {
        if (contactStep == Contact::None) return NetResult::InvalidParams;
        pump(0);
        const bool late = nowMs() - stepStart >= timeoutMs;
        if (contactStep == Contact::Connecting) {
            if (server && server->state == ENET_PEER_STATE_CONNECTED) {
                ByteWriter hello;
                hello.u8(kNetHello);
                hello.bytes(contactApplication.data(), contactApplication.size());
                hello.u8(contactQuery ? 1 : 0);
                sendToServer(hello);
                enet_host_flush(host);
                core.welcome = NetSessionCore::Welcome{};
                contactStep = Contact::Welcoming;
                stepStart = nowMs();
                return NetResult::Pending;
            }
            if (server && !late) return NetResult::Pending;
        } else {
            if (core.welcome.arrived) {
                contactStep = Contact::None;
                return NetResult::Ok;
            }
            if (server && !late) return NetResult::Pending;
        }
        shut();
        return NetResult::NoSession;
    }

    // Connects to the host at the address and waits for its welcome.
    NetResult contact(const NetAddress& address, const NetGuid& application, bool query) {
        return finish(beginContact(address, application, query), [this] { return pollContact(); });
    }

    // The welcome of a join taken: the session is open when the host let
    // this station in with a roster that reads whole.
    NetResult takeJoinWelcome() {
        if (core.welcome.status != kNetWelcomeJoined || !core.readWelcomeRoster()) {
            shut();
            return NetResult::NoSession;
        }
        core.session = core.welcome.info;
        core.open = true;
        return NetResult::Ok;
    }
};

NetSession::NetSession() : impl_(std::make_unique<Impl>()) {}
NetSession::~NetSession() = default;

void NetSession::setTimeout(uint32_t milliseconds) {
    impl_->timeoutMs = milliseconds;
}

void NetSession::setLimits(const NetLimits& limits) {
    impl_->core.setLimits(limits);
}

NetResult NetSession::host(const NetAddress& address, const NetSessionInfo& session) {
    Impl& s = *impl_;
    if (s.host) return NetResult::InvalidParams;
    if (address.provider != kNetProviderTcpIp) return NetResult::Unsupported;
    if (session.maxPlayers < 1 || session.maxPlayers > 0xffff) return NetResult::InvalidParams;
    std::string name;
    ENetAddress bind{};
    if (!parseInet(address.inet, &name, &bind.port)) return NetResult::InvalidParams;
    bind.host = ENET_HOST_ANY;
    if (!name.empty() && enet_address_set_host(&bind, name.c_str()) != 0) return NetResult::Failed;
    if (!s.start(&bind, static_cast<size_t>(session.maxPlayers) + kSpareConnections)) {
        s.shut();
        return NetResult::Failed;
    }
    ENetAddress bound{};
    s.boundPort = enet_socket_get_address(s.host->socket, &bound) == 0 ? bound.port : bind.port;
    s.core.startHosting(session);
    return NetResult::Ok;
}

NetResult NetSession::join(const NetAddress& address, const NetGuid& application) {
    return impl_->finish(beginJoin(address, application), [this] { return pollJoin(); });
}

NetResult NetSession::beginJoin(const NetAddress& address, const NetGuid& application) {
    return impl_->beginContact(address, application, false);
}

NetResult NetSession::pollJoin() {
    Impl& s = *impl_;
    const NetResult result = s.pollContact();
    return result == NetResult::Ok ? s.takeJoinWelcome() : result;
}

NetResult NetSession::findSession(const NetAddress& address, const NetGuid& application,
                                  NetSessionInfo* out) {
    Impl& s = *impl_;
    NetResult result = s.contact(address, application, true);
    if (result != NetResult::Ok) return result;
    bool found = s.core.welcome.status == kNetWelcomeInfo;
    if (found && out) *out = s.core.welcome.info;
    s.shut();
    return found ? NetResult::Ok : NetResult::NoSession;
}

void NetSession::close() {
    impl_->shut();
}

bool NetSession::isOpen() const {
    return impl_->core.open;
}
bool NetSession::isHost() const {
    return impl_->core.hosting;
}
uint16_t NetSession::port() const {
    return impl_->boundPort;
}

const std::string& NetSession::openFailure() const {
    return impl_->failure;
}

NetResult NetSession::createPlayer(uint32_t* id) {
    return impl_->finish(beginCreatePlayer(id), [this, id] { return pollCreatePlayer(id); });
}

NetResult NetSession::beginCreatePlayer(uint32_t* id) {
    Impl& s = *impl_;
    if (id) *id = 0;
    if (!s.core.open) return NetResult::NotConnected;
    if (s.core.hosting) {
        if (s.core.playerCount() >= s.core.session.maxPlayers) return NetResult::SessionFull;
        uint32_t created = s.core.addEntry(0, false, "", 0);
        enet_host_flush(s.host);
        if (id) *id = created;
        return NetResult::Ok;
    }
    s.askHostToCreate(false, "");
    return NetResult::Pending;
}

NetResult NetSession::pollCreatePlayer(uint32_t* id) {
    Impl& s = *impl_;
    if (s.core.awaitToken == 0) return s.core.open ? NetResult::InvalidParams : NetResult::NotConnected;
    return s.pollHostCreated(NetResult::SessionFull, id);
}

NetResult NetSession::destroyPlayer(uint32_t id) {
    Impl& s = *impl_;
    if (!s.core.open) return NetResult::NotConnected;
    if (!s.core.local.count(id)) return NetResult::InvalidPlayer;
    if (s.core.hosting) {
        s.core.removeEntry(id);
    } else {
        ByteWriter w;
        w.u8(kNetDestroyReq);
        w.u32(id);
        s.sendToServer(w);
        s.core.local.erase(id);
        s.core.roster.erase(id);
    }
    enet_host_flush(s.host);
    return NetResult::Ok;
}

NetResult NetSession::createGroup(std::string_view name, uint32_t* id) {
    Impl& s = *impl_;
    if (id) *id = 0;
    if (!s.core.open) return NetResult::NotConnected;
    if (s.core.hosting) {
        uint32_t created = s.core.addEntry(0, true, name, 0);
        enet_host_flush(s.host);
        if (id) *id = created;
        return NetResult::Ok;
    }
    s.askHostToCreate(true, name);
    return s.finish(NetResult::Pending, [&s, id] { return s.pollHostCreated(NetResult::Failed, id); });
}

NetResult NetSession::addPlayerToGroup(uint32_t group, uint32_t player) {
    Impl& s = *impl_;
    if (!s.core.open) return NetResult::NotConnected;
    if (!s.core.canJoin(group, player)) return NetResult::InvalidPlayer;
    if (s.core.hosting) return s.core.addMember(group, player) ? NetResult::Ok : NetResult::InvalidPlayer;
    // Sent in order with the station's guaranteed messages, so a later send
    // to the group already reaches the new member.
    ByteWriter w;
    w.u8(kNetGroupAddReq);
    w.u32(group);
    w.u32(player);
    s.sendToServer(w);
    enet_host_flush(s.host);
    return NetResult::Ok;
}

uint32_t NetSession::findGroup(std::string_view name) const {
    for (auto& [id, e] : impl_->core.roster)
        if (e.group && e.name == name) return id;
    return 0;
}

bool NetSession::isHostPlayer(uint32_t id) const {
    auto it = impl_->core.roster.find(id);
    return it != impl_->core.roster.end() && !it->second.group && it->second.station == 0;
}

std::vector<uint32_t> NetSession::players(bool remoteOnly) const {
    std::vector<uint32_t> out;
    for (auto& [id, e] : impl_->core.roster)
        if (!e.group && !(remoteOnly && impl_->core.local.count(id))) out.push_back(id);
    return out;
}

NetResult NetSession::send(uint32_t from, uint32_t to, const void* data, size_t length, bool guaranteed) {
    Impl& s = *impl_;
    if (!s.core.open) return NetResult::NotConnected;
    if (!data && length) return NetResult::InvalidParams;
    if (length > kMaxMessageBytes - 16) return NetResult::InvalidParams;
    if (!s.core.local.count(from)) return NetResult::InvalidPlayer;
    if (to != kNetAllPlayers && !s.core.roster.count(to)) return NetResult::InvalidPlayer;
    std::span<const uint8_t> payload(static_cast<const uint8_t*>(data), length);
    if (s.core.hosting) {
        if (s.core.receiversBusy(from, to)) return NetResult::Busy;
        s.core.route(from, to, payload, guaranteed, 0);
    } else {
        if (Impl::busyPeer(s.server)) return NetResult::Busy;
        ByteWriter w;
        w.u8(kNetData);
        w.u32(from);
        w.u32(to);
        w.bytes(payload);
        s.sendToServer(w, guaranteed);
    }
    enet_host_flush(s.host);
    return NetResult::Ok;
}

void NetSession::holdRelays(bool on) {
    impl_->core.holdRelays = on;
}

NetResult NetSession::relay(const NetMessage& message, std::span<const uint8_t> payload) {
    Impl& s = *impl_;
    if (!s.core.open || !s.core.hosting) return NetResult::NotConnected;
    if (payload.size() > kMaxMessageBytes - 16) return NetResult::InvalidParams;
    s.core.relay(message, payload);
    if (s.host) enet_host_flush(s.host);
    return NetResult::Ok;
}

void NetSession::serve(uint32_t waitMs) {
    impl_->pump(waitMs);
}

bool NetSession::delivered() const {
    const ENetHost* host = impl_->host;
    if (!host) return true;
    for (size_t i = 0; i < host->peerCount; ++i) {
        const ENetPeer& peer = host->peers[i];
        if (peer.state != ENET_PEER_STATE_CONNECTED && peer.state != ENET_PEER_STATE_DISCONNECT_LATER)
            continue;
        if (!enet_list_empty(&peer.sentReliableCommands) || !enet_list_empty(&peer.outgoingCommands))
            return false;
    }
    return true;
}

// The network is served once per turn: the messages a turn brings are
// handed out, then NoMessages ends the turn, however fast others send.
NetResult NetSession::receive(NetMessage* out) {
    Impl& s = *impl_;
    if (s.core.inbox.empty() && !s.servedThisTurn) {
        s.pump(0);
        s.servedThisTurn = true;
    }
    if (s.core.inbox.empty()) {
        s.servedThisTurn = false;
        return s.host ? NetResult::NoMessages : NetResult::NotConnected;
    }
    *out = std::move(s.core.inbox.front());
    s.core.inbox.pop_front();
    return NetResult::Ok;
}

}  // namespace platform
