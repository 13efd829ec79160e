// The simulation's messages over the network gate.
#include "game/network/simulation_gate.h"

#include "net/event_packet.h"
#include "net/net_hooks.h"
#include "net/network_gate.h"

// Carries the simulation's messages to the network gate, either at once in a packet of their own
// or inside the frame's packet, and keeps the pointer to the running session's gate. Station ids
// come from walking the gate's player list until a call returns something other than 0; an
// unconnected gate gives an empty list.
std::vector<int32_t> SimulationGate::stationIds() const {
    std::vector<int32_t> ids;
    if (!gate_.connected()) return ids;
    int id = 0;
    for (int r = gate_.enumPlayers(&id); r == 0; r = gate_.nextPlayer(&id)) ids.push_back(id);
    return ids;
}

int32_t SimulationGate::localStationId() const {
    int id = 0;
    gate_.localPlayerId(&id);
    return id;
}

void SimulationGate::sendAll(int messageNumber, const std::vector<uint8_t>& body) {
    EventPacket packet;
    // A body the packet does not accept is dropped, and nothing is sent.
    if (packet.addData(messageNumber, body.data(), static_cast<int>(body.size())) < 0) return;
    gate_.sendAll(packet.bytes(), packet.size());
}

void SimulationGate::addToFramePacket(int messageNumber, const std::vector<uint8_t>& body) {
    framePacket_.addData(messageNumber, body.data(), static_cast<int>(body.size()));
}

void reportRefusedSimulationMessage(int32_t sender, const char* text, int messageNumber) {
    // The scope lasts until the function returns, so the warning is raised while sender is the
    // current peer.
    net::PeerScope scope(sender);
    net::netWarning(text, messageNumber);
}

namespace {

SimulationGate* theSessionGate = nullptr;

}  // namespace

SimulationGate* sessionSimulationGate() {
    return theSessionGate;
}

void setSessionSimulationGate(SimulationGate* gate) {
    theSessionGate = gate;
}
