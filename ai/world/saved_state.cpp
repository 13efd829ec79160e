// Writing and reading the simulation's stream of a saved game.
#include "ai/world/saved_state.h"

#include <set>
#include <unordered_map>

#include "ai/world/ai_clock.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_report.h"
#include "ai/world/module_section_records.h"
#include "ai/world/player_list.h"
#include "ai/world/road_loader.h"
#include "ai/world/road_network.h"
#include "ai/world/route_search.h"
#include "ai/world/simulation_state.h"
#include "ai/world/world_registries.h"
#include "engine/warning_log.h"
#include "platform/storage.h"

namespace {


// The writers and the readers below share these tags, so changing one cuts off every stream
// already saved under it. Apart from the globals, a part whose tag no longer matches is skipped
// without a fault: under a changed kTagRoads an old save would load with no road flags at all.
constexpr uint32_t kTagTotal = chunkTag("TOTL");
constexpr uint32_t kTagGlobals = chunkTag("GLBL");
constexpr uint32_t kTagPlayers = chunkTag("PLRS");
constexpr uint32_t kTagPlayer = chunkTag("PLYR");
constexpr uint32_t kTagTowns = chunkTag("TWNS");
constexpr uint32_t kTagTown = chunkTag("TOWN");
constexpr uint32_t kTagTownNode = chunkTag("TNDE");
constexpr uint32_t kTagPresents = chunkTag("PRSS");
constexpr uint32_t kTagPresent = chunkTag("PRNT");
constexpr uint32_t kTagOffer = chunkTag("ORDR");
constexpr uint32_t kTagVehicle = chunkTag("VHCL");
constexpr uint32_t kTagRoads = chunkTag("RDDD");
constexpr uint32_t kTagRoad = chunkTag("ROAD");
constexpr uint32_t kTagAmbushes = chunkTag("AMBS");
constexpr uint32_t kTagAmbush = chunkTag("AMBU");
constexpr uint32_t kTagObstacles = chunkTag("OBSS");
constexpr uint32_t kTagObstacle = chunkTag("OBST");

// The stream is built in one vector with this much reserved.
constexpr size_t kSaveReserve = 262144;

// ---- writing

void writeGlobals(std::vector<uint8_t>& out) {
    // The fields carry no labels, so their order and widths are the format: readGlobals takes them
    // back in exactly this sequence, and a change here needs the same change there.
    ChunkWriter c(out, kTagGlobals);
    const SimulationState& s = simulationState();
    const CycleTimes& t = cycleTimes();
    // The format word and the fingerprint come first so that readGlobals can refuse a save before
    // it interprets anything that follows them.
    appendWord(out, kSavedStateFormat);
    appendWord(out, roadFilesFingerprint().crc);
    appendDouble(out, aiTime());
    appendDouble(out, t.previous);
    appendDouble(out, t.current);
    appendDouble(out, s.liveTownLoadTime);
    appendDouble(out, s.raceAnnouncementTime);
    appendDouble(out, t.sinceGameStart);
    appendDouble(out, t.gameStart);
    appendDouble(out, s.raceEndTime);
    // No count goes before these words. The reader takes as many as SavedGlobals::randomWords
    // holds, 55, so the generator's state must keep that size or all later fields shift.
    for (uint32_t word : worldRandom().words()) appendWord(out, word);
    appendWord(out, 0);  // reserved
    // The count lets the reader accept a list shorter than its own; one longer than
    // kPlayerKindCount is refused.
    appendWord(out, static_cast<uint32_t>(s.modelCounters.size()));
    for (int32_t counter : s.modelCounters) appendWord(out, static_cast<uint32_t>(counter));
    appendWord(out, s.uniqueNameCounter);
    appendDouble(out, s.baseSpeed);
    appendWord(out, static_cast<uint32_t>(s.finishers));
    appendByte(out, s.raceAssembled ? 1 : 0);
    appendWord(out, static_cast<uint32_t>(s.raceState));
    appendWord(out, static_cast<uint32_t>(s.logoSlots.size()));
    for (uint32_t slot : s.logoSlots) appendWord(out, slot);
    appendDouble(out, s.announcementDelay);
    appendDouble(out, s.winThreshold);
    // The reader treats these last two words as optional and recognises them only by the bytes
    // left in the chunk, so a new field can only go after them.
    appendWord(out, static_cast<uint32_t>(s.wantedCompetitors));
    appendWord(out, static_cast<uint32_t>(s.placedAhead));
}

void writePlayers(std::vector<uint8_t>& out) {
    ChunkWriter c(out, kTagPlayers);
    playerList().forEach([&out](PlayerId, const AI_Player& player) {
        ChunkWriter p(out, kTagPlayer);
        writePlayerChunks(player, out);
    });
}

void writeTowns(std::vector<uint8_t>& out) {
    ChunkWriter c(out, kTagTowns);
    // Each town gets a chunk, even one without offers, but only nodes with an order get a child.
    // With orders at nodes 0 and 3 of five, two node chunks follow, carrying 0 and 3. The position
    // is the node's only identity in the stream, so it means the same node only while the town's
    // node list keeps its order.
    for (const auto& town : worldTables().towns) {
        ChunkWriter t(out, kTagTown);
        appendCountedName(out, town->name());
        for (size_t i = 0; i < town->nodes.size(); ++i) {
            if (!town->nodes[i].order) continue;
            ChunkWriter n(out, kTagTownNode);
            appendWord(out, static_cast<uint32_t>(i));
            appendTownOrder(out, *town->nodes[i].order);
        }
    }
}

void writePresents(std::vector<uint8_t>& out) {
    ChunkWriter c(out, kTagPresents);
    presentList().forEach([&out](PresentId, const PresentRecord& p) {
        ChunkWriter r(out, kTagPresent);
        // The fixed fields must all precede the offer and vehicle chunks, because readPresent
        // takes them in sequence and then walks what remains as child chunks.
        appendWord(out, static_cast<uint32_t>(p.flags));
        appendWord(out, static_cast<uint32_t>(p.spare[0]));
        appendWord(out, static_cast<uint32_t>(p.spare[1]));
        appendWord(out, static_cast<uint32_t>(p.node.value));
        appendWord(out, static_cast<uint32_t>(p.object));
        appendDouble(out, p.position.x);
        appendDouble(out, p.position.y);
        appendDouble(out, p.position.z);
        appendPosition(out, p.place);
        appendDouble(out, p.since);
        appendByte(out, p.dropped);
        appendWord(out, static_cast<uint32_t>(p.look));
        // No flag tells whether an offer or a vehicle exists: a missing child chunk stands for
        // none, and the reader then leaves the pointer null.
        if (p.offer) {
            ChunkWriter o(out, kTagOffer);
            appendTownOrder(out, *p.offer);
        }
        if (p.vehicle) {
            ChunkWriter v(out, kTagVehicle);
            appendVehicle(out, *p.vehicle);
        }
    });
}

void writeRoads(std::vector<uint8_t>& out) {
    ChunkWriter c(out, kTagRoads);
    for (const auto& road : roadNetwork().roads) {
        ChunkWriter r(out, kTagRoad);
        appendCountedName(out, road->name());
        appendWord(out, road->flags);
    }
}

void writeAmbushes(std::vector<uint8_t>& out) {
    ChunkWriter c(out, kTagAmbushes);
    for (const auto& ambush : worldTables().ambushes) {
        ChunkWriter a(out, kTagAmbush);
        appendCountedName(out, ambush->name);
        appendByte(out, ambush->marked);
        appendByte(out, ambush->moduleSwitch.on);
        appendPlayerRef(out, PlayerRef{ambush->attachedPlayer, ""});
    }
}

void writeObstacles(std::vector<uint8_t>& out) {
    ChunkWriter c(out, kTagObstacles);
    for (const auto& obstacle : worldTables().obstacles) {
        ChunkWriter o(out, kTagObstacle);
        appendCountedName(out, obstacle->name);
        appendByte(out, obstacle->moduleSwitch.on);
    }
}

// ---- reading

// The index of the first record of the name, compared byte for byte; -1
// when there is none.
template <class Records>
int32_t findByName(const Records& records, const std::string& name) {
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i]->name == name) return static_cast<int32_t>(i);
    return -1;
}

bool readGlobals(SavedReader& body, SavedGlobals& g, uint32_t roadFiles, SavedStateFault& fault) {
    platform::ByteReader& in = body.in();
    g.format = in.u32();
    g.fingerprint = in.u32();
    // Checked before the comparisons, so a chunk too short for both words counts as damaged and
    // not as an incompatible save.
    if (!body.check("globals")) return false;
    if (g.format != kSavedStateFormat) {
        // Filling the fault here makes streamTaken keep this message instead of composing one from
        // the reader's error. Both refusals share the text; code 0 tells of another format, code 1
        // of other road files.
        fault = {kIncompatibleSave, 0};
        return body.fail(kIncompatibleSave);
    }
    if (g.fingerprint != roadFiles) {
        fault = {kIncompatibleSave, 1};
        return body.fail(kIncompatibleSave);
    }
    // The list follows the order in which writeGlobals appends the times, which is not the order
    // of a sorted or grouped struct; swapping two entries would exchange their values without any
    // fault.
    for (double* t : {&g.savedClock, &g.previousCycle, &g.currentCycle, &g.liveTownLoadTime,
                      &g.raceAnnouncementTime, &g.sinceGameStart, &g.gameStart, &g.raceEndTime})
        *t = in.f64();
    for (uint32_t& word : g.randomWords) word = in.u32();
    in.skip(4);  // reserved
    const uint32_t counters = in.u32();
    // The count is tested against its four bytes per entry before the resize, so that a damaged
    // count cannot ask for a huge allocation.
    if (!body.countFits(counters, 4, "model counters")) return false;
    if (counters > static_cast<uint32_t>(kPlayerKindCount))
        return body.fail("globals: too many model counters");
    g.modelCounters.resize(counters);
    for (uint32_t& c : g.modelCounters) c = in.u32();
    g.uniqueNameCounter = in.u32();
    g.baseSpeed = in.f64();
    g.finishers = in.u32();
    g.raceAssembled = in.u8();
    g.raceState = in.u32();
    const uint32_t logos = in.u32();
    if (!body.countFits(logos, 4, "logo slots")) return false;
    // With kLogoSlots at 8, nine slots are refused while five are accepted and leave a list of
    // five, so whoever applies the list must go by its size.
    if (logos > static_cast<uint32_t>(kLogoSlots)) return body.fail("globals: too many logo slots");
    g.logoSlots.resize(logos);
    for (uint32_t& slot : g.logoSlots) slot = in.u32();
    g.announcementDelay = in.f64();
    g.winThreshold = in.f64();
    if (!body.check("globals")) return false;
    // An older save ends here.
    if (in.remaining() >= 4) g.wantedCompetitors = in.u32();
    // Tested anew because the word before may have been the last. With 4 bytes left after
    // winThreshold only wantedCompetitors is set; with 8 both are.
    if (in.remaining() >= 4) g.placedAhead = in.u32();
    return true;
}

bool checkPlayerImage(SavedReader& body, const PlayerImage& image, std::set<int32_t>& engineIds) {
    // A saved player is one this station drives.
    if (const std::string fault = playerImageFault(image, true); !fault.empty()) return body.fail(fault);
    // The state block is dereferenced without a test, so this may run only on an image that
    // parsePlayerBody accepted.
    const PlayerStateBlock& s = *image.state;
    // An id of -1 means no engine object and may occur in many players. Other ids must be unique
    // in the stream: insert reports false in `second` for a repeated one, so the later player is
    // the one refused.
    if (s.qvId != -1 && !engineIds.insert(s.qvId).second)
        return body.fail("two players with engine object " + std::to_string(s.qvId));
    // The parking is checked only for players for sale or for hire, and -1 passes as no parking.
    // In other states the id is not looked at here.
    if ((s.state == kStateForSale || s.state == kStateForHire) && s.parkingId != -1 &&
        !ParkingId(s.parkingId).isValid())
        return body.fail("player parked at no parking " + std::to_string(s.parkingId));
    return true;
}

void readPlayers(SavedReader& plrs, SavedGame& game) {
    // The set lives for one reading of the player list, which is what lets a duplicate be found
    // across separate player chunks.
    std::set<int32_t> engineIds;
    plrs.childrenTagged(kTagPlayer, [&](SavedReader& body) {
        PlayerImage image;
        if (parsePlayerBody(body, image) && checkPlayerImage(body, image, engineIds))
            game.players.push_back(std::move(image));
    });
}

int32_t findTown(const std::string& name) {
    // Towns give their name through a method and not a member, so findByName does not fit them.
    const auto& towns = worldTables().towns;
    for (size_t i = 0; i < towns.size(); ++i)
        if (towns[i]->name() == name) return static_cast<int32_t>(i);
    return -1;
}

void readTowns(SavedReader& twns, SavedGame& game) {
    twns.childrenTagged(kTagTown, [&](SavedReader& body) {
        SavedTown town;
        town.name = body.countedName("town's name");
        if (!body.ok()) return;
        town.town = findTown(town.name);
        // A town the world lacks is no fault. It is kept with index -1 and no offers, and its node
        // chunks stay unread, since there is no node list to check them against.
        if (town.town >= 0) {
            body.childrenTagged(kTagTownNode, [&](SavedReader& node) {
                SavedTown::Offer offer;
                offer.node = node.in().u32();
                if (!node.townOrder(offer.order)) return;
                // The position must lie inside the node list of the town found: with five nodes 0
                // to 4 pass and 5 fails the stream.
                if (offer.node >= worldTables().towns[static_cast<size_t>(town.town)]->nodes.size()) {
                    node.fail("offer at town node " + std::to_string(offer.node) + " of " + town.name);
                    return;
                }
                town.offers.push_back(std::move(offer));
            });
        }
        game.towns.push_back(std::move(town));
    });
}

bool readPresent(SavedReader& body, PresentRecord& p) {
    platform::ByteReader& in = body.in();
    p.flags = in.i32();
    p.spare[0] = in.i32();
    p.spare[1] = in.i32();
    p.node = NodeId(in.i32());
    p.object = in.i32();
    p.position.x = in.f64();
    p.position.y = in.f64();
    p.position.z = in.f64();
    p.place = body.position("present's place");
    p.since = in.f64();
    p.dropped = in.u8();
    p.look = in.i32();
    if (!body.check("present")) return false;
    // A present may have no node at all, but a node it does name must exist in the world.
    if (!p.node.isNone() && !p.node.isValid())
        return body.fail("present at node " + std::to_string(p.node.value));
    // A look of -1 means none; others index entityKinds, so with ten kinds 0 to 9 pass. The sign
    // is tested before the cast, which would turn a negative value into a huge index.
    if (p.look != -1 && (p.look < 0 || static_cast<size_t>(p.look) >= worldTables().entityKinds.size()))
        return body.fail("present of look " + std::to_string(p.look));
    body.children([&](uint32_t tag, SavedReader& child) {
        if (tag == kTagOffer) {
            auto offer = std::make_unique<TownOrder>();
            // The offer is attached only once it was read completely, so the record never holds a
            // half-filled one. The vehicle is handled alike.
            if (child.townOrder(*offer)) p.offer = std::move(offer);
        } else if (tag == kTagVehicle) {
            auto vehicle = std::make_unique<VehicleInstance>();
            if (child.vehicle(*vehicle)) p.vehicle = std::move(vehicle);
        }
    });
    return body.ok();
}

void readPresents(SavedReader& prss, SavedGame& game) {
    prss.childrenTagged(kTagPresent, [&](SavedReader& body) {
        auto present = std::make_unique<PresentRecord>();
        if (readPresent(body, *present)) game.presents.push_back(std::move(present));
    });
}

void readRoads(SavedReader& rddd, SavedGame& game) {
    // Names are matched byte for byte; the first road of a name wins.
    std::unordered_map<std::string, int32_t> byName;
    const auto& roads = roadNetwork().roads;
    // emplace leaves an existing entry alone, which is what makes the first road win; assigning by
    // key would let the last one win.
    for (size_t i = 0; i < roads.size(); ++i) byName.emplace(roads[i]->name(), static_cast<int32_t>(i));
    rddd.childrenTagged(kTagRoad, [&](SavedReader& body) {
        SavedRoad road;
        road.name = body.countedName("road's name");
        road.flags = body.in().u32();
        if (!body.check("road")) return;
        const auto found = byName.find(road.name);
        // A name without a road gives -1 and the entry is kept, so a missing road does not fail
        // the load.
        road.road = found == byName.end() ? -1 : found->second;
        game.roads.push_back(std::move(road));
    });
}

void readAmbushes(SavedReader& ambs, SavedGame& game) {
    ambs.childrenTagged(kTagAmbush, [&](SavedReader& body) {
        SavedAmbush ambush;
        ambush.name = body.countedName("ambush's name");
        ambush.marked = body.in().u8();
        ambush.on = body.in().u8();
        if (!body.check("ambush")) return;
        ambush.attached = body.playerRef();
        if (!body.check("ambush")) return;
        ambush.ambush = findByName(worldTables().ambushes, ambush.name);
        game.ambushes.push_back(std::move(ambush));
    });
}

void readObstacles(SavedReader& obss, SavedGame& game) {
    obss.childrenTagged(kTagObstacle, [&](SavedReader& body) {
        SavedObstacle obstacle;
        obstacle.name = body.countedName("obstacle's name");
        obstacle.on = body.in().u8();
        if (!body.check("obstacle")) return;
        obstacle.obstacle = findByName(worldTables().obstacles, obstacle.name);
        game.obstacles.push_back(std::move(obstacle));
    });
}

}  // namespace

std::vector<uint8_t> writeSavedState() {
    std::vector<uint8_t> out;
    out.reserve(kSaveReserve);
    {
        // The inner block ends the outer chunk's writer before `out` is returned. Without it the
        // writer's destructor would run only after the return value was formed.
        ChunkWriter total(out, kTagTotal);
        writeGlobals(out);
        writePlayers(out);
        writeTowns(out);
        writePresents(out);
        writeRoads(out);
        writeAmbushes(out);
        writeObstacles(out);
    }
    return out;
}

bool saveAiState(platform::Storage& storage) {
    const std::vector<uint8_t> bytes = writeSavedState();
    const uint32_t result = storage.writeStream(kSavedStateStream, bytes);
    if (result == platform::kStorageOk) return true;
    // Only these two results mean that the stream could not be made; other failures are reported
    // as a failed save. The report is a notice either way, so the caller must look at the returned
    // value.
    const bool notMade = result == platform::kStorageAccessDenied || result == platform::kStorageInvalidName;
    AI_REPORT(0, kAiSeverityNotice, notMade ? "Can not create stream" : "Saving failed", "", "");
    return false;
}

namespace {

// The end of a stream's reading: a stream without globals is refused; a
// fault without a report of its own reports the reader's error.
bool streamTaken(SavedReader& root, bool sawGlobals, const std::string& error, SavedStateFault& fault) {
    // Tested only while the reader is still well, so that an earlier error is not replaced by this
    // one. An empty stream ends here too.
    if (root.ok() && !sawGlobals) root.fail("no globals");
    if (root.ok()) return true;
    if (fault.message.empty()) fault = {"Game load error: " + error, 0};
    return false;
}

}  // namespace

bool parseSavedState(const uint8_t* data, size_t size, SavedGame& game, SavedStateFault& fault) {
    // This takes the fingerprint of the road files now loaded, so the world must be in place
    // before the call, as it must for the name and id lookups.
    const uint32_t roadFiles = roadFilesFingerprint().crc;
    std::string error;
    SavedReader root(data, size, error);
    bool sawGlobals = false;
    root.childrenTagged(kTagTotal, [&](SavedReader& total) {
        // Parts are chosen by tag, so their order in the stream does not matter. Each is appended
        // to `game` as it is read, so after a false return `game` may be partly filled and must
        // not be used.
        total.children([&](uint32_t child, SavedReader& body) {
            switch (child) {
                case kTagGlobals:
                    sawGlobals = readGlobals(body, game.globals, roadFiles, fault);
                    break;
                case kTagPlayers:
                    readPlayers(body, game);
                    break;
                case kTagTowns:
                    readTowns(body, game);
                    break;
                case kTagPresents:
                    readPresents(body, game);
                    break;
                case kTagRoads:
                    readRoads(body, game);
                    break;
                case kTagAmbushes:
                    readAmbushes(body, game);
                    break;
                case kTagObstacles:
                    readObstacles(body, game);
                    break;
                default:
                    break;  // a part this program does not keep: skipped
            }
        });
    });
    return streamTaken(root, sawGlobals, error, fault);
}

bool savedStateFitsRoadFiles(uint32_t roadFiles, const uint8_t* data, size_t size, SavedStateFault& fault) {
    std::string error;
    SavedReader root(data, size, error);
    // The globals are read only for their checks and then dropped.
    SavedGlobals globals;
    bool sawGlobals = false;
    root.childrenTagged(kTagTotal, [&](SavedReader& total) {
        total.children([&](uint32_t child, SavedReader& body) {
            // Other parts are walked but not interpreted. An offer at a node the town lacks
            // therefore passes here and is refused later by parseSavedState.
            if (child == kTagGlobals) sawGlobals = readGlobals(body, globals, roadFiles, fault);
        });
    });
    return streamTaken(root, sawGlobals, error, fault);
}
