// The handles of players and presents that the game holds. A handle names
// a slot and the generation of the record in it, so a handle kept after its
// record was removed is recognised as stale instead of reading freed memory.
#pragma once

#include <cstdint>

struct PlayerId {
    int32_t slot = -1;
    uint32_t generation = 0;
    bool operator==(const PlayerId&) const = default;
};

struct PresentId {
    int32_t slot = -1;
    uint32_t generation = 0;
    bool operator==(const PresentId&) const = default;
};

// The list end: no player.
constexpr PlayerId noPlayer() {
    return PlayerId{};
}
