// The host address a guest types in the address popup ("host" or
// "host:port"), read before it reaches the network gate: a host name or
// IPv4 address of letters, digits, dots, hyphens and underscores, and a
// port of 1 to 65535 when one is given. Anything else is refused whole, so
// a mistyped address never becomes a different one.
#pragma once

#include <cstdint>
#include <string>

// The longest host part taken (a DNS name's limit).
constexpr size_t kJoinHostMaxLength = 253;

struct JoinAddress {
    std::string host;   // empty: no host was typed
    uint16_t port = 0;  // 0: none given (the gate's own port is used)

    // "host" or "host:port", as the gate takes it.
    std::string text() const;
};

// Reads a typed address; spaces around it are ignored. An empty text is
// valid and names no host. False (and `out` untouched) for anything else
// that is not a host with an optional valid port.
bool parseJoinAddress(const char* text, JoinAddress& out);
