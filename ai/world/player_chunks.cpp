// Player bodies of the saved game and of the network's player records.
#include "ai/world/player_chunks.h"

#include "ai/world/player_list.h"

namespace {

// Turns a player's record into nested tagged chunks and back. The writers append fields to a byte
// vector while a `ChunkWriter` for the surrounding chunk is in scope; the readers take the same
// fields through a `SavedReader` into a `PlayerImage`. Fields inside a block carry no tags, so the
// order of the append calls is the format, and each writer must change together with its reader.
// The image stands between bytes and record: `parsePlayerBody` fills it, `playerImageFault` judges
// it and `applyPlayerImage` moves it into the record. The network writers also share the
// `syncPending`, `syncedFlags` and `syncedState` marks, which decide between full and short form.
constexpr uint32_t kTagPlayerData = chunkTag("PLYD");
constexpr uint32_t kTagTruck = chunkTag("PVEH");
constexpr uint32_t kTagSemitrailer = chunkTag("SVEH");
constexpr uint32_t kTagWayPoints = chunkTag("DSST");
constexpr uint32_t kTagState = chunkTag("SBLK");
constexpr uint32_t kTagLaw = chunkTag("GILT");
constexpr uint32_t kTagCharge = chunkTag("CGLT");
constexpr uint32_t kTagBox = chunkTag("RBOX");
constexpr uint32_t kTagMove = chunkTag("NBLK");
constexpr uint32_t kTagShort = chunkTag("PLYX");

void appendVector(std::vector<uint8_t>& out, const dvector3& v) {
    appendDouble(out, v.x);
    appendDouble(out, v.y);
    appendDouble(out, v.z);
}

void appendCharge(std::vector<uint8_t>& out, const Charge& charge) {
    ChunkWriter c(out, kTagCharge);
    appendWord(out, static_cast<uint32_t>(charge.violationBits));
    appendDouble(out, charge.amount);
}

// The two charges come first, each as a chunk of its own inside this one, and the loose fields
// follow. `readLaw` expects exactly this order.
void appendLaw(std::vector<uint8_t>& out, const ViolationRecord& v) {
    ChunkWriter c(out, kTagLaw);
    appendCharge(out, v.accident);
    appendCharge(out, v.racketeerClaim);
    appendByte(out, v.illegalCargo);
    appendDouble(out, v.speeding);
    appendDouble(out, v.redLight);
    appendDouble(out, v.bribery);
    appendByte(out, v.stolenVehicle);
    appendByte(out, v.racketeerMark);
}

// The order here must match `readStateBlock` field by field: a field added, dropped or moved on
// one side only shifts every later value in the block.
void appendStateBlock(std::vector<uint8_t>& out, const AI_Player& p) {
    ChunkWriter c(out, kTagState);
    appendWord(out, static_cast<uint32_t>(p.kind));
    appendWord(out, p.flags);
    appendWord(out, static_cast<uint32_t>(p.state));
    appendDouble(out, p.wakeTime);
    appendPosition(out, p.position);
    appendWord(out, static_cast<uint32_t>(p.qvId));
    appendWord(out, static_cast<uint32_t>(p.parkingId));
    appendWord(out, static_cast<uint32_t>(p.parkingSlot));
    appendWord(out, static_cast<uint32_t>(p.targetTown));
    appendWord(out, static_cast<uint32_t>(p.targetOrder));
    appendDouble(out, p.money);
    appendLaw(out, p.violations);
    appendCountedName(out, p.driverName);
    // Three doubles of 8 bytes make the 24 bytes that `readStateBlock` skips.
    for (int i = 0; i < 3; ++i) appendDouble(out, 0.0);  // reserved
    appendVector(out, p.previousCoordinates);
    appendVector(out, p.coordinates);
    appendDouble(out, p.smoothedSpeed);
    appendByte(out, p.competing);
    appendDouble(out, p.advancement);
    appendByte(out, p.leadMark);
    appendWord(out, static_cast<uint32_t>(p.stationId));
    appendWord(out, static_cast<uint32_t>(p.racerSlot));
    appendRoute(out, p.route);
    appendWord(out, static_cast<uint32_t>(p.checkPointsPassed));
    appendDouble(out, p.raceStartTime);
    appendDouble(out, p.raceTime);
    // The count goes ahead of the expiries, so the reader can test it before it makes room for
    // them.
    appendWord(out, static_cast<uint32_t>(p.licences.size()));
    for (double expiry : p.licences) appendDouble(out, expiry);
    appendWord(out, static_cast<uint32_t>(p.logo));
    appendWord(out, static_cast<uint32_t>(p.staff.size()));
    for (const PlayerRef& ref : p.staff) appendPlayerRef(out, ref);
    appendPlayerRef(out, p.employer);
    appendDouble(out, p.advanceBalance);
    const SecondOrderFilter& f = p.speedFilter;
    // The order c0, c1, c2, y1, y2 is the one in which `applyPlayerImage` hands the five values to
    // `restore`.
    for (double v : {f.c0(), f.c1(), f.c2(), f.y1(), f.y2()}) appendDouble(out, v);
    // Both marks are kept twice; a reader takes the later copy.
    appendByte(out, p.competing);
    appendByte(out, p.leadMark);
    appendByte(out, p.progressToggle);
    appendWord(out, static_cast<uint32_t>(p.fieldSize));
    appendWord(out, static_cast<uint32_t>(p.competitionPlace));
    appendWord(out, static_cast<uint32_t>(p.competitionWord));
    appendDouble(out, p.employerAccount);
    for (double v : p.orientation) appendDouble(out, v);
    appendRoute(out, p.navigatorRoute);
    appendWord(out, static_cast<uint32_t>(p.navigatorHint));
    appendDouble(out, p.rating.gain);
    appendDouble(out, p.rating.decay);
    appendDouble(out, p.rating.value);
    appendDouble(out, p.periodIncome);
    appendDouble(out, p.marketShare);
    appendByte(out, p.gameDecided);
    appendByte(out, p.ratingFlag2);
    // The race times, too, go out a second time. The reader assigns them again, so this later pair
    // is the one that counts.
    appendDouble(out, p.raceStartTime);
    appendDouble(out, p.raceTime);
    appendPosition(out, p.navigatorPosition);
    appendDouble(out, p.wage);
    appendWord(out, static_cast<uint32_t>(p.imageIndex));
}

// The chunk is written even when there are no way points. Its count of 0 gives the reader an empty
// list, which replaces the old way points; a missing chunk would leave them in place.
void appendWayPoints(std::vector<uint8_t>& out, const AI_Player& p) {
    ChunkWriter c(out, kTagWayPoints);
    appendWord(out, static_cast<uint32_t>(p.trajectory.size()));
    for (const TrajectoryPoint& point : p.trajectory) appendTrajectoryPoint(out, point);
}

// ---- reading

dvector3 readVector(platform::ByteReader& in) {
    dvector3 v;
    v.x = in.f64();
    v.y = in.f64();
    v.z = in.f64();
    return v;
}

// `found` turns true only when the tag matched and the fields passed the check, so a charge that
// was never read is not taken for one with default values.
bool readCharge(SavedReader& in, Charge& charge) {
    bool found = false;
    in.chunk([&](uint32_t tag, SavedReader& body) {
        if (tag != kTagCharge) {
            body.fail("Game load error 0678");
            return;
        }
        charge.violationBits = body.in().i32();
        charge.amount = body.in().f64();
        found = body.check("charge");
    });
    return found && in.ok();
}

// The callback returns nothing, so a wrong tag, a bad charge or a short record reaches the caller
// only through the reader's own state, tested at the end.
bool readLaw(SavedReader& in, ViolationRecord& v) {
    in.chunk([&](uint32_t tag, SavedReader& body) {
        if (tag != kTagLaw) {
            body.fail("Game load error 0679");
            return;
        }
        if (!readCharge(body, v.accident) || !readCharge(body, v.racketeerClaim)) return;
        platform::ByteReader& b = body.in();
        v.illegalCargo = b.u8();
        v.speeding = b.f64();
        v.redLight = b.f64();
        v.bribery = b.f64();
        v.stolenVehicle = b.u8();
        v.racketeerMark = b.u8();
        body.check("law record");
    });
    return in.ok();
}

// Kinds index the per-kind tables.
bool knownKind(SavedReader& body, int32_t kind) {
    // `kKindNone` is accepted, and `kPlayerKindCount` itself is the first value refused at the
    // upper end.
    if (kind >= kKindNone && kind < kPlayerKindCount) return true;
    return body.fail("player of kind " + std::to_string(kind));
}

bool readStateBlock(SavedReader& body, PlayerStateBlock& s) {
    platform::ByteReader& in = body.in();
    s.kind = in.i32();
    s.flags = in.u32();
    s.state = in.i32();
    s.wakeTime = in.f64();
    s.position = body.position("player's place");
    s.qvId = in.i32();
    s.parkingId = in.i32();
    s.parkingSlot = in.i32();
    s.targetTown = in.i32();
    s.targetOrder = in.i32();
    s.money = in.f64();
    // The fields of fixed size are checked before the nested law chunk is opened, so a block that
    // has already run short stops here.
    if (!body.check("state block") || !readLaw(body, s.violations)) return false;
    s.driverName = body.countedName("driver's name");
    in.skip(24);  // reserved
    s.previousCoordinates = readVector(in);
    s.coordinates = readVector(in);
    s.smoothedSpeed = in.f64();
    s.competing = in.u8();
    s.advancement = in.f64();
    s.leadMark = in.u8();
    s.stationId = in.i32();
    s.racerSlot = in.i32();
    s.route = body.route("route");
    s.checkPointsPassed = in.i32();
    s.raceStartTime = in.f64();
    s.raceTime = in.f64();
    const uint32_t licences = in.u32();
    // The count is tested at 8 bytes for each expiry before the resize, so a damaged count is
    // refused before it can size the vector.
    if (!body.countFits(licences, 8, "licences")) return false;
    s.licences.resize(licences);
    for (double& expiry : s.licences) expiry = in.f64();
    s.logo = in.i32();
    const uint32_t staff = in.u32();
    if (!body.countFits(staff, 4, "staff")) return false;
    // References are read one by one, and the loop stops once the reader has failed instead of
    // running on to the stated count.
    for (uint32_t i = 0; i < staff && body.ok(); ++i) s.staff.push_back(body.playerRef());
    s.employer = body.playerRef();
    s.advanceBalance = in.f64();
    for (double& v : s.speedFilter) v = in.f64();
    s.competing = in.u8();
    s.leadMark = in.u8();
    s.progressToggle = in.u8();
    s.fieldSize = in.i32();
    s.competitionPlace = in.i32();
    s.competitionWord = in.i32();
    s.employerAccount = in.f64();
    for (double& v : s.orientation) v = in.f64();
    s.navigatorRoute = body.route("navigator's route");
    s.navigatorHint = in.i32();
    s.rating.gain = in.f64();
    s.rating.decay = in.f64();
    s.rating.value = in.f64();
    s.periodIncome = in.f64();
    s.marketShare = in.f64();
    s.gameDecided = in.u8();
    s.ratingFlag2 = in.u8();
    s.raceStartTime = in.f64();
    s.raceTime = in.f64();
    s.navigatorPosition = body.position("navigator's place");
    s.wage = in.f64();
    s.imageIndex = in.i32();
    // The check comes first, so a block that ran short is refused as such and its kind is not
    // judged at all.
    return body.check("state block") && knownKind(body, s.kind);
}

// Speeds and times arrive as 32-bit floats and widen to double here, so they hold only float
// precision: around 100000, the steps between neighbouring values are 1/128. What this block
// lacks, such as money, licences and staff, stays as it is in the receiving record.
bool readMoveBlock(SavedReader& body, PlayerMoveBlock& m) {
    platform::ByteReader& in = body.in();
    m.kind = in.i32();
    m.flags = in.u32();
    m.state = in.i32();
    m.position = body.position("player's place");
    m.smoothedSpeed = in.f32();
    m.advancement = in.f32();
    m.leadMark = in.u8();
    m.stationId = in.i32();
    m.racerSlot = in.i32();
    m.route = body.route("route");
    m.checkPointsPassed = in.i32();
    m.raceStartTime = in.f32();
    m.raceTime = in.f32();
    return body.check("moving state") && knownKind(body, m.kind);
}

// The block has a fixed size: 4 bytes of flags, 16 of place (six halves and a float), 8 for the
// two floats and 3 single bytes, 31 in all. It carries neither kind nor state, so the receiver
// keeps those from an earlier body.
bool readShortBlock(SavedReader& body, PlayerShortBlock& s) {
    platform::ByteReader& in = body.in();
    s.flags = in.u32();
    PositionId& p = s.position;
    // The halves are read as signed, so a -1 sent as 0xFFFF comes back as -1. Values of the place
    // must lie between -32768 and 32767 to survive the trip.
    p.flags = in.i16();
    p.node = NodeId(in.i16());
    p.road = RoadId(in.i16());
    p.offset = in.f32();
    p.segment = in.i16();
    p.curve = in.i16();
    p.hop = in.i16();
    s.smoothedSpeed = in.f32();
    s.advancement = in.f32();
    // Any nonzero mark becomes 1 here, while the other two forms keep the byte as sent. The two
    // numbers after it have one byte each, which holds 0 to 255.
    s.leadMark = in.u8() != 0 ? 1 : 0;
    s.racerSlot = in.u8();
    s.checkPointsPassed = in.u8();
    if (!body.check("short player record")) return false;
    // The place is checked as every place the game sets is.
    if (!placeInNetwork(p)) return body.fail("short player record: no such place " + positionText(p));
    return true;
}

// The vehicle is built aside and moved into the slot only when it was read completely, so a failed
// read leaves the slot as it was.
bool readVehicle(SavedReader& body, std::unique_ptr<VehicleInstance>& slot) {
    auto vehicle = std::make_unique<VehicleInstance>();
    if (!body.vehicle(*vehicle)) return false;
    slot = std::move(vehicle);
    return true;
}

// The parts may come in any order, since each is chosen by its tag, and a missing part leaves its
// field in the image empty. If a tag occurs twice, the later good part replaces the earlier one.
// Faults are not returned from here; `parsePlayerBody` sees them in its reader.
void readPlayerData(SavedReader& plyd, PlayerImage& image) {
    plyd.children([&](uint32_t tag, SavedReader& body) {
        switch (tag) {
            case kTagTruck:
                readVehicle(body, image.truck);
                break;
            case kTagSemitrailer:
                readVehicle(body, image.semitrailer);
                break;
            case kTagWayPoints: {
                const uint32_t n = body.in().u32();
                if (!body.countFits(n, kSavedTrajectoryPointSize, "way points")) return;
                // The points are collected in a local vector, so the image gets a trajectory only
                // after the last point was read; a bad point in the middle leaves it unset.
                std::vector<TrajectoryPoint> points(n);
                for (TrajectoryPoint& point : points)
                    if (!body.trajectoryPoint(point)) return;
                image.trajectory = std::move(points);
                break;
            }
            case kTagState: {
                PlayerStateBlock s;
                if (readStateBlock(body, s)) image.state = std::move(s);
                break;
            }
            case kTagMove: {
                PlayerMoveBlock m;
                if (readMoveBlock(body, m)) image.move = std::move(m);
                break;
            }
            case kTagBox: {
                PlayerBox box;
                box.cornerA = readVector(body.in());
                box.cornerB = readVector(body.in());
                box.index = body.in().i32();
                // The reads above are judged together here, and the box enters the image only if
                // they all succeeded.
                if (body.check("box")) image.box = box;
                break;
            }
            default:
                break;  // a later part of the record: skipped
        }
    });
}

// A player not yet placed keeps no place; any other place goes through the
// record's setter (its coordinates follow).
void setSavedPlace(AI_Player& p, const PositionId& place) {
    // Both ids must be none to count as not placed: a place with a node but no road, or the
    // reverse, still goes through the setter.
    if (place.road.isNone() && place.node.isNone())
        p.position = PositionId();
    else
        p.setPosition(place);
}

}  // namespace

void writePlayerChunks(const AI_Player& player, std::vector<uint8_t>& out) {
    // The name stands in front of the outer chunk because `parsePlayerBody` reads it before it
    // looks at any tag.
    appendRawName(out, player.name());
    ChunkWriter data(out, kTagPlayerData);
    // A player without a truck or semitrailer gets no chunk for it, and on reading, the record
    // then keeps the vehicle it has.
    if (player.truck) {
        ChunkWriter c(out, kTagTruck);
        appendVehicle(out, *player.truck);
    }
    if (player.semitrailer) {
        ChunkWriter c(out, kTagSemitrailer);
        appendVehicle(out, *player.semitrailer);
    }
    appendWayPoints(out, player);
    appendStateBlock(out, player);
    // `box` is declared after `data`, so it is destroyed first at the end of the function, and the
    // inner chunk ends before the outer one.
    ChunkWriter box(out, kTagBox);
    appendVector(out, player.boxCornerA);
    appendVector(out, player.boxCornerB);
    appendWord(out, static_cast<uint32_t>(player.boxIndex));
}

void writePlayerSyncFull(AI_Player& player, std::vector<uint8_t>& out) {
    appendRawName(out, player.name());
    {
        // The braces around this part end both chunk writers before the marks below are updated.
        ChunkWriter data(out, kTagPlayerData);
        appendWayPoints(out, player);
        ChunkWriter c(out, kTagMove);
        appendWord(out, static_cast<uint32_t>(player.kind));
        appendWord(out, player.flags);
        appendWord(out, static_cast<uint32_t>(player.state));
        appendPosition(out, player.position);
        appendFloat(out, static_cast<float>(player.smoothedSpeed));
        appendFloat(out, static_cast<float>(player.advancement));
        appendByte(out, player.leadMark);
        appendWord(out, static_cast<uint32_t>(player.stationId));
        appendWord(out, static_cast<uint32_t>(player.racerSlot));
        appendRoute(out, player.route);
        appendWord(out, static_cast<uint32_t>(player.checkPointsPassed));
        appendFloat(out, static_cast<float>(player.raceStartTime));
        appendFloat(out, static_cast<float>(player.raceTime));
    }
    // From here on the receivers are taken to hold these flags and this state.
    // `writePlayerSyncShort` compares against them, so leaving them stale would send the full form
    // again on each call after a change.
    player.syncPending = 0;
    player.syncedFlags = player.flags;
    player.syncedState = player.state;
}

// The short form has no room for the state, so it may be used only while the state equals the one
// last sent. If the state goes from 2 to 3, this call sends the full form and records 3, and the
// next call can be short again. Fields that are neither compared here nor part of the short form,
// such as the route, reach the receivers only when `syncPending` is set.
void writePlayerSyncShort(AI_Player& player, std::vector<uint8_t>& out) {
    if (player.syncPending || player.flags != player.syncedFlags || player.state != player.syncedState) {
        writePlayerSyncFull(player, out);
        return;
    }
    appendRawName(out, player.name());
    ChunkWriter c(out, kTagShort);
    appendWord(out, player.flags);
    const PositionId& p = player.position;
    // The order is flags, node, road, then the offset as a float, then segment, curve and hop,
    // just as `readShortBlock` takes them. Each cast keeps the low 16 bits.
    for (int32_t v : {p.flags, p.node.value, p.road.value}) appendHalf(out, static_cast<uint16_t>(v));
    appendFloat(out, static_cast<float>(p.offset));
    for (int32_t v : {p.segment, p.curve, p.hop}) appendHalf(out, static_cast<uint16_t>(v));
    appendFloat(out, static_cast<float>(player.smoothedSpeed));
    appendFloat(out, static_cast<float>(player.advancement));
    appendByte(out, player.leadMark);
    appendByte(out, static_cast<uint8_t>(player.racerSlot));
    appendByte(out, static_cast<uint8_t>(player.checkPointsPassed));
}

namespace {

// The vehicle whose loads count: the semitrailer when it holds a model,
// else the truck when it does (as `loadedVehicle` chooses for a record).
const VehicleInstance* imageLoadedVehicle(const PlayerImage& image) {
    if (holdsModel(image.semitrailer.get())) return image.semitrailer.get();
    if (holdsModel(image.truck.get())) return image.truck.get();
    return nullptr;
}

}  // namespace

// Gives the first fault found, so later ones show only after it is gone. It needs the state and
// the truck, which only the whole form carries; an image from a full or short network body is
// answered with "without its state".
std::string playerImageFault(const PlayerImage& image, bool drivenHere) {
    const std::string who = "player " + image.name;
    if (!image.state) return who + " without its state";
    if (!image.truck) return who + " without its truck";
    const PlayerStateBlock& s = *image.state;
    // Having a truck object is not enough: with no semitrailer that holds a model, the truck
    // itself must hold one.
    const VehicleInstance* vehicle = imageLoadedVehicle(image);
    if (!vehicle) return who + " without a vehicle";
    // The range test is written as a negation so that a NaN quantity is refused too, since every
    // comparison with NaN is false. Zero and `kMostCargoQuantity` themselves pass.
    for (const AI_Order& order : vehicle->cargo)
        if (!(order.quantity >= 0.0 && order.quantity <= kMostCargoQuantity))
            return who + ": load of quantity " + std::to_string(order.quantity);
    if (!drivenHere) return {};
    if (s.kind == kKindDealer) {
        if (!(s.flags & kPlayerWaiting) || !(s.flags & kPlayerParked) || s.state != kStateForSale)
            return who + ": a dealer not parked for sale";
    } else if (s.state == kStateForSale) {
        return who + ": for sale but not a dealer";
    }
    const bool moves = !(s.flags & kPlayerDrivenByGame) && !(s.flags & kPlayerWaiting);
    // Either a road or a node is enough of a place to move from.
    if (moves && s.position.road.isNone() && s.position.node.isNone()) return who + " moves but has no place";
    // The simulation ends the game for a player with way points and no
    // route, or whose route ends elsewhere than at its last way point's node.
    if (image.trajectory && !image.trajectory->empty()) {
        // This test also guards the `back()` call on the route below, which needs at least one
        // entry.
        if (s.route.empty()) return who + ": way points without a route";
        const NodeId last = image.trajectory->back().position.node;
        // A last way point without a node cannot be compared and passes. With one, the ids must
        // agree: way points that end at node 12 and a route that ends at node 9 are refused.
        if (!last.isNone() && last != s.route.back().node) return who + ": a route that misses its last way point";
    }
    return {};
}

// Reads the name and then one chunk, whose tag tells the short form from the other two. An unknown
// tag is an error at this level, though `readPlayerData` skips one further inside. On false the
// image may already hold the name and some parts, so the caller must drop it.
bool parsePlayerBody(SavedReader& in, PlayerImage& image) {
    image.name = in.rawName("player's name");
    if (!in.ok()) return false;
    in.chunk([&](uint32_t tag, SavedReader& body) {
        if (tag == kTagPlayerData) {
            readPlayerData(body, image);
        } else if (tag == kTagShort) {
            PlayerShortBlock s;
            if (readShortBlock(body, s)) image.shortForm = s;
        } else {
            body.fail("player record without its data");
        }
    });
    return in.ok();
}

// Moves the parts out of the image, which is used up afterwards. They are applied in the order
// state, moving state, short form, so where two of them set the same field the later one wins. The
// image is not judged here; a caller that wants `playerImageFault` must ask it before this call.
void applyPlayerImage(AI_Player& p, PlayerImage&& image) {
    p.setName(std::move(image.name));
    if (image.truck) p.truck = std::move(image.truck);
    if (image.semitrailer) p.semitrailer = std::move(image.semitrailer);
    if (image.trajectory) p.trajectory = std::move(*image.trajectory);
    if (image.state) {
        PlayerStateBlock& s = *image.state;
        p.kind = s.kind;
        p.flags = s.flags;
        p.state = s.state;
        p.wakeTime = s.wakeTime;
        setSavedPlace(p, s.position);
        p.setQvId(s.qvId);
        p.parkingId = s.parkingId;
        p.parkingSlot = s.parkingSlot;
        p.targetTown = s.targetTown;
        p.targetOrder = s.targetOrder;
        p.money = s.money;
        p.violations = s.violations;
        p.driverName = std::move(s.driverName);
        // The saved coordinates must be set after the place, because the place's setter changes
        // the coordinates as well; the other way round, the saved values would be lost.
        p.previousCoordinates = s.previousCoordinates;
        p.coordinates = s.coordinates;
        p.smoothedSpeed = s.smoothedSpeed;
        p.competing = s.competing;
        p.advancement = s.advancement;
        p.leadMark = s.leadMark;
        p.stationId = s.stationId;
        p.racerSlot = s.racerSlot;
        p.route = std::move(s.route);
        p.checkPointsPassed = s.checkPointsPassed;
        p.raceStartTime = s.raceStartTime;
        p.raceTime = s.raceTime;
        p.licences = std::move(s.licences);
        p.logo = s.logo;
        p.staff = std::move(s.staff);
        // The cursor is not part of the saved block. It starts again at 0 because the list it
        // belongs to has just been replaced.
        p.staffCursor = 0;
        p.employer = std::move(s.employer);
        p.advanceBalance = s.advanceBalance;
        const auto& f = s.speedFilter;
        p.speedFilter.restore(f[0], f[1], f[2], f[3], f[4]);
        p.progressToggle = s.progressToggle;
        p.fieldSize = s.fieldSize;
        p.competitionPlace = s.competitionPlace;
        p.competitionWord = s.competitionWord;
        p.employerAccount = s.employerAccount;
        p.orientation = s.orientation;
        p.navigatorRoute = std::move(s.navigatorRoute);
        p.navigatorHint = s.navigatorHint;
        p.rating = s.rating;
        p.periodIncome = s.periodIncome;
        p.marketShare = s.marketShare;
        p.gameDecided = s.gameDecided;
        p.ratingFlag2 = s.ratingFlag2;
        p.navigatorPosition = s.navigatorPosition;
        p.wage = s.wage;
        p.setImageIndex(s.imageIndex);
    }
    if (image.move) {
        PlayerMoveBlock& m = *image.move;
        p.kind = m.kind;
        p.flags = m.flags;
        p.state = m.state;
        setSavedPlace(p, m.position);
        p.smoothedSpeed = m.smoothedSpeed;
        p.advancement = m.advancement;
        p.leadMark = m.leadMark;
        p.stationId = m.stationId;
        p.racerSlot = m.racerSlot;
        p.route = std::move(m.route);
        p.checkPointsPassed = m.checkPointsPassed;
        p.raceStartTime = m.raceStartTime;
        p.raceTime = m.raceTime;
    }
    if (image.shortForm) {
        const PlayerShortBlock& s = *image.shortForm;
        p.flags = s.flags;
        // `readShortBlock` has already checked this place against the network; it is stored
        // directly here, not through `setPosition`.
        p.position = s.position;
        p.smoothedSpeed = s.smoothedSpeed;
        p.advancement = s.advancement;
        p.leadMark = s.leadMark;
        p.racerSlot = s.racerSlot;
        p.checkPointsPassed = s.checkPointsPassed;
    }
    if (image.box) {
        p.boxCornerA = image.box->cornerA;
        p.boxCornerB = image.box->cornerB;
        p.boxIndex = image.box->index;
    }
}

bool readPlayerChunks(AI_Player& player, const uint8_t*& cursor, const uint8_t* end, std::string& error) {
    // `cursor` must not lie past `end`, since the difference is turned into an unsigned size.
    SavedReader in(cursor, static_cast<size_t>(end - cursor), error);
    PlayerImage image;
    if (!parsePlayerBody(in, image)) return false;
    // The reader started at `cursor`, so its position is the number of bytes this body took: a
    // body of 200 bytes moves `cursor` by 200, to where the next one begins. A failed parse
    // returns above and leaves `cursor` where it was.
    cursor += in.in().position();
    applyPlayerImage(player, std::move(image));
    return true;
}
