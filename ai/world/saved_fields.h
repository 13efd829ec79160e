// The field encodings shared by the saved game and the network's player
// records: little-endian, byte after byte with no alignment inside a body
// (only chunks are padded). Places, route hops, way points, player
// references, vehicles, town offers and loads are written and read here.
//
// Readers take untrusted bytes: every read is bounded by its body, counts
// are checked against the bytes left before anything is allocated, and the
// road and node ids of places and hops are checked against the network.
// The first fault found is kept as a text that names it; the caller turns it
// into its report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ai/world/chunk_file.h"
#include "ai/world/hop.h"
#include "ai/world/player_ref.h"
#include "ai/world/position_id.h"
#include "ai/world/town_records.h"
#include "platform/byte_reader.h"

struct TrajectoryPoint;
struct VehicleInstance;

// Sizes of the fixed records in the stream.
constexpr size_t kSavedPositionSize = 32;
constexpr size_t kSavedHopSize = 10;
constexpr size_t kSavedTrajectoryPointSize = 36;

// ---- writing

void appendByte(std::vector<uint8_t>& out, uint8_t value);
void appendHalf(std::vector<uint8_t>& out, uint16_t value);
void appendFloat(std::vector<uint8_t>& out, float value);
// A count, then the bytes of the text and a terminating zero.
void appendCountedName(std::vector<uint8_t>& out, const std::string& text);
// The name with its terminating zero, no count.
void appendRawName(std::vector<uint8_t>& out, const std::string& text);
// The referenced player's name as a counted name, or a single 0 word for
// no player.
void appendPlayerRef(std::vector<uint8_t>& out, const PlayerRef& ref);
void appendPosition(std::vector<uint8_t>& out, const PositionId& p);
void appendHop(std::vector<uint8_t>& out, const Hop& hop);
void appendRoute(std::vector<uint8_t>& out, const Route& route);
void appendTrajectoryPoint(std::vector<uint8_t>& out, const TrajectoryPoint& point);
void appendVehicle(std::vector<uint8_t>& out, const VehicleInstance& vehicle);
void appendTownOrder(std::vector<uint8_t>& out, const TownOrder& order);
void appendOrder(std::vector<uint8_t>& out, const AI_Order& order);

// ---- reading

// A bounded cursor over one body, sharing the first fault with the readers
// of the bodies around it.
class SavedReader {
public:
    SavedReader(const uint8_t* data, size_t size, std::string& error) : in_(data, size), error_(error) {}

    platform::ByteReader& in() { return in_; }
    // Keeps the first fault; always false.
    bool fail(const std::string& what);
    // No fault so far, here or in an enclosing body.
    bool ok() const { return error_.empty() && in_.ok(); }
    // The fault, or "body cut short" when a read ran past the end.
    const std::string& error() const { return error_; }
    // Marks a short body as a fault naming `what`; the reader's state.
    bool check(const char* what);
    // Whether n records of at least `each` bytes fit in what is left.
    bool countFits(uint32_t n, size_t each, const char* what);

    // A child chunk at the cursor: calls read(tag, body reader) and moves
    // past the chunk's padded end. False when no whole chunk header is left
    // or the chunk runs past the body (a fault).
    template <class F>
    bool chunk(F&& read) {
        if (!ok()) return false;
        const uint8_t* cursor = in_.current();
        {
            MemChunkReader c(cursor, in_.data() + in_.size());
            if (!c.ok()) return fail("chunk runs past its parent");
            SavedReader body(c.body(), c.length(), error_);
            read(c.tag(), body);
        }
        in_.seek(static_cast<size_t>(cursor - in_.data()));
        return ok();
    }

    // Every child chunk up to the end of this body: read(tag, body reader).
    template <class F>
    void children(F&& read) {
        while (ok() && !in_.atEnd()) chunk(read);
    }
    // The children of one tag: read(body reader); others are skipped.
    template <class F>
    void childrenTagged(uint32_t tag, F&& read) {
        children([&](uint32_t childTag, SavedReader& body) {
            if (childTag == tag) read(body);
        });
    }

    std::string countedName(const char* what);
    std::string rawName(const char* what);
    PlayerRef playerRef();
    // A place: "no place" (road and node -1) is taken as it is; any other
    // must be a valid place of the network.
    PositionId position(const char* what);
    Hop hop();
    Route route(const char* what);
    bool trajectoryPoint(TrajectoryPoint& point);
    bool vehicle(VehicleInstance& vehicle);
    bool townOrder(TownOrder& order);
    bool order(AI_Order& order);

private:
    platform::ByteReader in_;
    std::string& error_;
};

// A place that the network holds: a valid road (with its curve and segment)
// or node, the offset within range; no report.
bool placeInNetwork(const PositionId& p);
