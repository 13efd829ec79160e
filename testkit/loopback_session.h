// Stations of one session on the loopback interface: a host on a free port
// and guests that join it, placed by the handshake, each with a gate of its
// own. The platform's virtual clock must be on: the hosting and joining
// rhythms are driven by moving it. The tests of the networked views use it,
// and so do the programs that show two stations at work.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/game_clock.h"
#include "net/net_station.h"
#include "net/network_gate.h"
#include "platform/clock.h"
#include "testkit/served.h"

namespace testkit {

// The platform's virtual clock for its lifetime; the game clock reads it.
class VirtualClock {
public:
    VirtualClock() {
        platform::setVirtualClock(true);
        calibrateTsc();
    }
    ~VirtualClock() { platform::setVirtualClock(false); }
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;
};

inline void advanceClock(double ms) {
    platform::advanceVirtualClock(static_cast<uint64_t>(ms * 1e6));
}

inline int tcpIndex(const NetGate& gate) {
    const char* const* names = gate.connectionNames();
    for (int i = 0; names[i]; ++i)
        if (std::string(names[i]) == "TCP/IP") return i;
    return -1;
}

inline bool until(const std::function<void()>& poll, const std::function<bool()>& done) {
    return pollUntil(poll, done, std::chrono::seconds(3));
}

struct Side {
    NetGate gate;
    NetStation station{gate};
    int player = 0;
};

inline int acceptEveryone(const void*, int index) {
    return index;
}

// A host and `guests` joined stations, each accepted with its station index.
class Session {
public:
    explicit Session(int guests) {
        host.station.openSession("qvtest", "127.0.0.1");
        host.gate.setPort(0);
        host.station.connectionIndex = tcpIndex(host.gate);
        host.station.acceptCallback = acceptEveryone;
        advanceClock(NetStation::kHostRetryMs + 1);
        if (host.station.hostSession() != 1 || host.station.state != NetStation::kHosting) return;
        host.gate.localPlayerId(&host.player);
        for (int i = 0; i < guests; ++i) {
            auto g = std::make_unique<Side>();
            g->station.openSession("qvtest", "127.0.0.1");
            g->gate.setPort(host.gate.hostPort());
            g->gate.setTimeout(2000);
            g->station.connectionIndex = tcpIndex(g->gate);
            advanceClock(NetStation::kJoinRetryMs + 1);
            char text[NetStation::kHostTextSize];
            {
                // The connection is made over several calls.
                testkit::Served serving(host.gate);
                g->station.joinSession("guest", text);
                until([&] { g->station.joinSession("guest", text); }, [&] { return !g->gate.connecting(); });
            }
            if (!g->station.connected) return;
            advanceClock(NetStation::kAnnounceMs + 1);
            Side& s = *g;
            if (!until(
                    [&] {
                        host.station.serveJoinRequests("host");
                        s.station.joinSession("guest", text);
                    },
                    [&] { return s.station.state == NetStation::kAccepted; }))
                return;
            s.gate.localPlayerId(&s.player);
            guests_.push_back(std::move(g));
        }
        // Every station knows every player before the tests send.
        if (!until([] {},
                   [&] {
                       for (Side* s : all()) s->gate.serve(0);
                       for (Side* s : all()) {
                           for (Side* other : all())
                               if (other != s && !knows(*s, other->player)) return false;
                       }
                       return true;
                   }))
            return;
        ready = true;
    }
    ~Session() {
        for (Side* s : all()) s->station.closeSession();
    }

    Side& guest(int i) { return *guests_[static_cast<size_t>(i)]; }
    std::vector<Side*> all() {
        std::vector<Side*> out{&host};
        for (auto& g : guests_) out.push_back(g.get());
        return out;
    }

    Side host;
    bool ready = false;

private:
    static bool knows(Side& s, int player) {
        int id = 0;
        for (int r = s.gate.enumPlayers(&id); r == 0; r = s.gate.nextPlayer(&id))
            if (id == player) return true;
        return false;
    }
    std::vector<std::unique_ptr<Side>> guests_;
};

}  // namespace testkit
