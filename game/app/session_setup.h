// The session setup the host sends every guest when a network game starts
// (gate message 950): 200 bytes, unused bytes zero.
//   0 world kind, 1 traffic, 2 weather, 3 time of day (each one byte),
//   4 stations in the session, 5 player names n (at most 8), 6-9 unused,
//   10 + 20 i: player name i, zero-terminated, at most 15 characters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kSessionSetupId = 950;
constexpr size_t kSessionSetupSize = 200;
constexpr int kSetupMaxNames = 8;
constexpr int kSetupNameField = 20;
constexpr int kSetupNameLength = 15;

struct SessionSetup {
    int worldKind = 0;
    int traffic = 0;
    int weather = 0;
    int timeOfDay = 0;
    int stations = 0;
    std::vector<std::string> names;
};

// The record of a setup; names beyond 8 are left out and each name is cut
// to 15 characters.
std::array<uint8_t, kSessionSetupSize> encodeSessionSetup(const SessionSetup& setup);

// Reads a record: false (with the reason) for one too short for its names,
// more than 8 stations or names, or a name without its zero in its 20
// bytes. Names longer than 15 characters are cut.
bool decodeSessionSetup(const uint8_t* data, size_t size, SessionSetup& out, std::string* reason = nullptr);
