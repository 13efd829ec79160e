// Builds the messages stations of a networked session send each other,
// written apart from the session's own code so that its readers are checked
// against an independent writer, and the scripts the session fuzz target
// plays: a host or a guest fed connections, messages and time.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testkit::session {

using Guid = std::array<uint8_t, 16>;
using Bytes = std::vector<uint8_t>;

// Guest to host.
Bytes hello(const Guid& application, bool query);
Bytes createRequest(uint32_t token, bool group, const std::string& name);
Bytes destroyRequest(uint32_t id);
Bytes groupAddRequest(uint32_t group, uint32_t player);
// Either way.
Bytes data(uint32_t from, uint32_t to, const Bytes& payload);

// Host to guest.
struct RosterEntry {
    uint32_t id = 0;
    bool group = false;
    std::string name;
    bool host = false;  // belongs to the hosting station
};
// Status 0 joined (the roster follows), 1 answer to a query, 2 another
// application, 3 full.
Bytes welcome(uint8_t status, const Guid& application, uint16_t maxPlayers, uint16_t players,
              const std::string& sessionName, const std::vector<RosterEntry>& roster);
Bytes created(uint32_t id, bool group, uint32_t token, const std::string& name, bool host = false);
Bytes destroyed(uint32_t id);

// A script for the session fuzz target: the side that plays it, then steps
// of (what, link, bytes).
class Script {
public:
    enum Side : uint8_t { kHost = 0, kGuest = 1 };
    enum Step : uint8_t {
        kConnect = 0,       // host: a link connects
        kReliable = 1,      // a guaranteed message arrives on the link
        kUnreliable = 2,    // a message that may be lost arrives
        kLost = 3,          // the link goes away
        kWait = 4,          // time passes: 10 ms per unit of the link byte
        kBusyOrRoster = 5,  // host: the link takes no more; guest: takes the welcome's roster
    };
    explicit Script(Side side) { bytes_.push_back(side); }
    Script& step(Step what, uint8_t link, const Bytes& message = {});
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

}  // namespace testkit::session
