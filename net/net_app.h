// The application as it knows about network play: it reads the network
// switch ([ENV] `net`, exactly "on") from the settings, brings the gate up
// at start (single play when that fails), publishes itself as the process's
// network application and keeps the station's place in a network game.
// A fatal error closes the session before the program ends: the session's
// release step sits on the engine's release chain.
#pragma once

#include "engine/sys_appl.h"
#include "net/net_station.h"

class qvNetApp : public qvSysAppl, public NetStation {
public:
    // The kind of session the gate is brought up for at start.
    static constexpr const char* kStartKind = "nettest";

    qvNetApp(const char* settingsName, const char* folder);
    ~qvNetApp() override;

    // One frame of the engine. While the game is paused no view runs, so
    // the room's network exchange does not serve the gate either; a station
    // left unserved answers none of its peers, and after a few seconds they
    // take it for gone (a paused host lost its guests, who played on alone
    // in worlds that no longer met). So a paused station keeps its link
    // served; what arrives meanwhile waits in the gate for the exchange.
    void step() override;
};
