// What the simulation asks of the network gate in a network game, answered
// over the station's gate and the world room's outgoing packet of the
// frame: the ids of the session's stations, this station's id, a message
// sent to every station at once (one data record in a packet of its own)
// and a record added to the frame's packet, which the room sends at the end
// of the frame. Received messages come back through the room's dispatch
// (gate_messages.h).
#pragma once

#include <cstdint>
#include <vector>

class EventPacket;
class NetGate;

class SimulationGate {
public:
    SimulationGate(NetGate& gate, EventPacket& framePacket) : gate_(gate), framePacket_(framePacket) {}

    // The gate's list of the session's players, in its order.
    std::vector<int32_t> stationIds() const;
    int32_t localStationId() const;
    void sendAll(int messageNumber, const std::vector<uint8_t>& body);
    void addToFramePacket(int messageNumber, const std::vector<uint8_t>& body);

private:
    NetGate& gate_;
    EventPacket& framePacket_;
};

// A refused message of the simulation from the station `sender`: reported
// through the network's per-station summary of refusals, as every other
// refusal of a peer's message is. Inside the applying of that station's
// packet the record counts as refused (it is neither passed on nor
// recorded); the messages held until the start are summarised alike.
void reportRefusedSimulationMessage(int32_t sender, const char* text, int messageNumber);

// The running session's gate, set by the session's wiring together with
// the simulation link's (null in a single game and between sessions): the
// session's stations and the world's menu commands go through it.
SimulationGate* sessionSimulationGate();
void setSessionSimulationGate(SimulationGate* gate);

// A game link whose gate questions go to a `SimulationGate`; without one it
// answers as a single game. The game's link (and a test's) derives from it.
template <class Link>
class GateLink : public Link {
public:
    SimulationGate* gate = nullptr;

    std::vector<int32_t> gateStationIds() override {
        return gate ? gate->stationIds() : std::vector<int32_t>{};
    }
    int32_t gateLocalStationId() override { return gate ? gate->localStationId() : 0; }
    void gateSendAll(int messageNumber, const std::vector<uint8_t>& body) override {
        if (gate) gate->sendAll(messageNumber, body);
    }
    void addToFramePacket(int messageNumber, const std::vector<uint8_t>& body) override {
        if (gate) gate->addToFramePacket(messageNumber, body);
    }
    void refusePeerMessage(int32_t sender, const char* text, int messageNumber) override {
        reportRefusedSimulationMessage(sender, text, messageNumber);
    }
};
