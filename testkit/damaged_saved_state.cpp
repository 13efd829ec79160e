#include "testkit/damaged_saved_state.h"

#include <cstring>
#include <optional>

namespace testkit {

namespace {

using Bytes = std::vector<uint8_t>;

// Kinds and flags as the stream keeps them.
constexpr int32_t kKindDriver = 1;
constexpr int32_t kKindTrucker = 2;
constexpr int32_t kKindDealer = 9;
constexpr uint32_t kDrivenByGame = 0x1;
constexpr uint32_t kWaiting = 0x4;

uint32_t word(const Bytes& b, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);  // the stream is little-endian, as is this machine
    return v;
}

void putWord(Bytes& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + static_cast<size_t>(k)] = static_cast<uint8_t>(v >> (8 * k));
}

bool tagIs(const Bytes& b, size_t at, const char* tag) {
    return at + 4 <= b.size() && std::memcmp(b.data() + at, tag, 4) == 0;
}

// A chunk's header offset and its body's span.
struct Chunk {
    size_t header = 0;
    size_t body = 0;
    size_t end = 0;
};

// The children of the body [from, to) with the tag.
std::vector<Chunk> children(const Bytes& b, size_t from, size_t to, const char* tag) {
    std::vector<Chunk> out;
    size_t at = from;
    while (at + 8 <= to) {
        const size_t length = word(b, at + 4);
        const size_t end = at + 8 + length;
        if (end > to) break;
        if (tagIs(b, at, tag)) out.push_back({at, at + 8, end});
        at = at + 8 + ((length + 3) & ~size_t{3});
    }
    return out;
}

std::optional<Chunk> child(const Bytes& b, const Chunk& parent, const char* tag) {
    const std::vector<Chunk> found = children(b, parent.body, parent.end, tag);
    if (found.empty()) return std::nullopt;
    return found.front();
}

// One player of the stream: its "PLYD" and the parts inside.
struct SavedPlayer {
    Chunk data;
    std::optional<Chunk> truck, semitrailer, state;
    int32_t kind() const { return static_cast<int32_t>(word(*bytes, state->body)); }
    uint32_t flags() const { return word(*bytes, state->body + 4); }
    // The place: flags, node, road, offset, segment, curve, hop.
    size_t placeAt() const { return state->body + 20; }
    const Bytes* bytes = nullptr;
};

std::vector<SavedPlayer> savedPlayers(const Bytes& b) {
    std::vector<SavedPlayer> out;
    for (const Chunk& total : children(b, 0, b.size(), "TOTL"))
        for (const Chunk& list : children(b, total.body, total.end, "PLRS"))
            for (const Chunk& player : children(b, list.body, list.end, "PLYR")) {
                // The raw name and its terminating zero come before the data.
                const void* zero = std::memchr(b.data() + player.body, 0, player.end - player.body);
                if (!zero) continue;
                const size_t afterName =
                    static_cast<size_t>(static_cast<const uint8_t*>(zero) - b.data()) + 1;
                const std::vector<Chunk> data = children(b, afterName, player.end, "PLYD");
                if (data.empty()) continue;
                SavedPlayer p;
                p.bytes = &b;
                p.data = data.front();
                p.truck = child(b, p.data, "PVEH");
                p.semitrailer = child(b, p.data, "SVEH");
                p.state = child(b, p.data, "SBLK");
                if (p.state && p.truck) out.push_back(p);
            }
    return out;
}

}  // namespace

std::vector<DamagedSavedState> damagedSavedStates(const std::vector<uint8_t>& sound) {
    const std::vector<SavedPlayer> players = savedPlayers(sound);
    const SavedPlayer* driver = nullptr;
    const SavedPlayer* trucker = nullptr;
    const SavedPlayer* dealer = nullptr;
    const SavedPlayer* single = nullptr;  // a truck without a semitrailer
    for (const SavedPlayer& p : players) {
        const bool onRoad = static_cast<int32_t>(word(sound, p.placeAt() + 8)) >= 0;
        if (!driver && p.kind() == kKindDriver) driver = &p;
        if (!trucker && p.kind() == kKindTrucker && onRoad && !(p.flags() & (kDrivenByGame | kWaiting)))
            trucker = &p;
        if (!dealer && p.kind() == kKindDealer) dealer = &p;
        if (!single && !p.semitrailer) single = &p;
    }

    std::vector<DamagedSavedState> out;
    auto add = [&](const char* name, auto&& damage) {
        Bytes b = sound;
        damage(b);
        out.push_back({name, std::move(b)});
    };
    // A player's data cut to nothing: the player comes back with no truck
    // and no state.
    if (driver) add("driver_data_emptied", [&](Bytes& b) { putWord(b, driver->data.header + 4, 0); });
    if (dealer) add("dealer_data_emptied", [&](Bytes& b) { putWord(b, dealer->data.header + 4, 0); });
    // One bit of the truck's tag ("PVEH" becomes "PVEJ"): a part nobody
    // reads, skipped, so the player has no truck.
    if (trucker) add("truck_tag_flipped", [&](Bytes& b) { b[trucker->truck->header + 3] ^= 0x02; });
    // The truck's model (its second copy decides) gone.
    if (single) add("truck_model_none", [&](Bytes& b) { putWord(b, single->truck->body + 4, 0xffffffffu); });
    // A dealer of no kind: for sale, but not a dealer.
    if (dealer) add("dealer_kind_none", [&](Bytes& b) { putWord(b, dealer->state->body, 0xffffffffu); });
    // A moving trucker's road gone: no place, yet it moves.
    if (trucker) add("trucker_road_none", [&](Bytes& b) { putWord(b, trucker->placeAt() + 8, 0xffffffffu); });
    return out;
}

}  // namespace testkit
