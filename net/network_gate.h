// The network gate: the program's one contact with the session layer. It
// lists the connections (service providers), opens or joins a session and
// creates the station's player, sends byte blocks to one player or to all
// (packed, guaranteed), and hands out received messages and the creation and
// departure of players. It knows nothing of what the blocks hold.
//
// One gate serves the process through the free functions; tests run several
// `NetGate`s side by side.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/event_packet.h"
#include "net/payload_codec.h"
#include "net/refusal_reports.h"
#include "platform/netplay.h"

struct GateConnection {
    platform::NetGuid provider{};
    std::vector<uint8_t> data;  // the connection's address
    int size = 0;
    std::string name;
    int flags = 0;
};

const char* providerName(const GateConnection& connection);
// The name of a session-layer result as the gate reports it.
const char* dpErrorName(int result);

class NetGate {
public:
    static constexpr int kAddressTextSize = 200;
    static constexpr int kSendAttempts = 9;

    NetGate();
    ~NetGate();
    NetGate(const NetGate&) = delete;
    NetGate& operator=(const NetGate&) = delete;

    int init(const char* kindName);
    int shutdown();
    int close();

    void enumConnections();
    int firstConnection(GateConnection* out);
    int nextConnection(GateConnection* out);
    // The connections' names followed by a null.
    const char* const* connectionNames() const { return nameTable_.data(); }
    int connectionCount() const { return static_cast<int>(connections_.size()); }

    void setAddress(const char* text);
    // The port used when the address text names none (0: any free port when
    // hosting).
    void setPort(uint16_t port) { port_ = port; }
    int buildAddress(const platform::NetGuid& provider, platform::NetAddress* out, bool hosting) const;

    // Hosts (host != 0) or joins the session and creates this station's
    // player: 0 done; 1 no session answered at the address (a guest tries
    // again later); 3 the connection cannot open; -1 no such connection, or
    // the host would not create the player.
    int connect(int index, int host, int maxPlayers, const char* sessionName);
    int openSession(const platform::NetGuid& provider, int host, int maxPlayers, const char* sessionName);
    // The same without waiting for the host, for a caller that must keep
    // its frames going: a join answers kConnectUnderWay, then each
    // pollConnect serves the network once and answers kConnectUnderWay
    // until the outcome, which it answers as connect does. Hosting never
    // waits and answers at once.
    static constexpr int kConnectUnderWay = 2;
    int beginConnect(int index, int host, int maxPlayers, const char* sessionName);
    int beginOpenSession(const platform::NetGuid& provider, int host, int maxPlayers,
                         const char* sessionName);
    int pollConnect();
    bool connecting() const { return joinStep_ != JoinStep::None; }
    // The port of the hosted session (0 when not hosting).
    uint16_t hostPort() const;
    // The port a session hosted now asks for (0: any free port).
    uint16_t port() const { return port_; }
    // The system's reason the last attempt to host could not open the port
    // (another program holds it: "Address already in use"); empty when it
    // opened or gave no reason.
    const std::string& openFailure() const { return openFailure_; }
    // How long joining and creating the player wait for the host.
    void setTimeout(uint32_t milliseconds);
    // What a hosted session allows each other station.
    void setLimits(const platform::NetLimits& limits);

    int enumPlayers(int* first);
    int nextPlayer(int* id);
    int localPlayerId(int* id) const;
    // Whether the player belongs to the hosting station.
    bool isHostPlayer(int id) const;

    // 0 when the block went out; -1 when it could not be sent (no session,
    // the receiver is gone, or the link stayed busy through every attempt).
    int send(int toPlayer, const void* data, int length);
    int sendAll(const void* data, int length) { return send(0, data, length); }
    int sendTo(int player, const void* data, int length) { return send(player, data, length); }
    int receive(ByteBuffer* out);
    // A host passes another station's message on to the other stations'
    // players only once it has looked at it. After receive hands out such a
    // message, the caller may pass it on whole, pass on only these bytes
    // (the records it accepted; an empty packet passes nothing) or nothing;
    // a message the caller decides nothing about is passed on whole at the
    // next receive. Guests relay nothing: these do nothing there.
    bool relayWaiting() const { return relayWaiting_; }
    void relayWhole();
    void relayOnly(const void* data, int length);
    void relayNothing() { relayWaiting_ = false; }

    // Serves the session without taking messages (answers joining stations,
    // relays between them).
    void serve(uint32_t waitMs = 0);
    // Serves the session until every station has acknowledged what was sent
    // to it, for at most maxWaitMs; false when something was still on its
    // way at the end.
    bool awaitDelivery(uint32_t maxWaitMs);

    bool initialised() const { return initialised_; }
    bool connected() const { return session_ != nullptr && session_->isOpen(); }
    const platform::NetGuid& application() const { return application_; }

private:
    enum class JoinStep { None, Joining, CreatingPlayer };

    void createDirectPlay();
    void releaseSession();
    // The answers of an attempt that failed opening or joining the session,
    // and of the player's creation.
    int sessionFailed(platform::NetResult r);
    int playerCreated(platform::NetResult r, uint32_t id);

    std::unique_ptr<platform::NetSession> session_;
    bool initialised_ = false;
    bool hosting_ = false;
    JoinStep joinStep_ = JoinStep::None;
    int localPlayer_ = 0;
    std::vector<GateConnection> connections_;
    std::vector<const char*> nameTable_{nullptr};
    size_t connectionIndex_ = 0;
    std::vector<int> players_;
    size_t playerIndex_ = 0;
    platform::NetGuid application_;
    std::string phone_;
    std::string modem_;
    std::string inet_;
    uint16_t port_ = platform::kNetDefaultPort;
    std::string openFailure_;
    uint32_t timeoutMs_ = 3000;
    platform::NetLimits limits_;
    // Checks and passes on a message for none of this station's players.
    void relayForOthers(platform::NetMessage& m);

    PayloadCodec codec_;
    RefusalReports refusals_;
    platform::NetMessage relay_;
    bool relayWaiting_ = false;
    std::vector<uint8_t> relayBuffer_;
    std::vector<uint8_t> sendBuffer_;
    std::vector<uint8_t> receiveBuffer_;
};

// The process's gate.
NetGate& processGate();

int gateInit(const char* kindName);
int gateShutdown();
int gateClose();
void gateEnumConnections();
int gateFirstConnection(GateConnection* out);
int gateNextConnection(GateConnection* out);
const char* const* gateConnectionNames();
void gateSetAddress(const char* text);
void gateSetPort(uint16_t port);
int gateConnect(int index, int host, int maxPlayers, const char* sessionName);
int gateOpenSession(const platform::NetGuid& provider, int host, int maxPlayers, const char* sessionName);
int gateEnumPlayers(int* first);
int gateNextPlayer(int* id);
int gateLocalPlayerId(int* id);
bool gateIsHostPlayer(int id);
int gateSend(int toPlayer, const void* data, int length);
int gateSendAll(const void* data, int length);
int gateSendTo(int player, const void* data, int length);
int gateReceive(ByteBuffer* out);
double gateTime();
