// Field encodings of the saved game and the player records sent between
// stations.
#include "ai/world/saved_fields.h"

#include <cstring>

#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "ai/world/road_network.h"
#include "ai/world/vehicle_records.h"

namespace {

// The smallest encoded load: three ids, a place, six doubles, the kind, the
// route length, an empty competitor list and its count word.
constexpr size_t kSmallestOrder = 12 + kSavedPositionSize + 48 + 4 + 8 + 4 + 4;
// A vehicle with no equipment and no cargo.
constexpr size_t kSmallestVehicle = 4 * 6;

}  // namespace

// ---- writing

void appendByte(std::vector<uint8_t>& out, uint8_t value) {
    out.push_back(value);
}

// Low byte first: 0x1234 is written as 34 12.
void appendHalf(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// The bits are copied with `memcpy`, so the value round-trips exactly and no aliasing rule is
// broken.
void appendFloat(std::vector<uint8_t>& out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    appendWord(out, bits);
}

// The count includes the terminating zero: "abc" is written as 4 and then four bytes. An empty
// name therefore has count 1, which keeps it distinct from the 0 word that stands for no player.
void appendCountedName(std::vector<uint8_t>& out, const std::string& text) {
    appendWord(out, static_cast<uint32_t>(text.size() + 1));
    appendRawName(out, text);
}

void appendRawName(std::vector<uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// A reference whose player has no record is written as no player, even if the reference itself
// carries a name.
void appendPlayerRef(std::vector<uint8_t>& out, const PlayerRef& ref) {
    const AI_Player* record = findPlayerRecord(ref.player);
    if (!record) {
        appendWord(out, 0);
        return;
    }
    appendCountedName(out, record->name());
}

// Three words, a double and three words make the 32 bytes of `kSavedPositionSize`. The order must
// match `SavedReader::position`, as the stream carries no field marks.
void appendPosition(std::vector<uint8_t>& out, const PositionId& p) {
    appendWord(out, static_cast<uint32_t>(p.flags));
    appendWord(out, static_cast<uint32_t>(p.node.value));
    appendWord(out, static_cast<uint32_t>(p.road.value));
    appendDouble(out, p.offset);
    appendWord(out, static_cast<uint32_t>(p.segment));
    appendWord(out, static_cast<uint32_t>(p.curve));
    appendWord(out, static_cast<uint32_t>(p.hop));
}

// Writes 2 + 4 + 4 = 10 bytes, which is `kSavedHopSize`. The hop's `code` is not stored; the
// reader sets it to `kHopNoCode`.
void appendHop(std::vector<uint8_t>& out, const Hop& hop) {
    appendHalf(out, hop.flags);
    appendWord(out, static_cast<uint32_t>(hop.node.value));
    appendWord(out, static_cast<uint32_t>(hop.road.value));
}

void appendRoute(std::vector<uint8_t>& out, const Route& route) {
    appendWord(out, static_cast<uint32_t>(route.size()));
    for (const Hop& hop : route) appendHop(out, hop);
}

void appendTrajectoryPoint(std::vector<uint8_t>& out, const TrajectoryPoint& point) {
    appendPosition(out, point.position);
    appendWord(out, static_cast<uint32_t>(point.key));
}

// The model is written twice, and `SavedReader::vehicle` expects both copies. Each equipment entry
// takes 12 bytes, and each cargo load is a full order record of varying length.
void appendVehicle(std::vector<uint8_t>& out, const VehicleInstance& vehicle) {
    appendWord(out, static_cast<uint32_t>(vehicle.model.value));
    appendWord(out, static_cast<uint32_t>(vehicle.model.value));
    appendWord(out, static_cast<uint32_t>(vehicle.object));
    appendWord(out, static_cast<uint32_t>(vehicle.equipment.size()));
    for (const EquipmentEntry& e : vehicle.equipment) {
        appendWord(out, static_cast<uint32_t>(e.level));
        appendDouble(out, e.factor);
    }
    appendWord(out, static_cast<uint32_t>(vehicle.cargo.size()));
    for (const AI_Order& order : vehicle.cargo) appendOrder(out, order);
    appendWord(out, static_cast<uint32_t>(vehicle.flags));
}

void appendTownOrder(std::vector<uint8_t>& out, const TownOrder& order) {
    appendWord(out, static_cast<uint32_t>(order.merchandise.value));
    appendWord(out, static_cast<uint32_t>(order.hiddenMerchandise.value));
    appendWord(out, static_cast<uint32_t>(order.destinationTown.value));
    appendDouble(out, order.expiryTime);
    appendDouble(out, order.deliveryTime);
    appendDouble(out, 0.0);  // reserved
    appendWord(out, static_cast<uint32_t>(order.coverMerchandise.value));
}

// With no competitors this comes to 112 bytes, the value of `kSmallestOrder`. A field added here
// must also change that constant and `SavedReader::order`, or the cargo count check no longer
// matches the data.
void appendOrder(std::vector<uint8_t>& out, const AI_Order& order) {
    appendWord(out, static_cast<uint32_t>(order.merchandise.value));
    appendWord(out, static_cast<uint32_t>(order.destinationTown.value));
    appendWord(out, static_cast<uint32_t>(order.sourceTown.value));
    appendPosition(out, order.source);
    appendDouble(out, order.quantity);
    appendDouble(out, order.price);
    appendDouble(out, order.integrity);
    appendDouble(out, order.deadline);
    appendDouble(out, order.startTime);
    appendDouble(out, order.deliveryTime);
    appendWord(out, static_cast<uint32_t>(order.kind));
    appendDouble(out, order.routeLength);
    appendWord(out, static_cast<uint32_t>(order.competitors.size()));
    for (const PlayerRef& ref : order.competitors) appendPlayerRef(out, ref);
    appendWord(out, static_cast<uint32_t>(order.competitorCount));
}

// ---- reading

bool placeInNetwork(const PositionId& p) {
    // The order of tests matters: `roadAt` is reached only with a valid road id, and the curve
    // index is compared with the road's count before that curve is asked for its segments.
    if (!p.isValid()) return false;
    // Each of the two ids is none or names a record (a valid node makes a
    // place valid whatever its road says).
    if (!p.node.isNone() && !p.node.isValid()) return false;
    if (p.road.isNone()) return true;
    if (!p.road.isValid()) return false;
    const AI_Road& road = roadAt(p.road);
    return p.curve < road.curveCount() && p.segment < road.curve(p.curve).segmentCount();
}

// `error_` is shared with the enclosing readers, so one fault makes `ok()` false at every level
// and ends their loops. Failing `in_` as well stops this body by its own state.
bool SavedReader::fail(const std::string& what) {
    if (error_.empty()) error_ = what;
    in_.fail();
    return false;
}

// Lets callers read a run of fields first and test once afterwards. An earlier fault returns false
// with its text unchanged; a read past the end with no text yet becomes "... cut short".
bool SavedReader::check(const char* what) {
    if (!error_.empty()) return false;
    if (in_.failed()) return fail(std::string(what) + " cut short");
    return true;
}

bool SavedReader::countFits(uint32_t n, size_t each, const char* what) {
    if (!check(what)) return false;
    // Dividing what is left, instead of multiplying the count, cannot overflow. With 50 bytes left
    // and 10 per record, 5 passes and 6 fails. An `each` of 0 skips this test.
    if (each != 0 && n > in_.remaining() / each) return fail(std::string(what) + ": count beyond the body");
    return true;
}

// The stated count is consumed in full, but the text ends at the first zero: count 4 with "abc"
// and a zero gives "abc". Without a zero, all counted bytes are the name.
std::string SavedReader::countedName(const char* what) {
    const uint32_t n = in_.u32();
    if (!countFits(n, 1, what)) return {};
    const std::span<const uint8_t> bytes = in_.take(n);
    size_t length = 0;
    while (length < bytes.size() && bytes[length] != 0) ++length;
    return std::string(reinterpret_cast<const char*>(bytes.data()), length);
}

std::string SavedReader::rawName(const char* what) {
    const uint8_t* start = in_.current();
    size_t length = 0;
    while (length < in_.remaining() && start[length] != 0) ++length;
    // Reaching the end of the body without a zero is a fault, so the skip below can count on one
    // more byte for the terminator.
    if (length == in_.remaining()) {
        fail(std::string(what) + " without its end");
        return {};
    }
    std::string name(reinterpret_cast<const char*>(start), length);
    in_.skip(length + 1);
    return name;
}

PlayerRef SavedReader::playerRef() {
    PlayerRef ref;
    // Peeks at the count without consuming it, since `countedName` has to read that word itself.
    // With fewer than 4 bytes left it falls through, and `countedName` reports the short body.
    // Only `ref.name` is filled in here.
    if (in_.remaining() >= 4 && loadWord(in_.current()) == 0) {
        in_.skip(4);
        return ref;
    }
    ref.name = countedName("player reference");
    return ref;
}

PositionId SavedReader::position(const char* what) {
    PositionId p;
    p.flags = in_.i32();
    p.node = NodeId(in_.i32());
    p.road = RoadId(in_.i32());
    p.offset = in_.f64();
    p.segment = in_.i32();
    p.curve = in_.i32();
    p.hop = in_.i32();
    // The fields must be known to be complete before their ids are looked up in the network. On
    // any fault the caller gets a default place, not a half-read one.
    if (!check(what)) return PositionId();
    if (p.road.isNone() && p.node.isNone()) return p;
    if (!placeInNetwork(p)) {
        fail(std::string(what) + ": no such place " + positionText(p));
        return PositionId();
    }
    return p;
}

Hop SavedReader::hop() {
    Hop hop;
    hop.flags = in_.u16();
    hop.node = NodeId(in_.i32());
    hop.road = RoadId(in_.i32());
    hop.code = kHopNoCode;
    if (!check("route hop")) return Hop();
    // Stricter than a place: a hop must have a valid node, and only its road may be none.
    if (!hop.node.isValid() || (!hop.road.isNone() && !hop.road.isValid())) {
        fail("route hop: no such node or road (" + std::to_string(hop.node.value) + " " +
             std::to_string(hop.road.value) + ")");
        return Hop();
    }
    return hop;
}

Route SavedReader::route(const char* what) {
    Route route;
    const uint32_t n = in_.u32();
    // The count is checked before the reserve, so a damaged count cannot ask for more hops than
    // the body could hold.
    if (!countFits(n, kSavedHopSize, what)) return route;
    route.reserve(n);
    // A bad hop ends the loop but has already been added as a default `Hop`, so the caller must
    // look at `ok()` before using the route.
    for (uint32_t i = 0; i < n && ok(); ++i) route.push_back(hop());
    return route;
}

bool SavedReader::trajectoryPoint(TrajectoryPoint& point) {
    point.position = position("way point");
    point.key = in_.i32();
    // A fault inside `position` is not returned directly; this check picks it up from the shared
    // error text.
    return check("way point");
}

// Fills `v` in place as it reads, so after a false return it may hold a mix of old and new values.
bool SavedReader::vehicle(VehicleInstance& v) {
    v.model = VehicleId(in_.i32());
    v.model = VehicleId(in_.i32());  // the second copy decides
    v.object = in_.i32();
    const uint32_t n = in_.u32();
    if (!countFits(n, 12, "vehicle equipment")) return false;
    // Entries are stored into the slots `v` already has, so the count may not exceed them. With a
    // smaller count, the slots beyond it keep their previous contents.
    if (n > v.equipment.size()) return fail("vehicle equipment: " + std::to_string(n) + " entries");
    for (uint32_t i = 0; i < n; ++i) {
        v.equipment[i].level = in_.i32();
        v.equipment[i].factor = in_.f64();
    }
    const uint32_t m = in_.u32();
    // Loads vary in length, so the smallest one gives an upper bound: with 300 bytes left, 300 /
    // 112 allows at most 2.
    if (!countFits(m, kSmallestOrder, "vehicle cargo")) return false;
    v.cargo.clear();
    v.cargo.reserve(m);
    for (uint32_t i = 0; i < m && ok(); ++i) {
        // The load is created first and read in place. If it is faulty it stays in the list, and
        // the check after the loop returns false.
        v.cargo.emplace_back();
        order(v.cargo.back());
    }
    v.flags = in_.i32();
    if (!check("vehicle")) return false;
    if (!v.model.isNone() && !v.model.isValid())
        return fail("vehicle: no model " + std::to_string(v.model.value));
    return true;
}

bool SavedReader::townOrder(TownOrder& order) {
    order.merchandise = MerchandiseId(in_.i32());
    order.hiddenMerchandise = MerchandiseId(in_.i32());
    order.destinationTown = TownId(in_.i32());
    order.expiryTime = in_.f64();
    order.deliveryTime = in_.f64();
    // Steps over the reserved double that `appendTownOrder` writes; without it the cover
    // merchandise would be read from the wrong bytes.
    in_.skip(8);
    order.coverMerchandise = MerchandiseId(in_.i32());
    if (!check("town offer")) return false;
    for (MerchandiseId m : {order.merchandise, order.hiddenMerchandise, order.coverMerchandise})
        if (!m.isNone() && !m.isValid()) return fail("town offer: no merchandise " + std::to_string(m.value));
    if (!order.destinationTown.isNone() && !order.destinationTown.isValid())
        return fail("town offer: no town " + std::to_string(order.destinationTown.value));
    return true;
}

// Fields are read in the order `appendOrder` writes them. A bad source place does not return at
// once: `countFits` checks for an earlier fault before it looks at the count, so the first text
// survives.
bool SavedReader::order(AI_Order& order) {
    order.merchandise = MerchandiseId(in_.i32());
    order.destinationTown = TownId(in_.i32());
    order.sourceTown = TownId(in_.i32());
    order.source = position("load's source");
    order.quantity = in_.f64();
    order.price = in_.f64();
    order.integrity = in_.f64();
    order.deadline = in_.f64();
    order.startTime = in_.f64();
    order.deliveryTime = in_.f64();
    order.kind = in_.i32();
    order.routeLength = in_.f64();
    const uint32_t k = in_.u32();
    // Four bytes is the smallest reference, the single 0 word for no player.
    if (!countFits(k, 4, "load's competitors")) return false;
    order.competitors.clear();
    for (uint32_t i = 0; i < k && ok(); ++i) order.competitors.push_back(playerRef());
    // Stored as a word of its own and taken as it stands, not worked out from the list's length.
    order.competitorCount = in_.i32();
    if (!check("load")) return false;
    // None is accepted for the merchandise and for both towns; any other id must name a record.
    // The test comes after `check`, so ids from a body cut short are not looked up.
    if (!order.merchandise.isNone() && !order.merchandise.isValid())
        return fail("load: no merchandise " + std::to_string(order.merchandise.value));
    for (TownId t : {order.destinationTown, order.sourceTown})
        if (!t.isNone() && !t.isValid()) return fail("load: no town " + std::to_string(t.value));
    return true;
}
