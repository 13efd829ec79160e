// The road network built from the road files.
#include "ai/world/road_loader.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "ai/world/ai_report.h"
#include "ai/world/crc32.h"
#include "ai/world/game_link_tasks.h"
#include "ai/world/player_list.h"
#include "ai/world/point_grid.h"
#include "ai/world/road_network.h"
#include "ai/world/rv_world.h"
#include "platform/fs.h"

namespace {

constexpr const char* kRoadFilePattern = "*.way";
// The cell of the grids that match curve ends and nodes: ten times their
// reach, so that most searches look at one cell.
constexpr double kMatchGridCell = 1.0;
// The loading screen moves once per this many junctions walked.
constexpr uint32_t kJunctionsPerProgressTick = 64;

// Covers the files read by the latest `loadRoads`, which resets it before reading.
RoadFilesFingerprint fingerprint;

// Curve flags from a road file segment's attribute word.
uint32_t curveFlagsFromAttributes(uint32_t attributes) {
    uint32_t flags = 0;
    if (attributes & 0x04) flags |= kCurveClosedAgainst;
    // 0x08 takes back what 0x04 set, so an attribute word of 0x0C gives kCurveClosedAlong alone.
    if (attributes & 0x08) flags = (flags | kCurveClosedAlong) & ~kCurveClosedAgainst;
    if (attributes & 0x10) flags |= kCurveNoDrivenMark;
    if (attributes & 0x20) flags |= kCurveSkippedBySearch;
    if (attributes & 0x40) flags |= kCurveClosedBothWays | kCurveClosedBothWaysMark;
    return flags;
}

void reportInternal() {
    AI_REPORT(0, kAiSeverityFatal, "Internal error", "", "");
}

// The building of one world's roads: curve ends gathered at junctions, nodes
// attached to the junctions, roads walked from them.
class RoadBuilder {
public:
    // The calls must come in this order: `addWorld` for each file, then `attachJunctionNodes`,
    // `buildRoads` and `finishRoads`. Roads end at junction nodes, so these must be settled before
    // any walk.
    void addWorld(const RvWorld& world);
    void attachJunctionNodes();
    void buildRoads();
    void finishRoads();

private:
    // One end of a curve at a junction: the curve and its two junctions.
    struct CurveEnd {
        // An index into curves_. For a closed curve, start and end are the same junction.
        int32_t curve;
        int32_t start;
        int32_t end;
    };
    struct Junction {
        bool visited = false;
        dvector3 position;
        // Null until `attachJunctionNodes`, and afterwards still null at a plain joint of two
        // curves.
        AI_Node* node = nullptr;
        std::vector<CurveEnd> ends;
        AI_Room* room = nullptr;
        AI_Module* module = nullptr;
    };
    // A road being walked from a junction, waiting for the walk from its
    // far end to finish before it joins the table.
    struct Frame {
        explicit Frame(int32_t j) : junction(j) {}
        int32_t junction;
        // The next entry of the junction's ends to try, so the frame resumes where it stopped.
        size_t nextEnd = 0;
        std::unique_ptr<AI_Road> road;
        int32_t roadEnd = -1;
    };

    void addSegment(const WorldSegment& segment, AI_Room& room, AI_Module& module);
    void addNode(const WorldNode& file, AI_Room& room, AI_Module& module);
    std::unique_ptr<RoadCurve> makeCurve(const WorldSegment& segment, const AI_Room& room);
    int32_t findOrCreateJunction(const dvector3& p, AI_Room* room, AI_Module* module);
    void linkCurveEnds(int32_t curve, AI_Room* room, AI_Module* module);
    AI_Node* findNodeAtPoint(const dvector3& p) const;
    void appendNode(std::unique_ptr<AI_Node> node);
    bool enter(int32_t junction);
    void buildRoadsFrom(int32_t junction);
    std::unique_ptr<AI_Road> walkRoad(int32_t from, CurveEnd first, int32_t& reached);
    void appendRoad(std::unique_ptr<AI_Road> road, int32_t reached);

    // A walk moves a curve out and leaves its slot null, which marks it as used. Slots are not
    // erased, because the CurveEnd entries refer to them by index.
    std::vector<std::unique_ptr<RoadCurve>> curves_;
    std::vector<Junction> junctions_;
    PointGrid junctionGrid_{kMatchGridCell};
    // Holds positions in the network's node table, not in junctions_.
    PointGrid nodeGrid_{kMatchGridCell};
    uint32_t junctionsEntered_ = 0;
};

// Rooms and modules are found by name or created, so files that name the same room add to one
// record, and the room keeps the module name of the last of them.
void RoadBuilder::addWorld(const RvWorld& world) {
    for (const auto& file : world.rooms()) {
        AI_Room& room = findOrCreateRoom(file->name);
        AI_Module& module = findOrCreateModule(world.moduleName());
        room.moduleName = world.moduleName();
        for (const auto& segment : file->segments) addSegment(*segment, room, module);
        for (const auto& node : file->nodes) addNode(*node, room, module);
    }
}

// Returns null for a segment that cannot become a curve, after reporting it; the load goes on
// without that segment.
std::unique_ptr<RoadCurve> RoadBuilder::makeCurve(const WorldSegment& segment, const AI_Room& room) {
    // A spline needs its four control points: shorter ones are as empty as
    // a segment of fewer than two points.
    const size_t needed = (segment.attributes & kSegmentKindA) ? SplineCurve::kControlPoints : 2;
    if (segment.points.size() < needed) {
        AI_REPORT(563, kAiSeverityFatalError, "Empty or single-point road segment found", room.name().c_str(),
                  "");
        return nullptr;
    }
    if (segment.attributes & kSegmentKindA) return SplineCurve::fromControlPoints(segment.points);
    std::vector<dvector3> points;
    points.reserve(segment.points.size());
    points.push_back(segment.points.front());
    for (size_t i = 1; i < segment.points.size(); ++i) {
        const dvector3& p = segment.points[i];
        // The gap is measured from the last point kept, not the last one read, so a run of tiny
        // steps still yields a point once it has moved far enough in total.
        const double gap = distance(points.back(), p);
        if (gap < kRepeatedPointGap) continue;
        // One step that is too long rejects the whole segment, not just the point. The number in
        // the report counts the points kept so far, so it can be lower than the position in the
        // file.
        if (gap > kLongestPolylineStep) {
            const dvector3& a = points.back();
            char text[256];
            std::snprintf(text, sizeof text, "%d [%g %g %g]  [%g %g %g]", static_cast<int>(points.size() - 1),
                          a.x, a.y, a.z, p.x, p.y, p.z);
            AI_REPORT(563, kAiSeverityFatal, "Erroneous Bline segment data found ", room.name().c_str(),
                      text);
            return nullptr;
        }
        points.push_back(p);
    }
    std::unique_ptr<RoadCurve> curve = BlineCurve::fromPoints(std::move(points));
    // Points that all repeat the first one collapse to a single point, which passes the size test
    // above and is caught here.
    if (!curve || curve->segmentCount() < 1) {
        AI_REPORT(563, kAiSeverityFatalError, "Empty or single-point road segment found (1)",
                  room.name().c_str(), "");
        return nullptr;
    }
    return curve;
}

// A rejected segment returns before it touches the module's road length or any junction. The curve
// must be in curves_ before its ends are linked, because `linkCurveEnds` looks it up by index.
void RoadBuilder::addSegment(const WorldSegment& segment, AI_Room& room, AI_Module& module) {
    std::unique_ptr<RoadCurve> curve = makeCurve(segment, room);
    if (!curve) return;
    curve->curveClass = segment.segmentClass;
    curve->value = segment.value;
    curve->widths = segment.widths;
    curve->room = &room;
    curve->module = &module;
    curve->flags = curveFlagsFromAttributes(segment.attributes);
    module.roadLength += curve->length();
    curves_.push_back(std::move(curve));
    linkCurveEnds(static_cast<int32_t>(curves_.size() - 1), &room, &module);
}

void RoadBuilder::addNode(const WorldNode& file, AI_Room& room, AI_Module& module) {
    RoadNetwork& network = roadNetwork();
    const NodeId existing = findNodeByName(file.name);
    AI_Node* node;
    // A repeated name does not make a second node: the existing one moves to the later position,
    // room and module. It keeps the isolated and destination flags of its first appearance, and a
    // frame it already has stays unless the later entry brings one.
    if (!existing.isNone()) {
        AI_REPORT(0, kAiSeverityWarning, "Duplicate node found", file.name.c_str(), "");
        node = &nodeAt(existing);
    } else {
        auto created = std::make_unique<AI_Node>();
        created->setName(file.name);
        if (file.flags & kWorldNodeIsolated) created->flags |= kNodeIsolated;
        if (file.flags & kWorldNodeDestination) created->flags |= kNodeDestination;
        node = created.get();
        network.nodes.push_back(std::move(created));
        // The node's id is its position in network.nodes, and the name table stores the same
        // number, so nodes must not be reordered or erased.
        const auto position = static_cast<int32_t>(network.nodes.size() - 1);
        node->index = NodeId(position);
        network.nodeNames.insert(file.name, position);
    }
    node->position = file.position;
    node->room = &room;
    node->module = &module;
    if (file.hasFrame) {
        node->flags |= kNodeHasFrame;
        node->frame = file.frame;
    }
}

// A junction stays at the point of the first end that made it. Later ends join by their distance
// to that point, so junctions do not drift as curves are added. Its room and module also come from
// that first curve.
int32_t RoadBuilder::findOrCreateJunction(const dvector3& p, AI_Room* room, AI_Module* module) {
    const int32_t found = junctionGrid_.firstWithin(p, kJunctionReach, [](int32_t) { return true; });
    if (found >= 0) return found;
    Junction j;
    j.position = p;
    j.room = room;
    j.module = module;
    junctions_.push_back(std::move(j));
    const auto index = static_cast<int32_t>(junctions_.size() - 1);
    junctionGrid_.insert(p, index);
    return index;
}

// Both ends get the same entry. A closed curve enters its one junction twice, so the size of
// `ends` counts curve ends and not curves.
void RoadBuilder::linkCurveEnds(int32_t curve, AI_Room* room, AI_Module* module) {
    const RoadCurve& c = *curves_[static_cast<size_t>(curve)];
    // Junctions are handled by index here because creating the second one can move the whole
    // vector.
    const int32_t start = findOrCreateJunction(c.point(0.0, 0), room, module);
    const int32_t end = findOrCreateJunction(c.point(1.0, c.segmentCount() - 1), room, module);
    const CurveEnd entry{curve, start, end};
    junctions_[static_cast<size_t>(start)].ends.push_back(entry);
    junctions_[static_cast<size_t>(end)].ends.push_back(entry);
}

// Isolated nodes are passed over, so a junction lying on one is treated as if no node were there.
AI_Node* RoadBuilder::findNodeAtPoint(const dvector3& p) const {
    const auto& nodes = roadNetwork().nodes;
    const int32_t found = nodeGrid_.firstWithin(p, kJunctionReach, [&nodes](int32_t i) {
        return !(nodes[static_cast<size_t>(i)]->flags & kNodeIsolated);
    });
    return found >= 0 ? nodes[static_cast<size_t>(found)].get() : nullptr;
}

// The id is taken before the push, so it equals the node's position. The grid gets the node at
// once, so that a later junction within reach shares it instead of generating another.
void RoadBuilder::appendNode(std::unique_ptr<AI_Node> node) {
    RoadNetwork& network = roadNetwork();
    const auto position = static_cast<int32_t>(network.nodes.size());
    node->index = NodeId(position);
    nodeGrid_.insert(node->position, position);
    network.nodeNames.insert(node->name(), position);
    network.nodes.push_back(std::move(node));
}

void RoadBuilder::attachJunctionNodes() {
    // The nodes' places are final once every file is read.
    const auto& nodes = roadNetwork().nodes;
    for (size_t i = 0; i < nodes.size(); ++i) nodeGrid_.insert(nodes[i]->position, static_cast<int32_t>(i));
    for (Junction& j : junctions_) {
        AI_Node* n = findNodeAtPoint(j.position);
        // Two ends without a node are a plain joint that a road passes through. One end is a dead
        // end and three or more are a fork, and roads must stop there, so such a junction gets a
        // generated node. A node from the files on a two-end junction also splits the road.
        if (!n && j.ends.size() != 2) {
            auto generated = std::make_unique<AI_Node>();
            generated->setName(makeUniqueName("anode"));
            generated->position = j.position;
            generated->room = j.room;
            generated->module = j.module;
            n = generated.get();
            appendNode(std::move(generated));
        }
        j.node = n;
    }
}

// Marks the junction and returns true only the first time. The tick is tested before the count
// rises, so it comes at the 1st, 65th and 129th junction.
bool RoadBuilder::enter(int32_t junction) {
    Junction& j = junctions_[static_cast<size_t>(junction)];
    if (j.visited) return false;
    if (junctionsEntered_ % kJunctionsPerProgressTick == 0) aiLoadProgressTick();
    ++junctionsEntered_;
    j.visited = true;
    return true;
}

// Takes curves out of curves_ and joins them until a junction with a node is reached. The first
// curve's slot must still be filled and must touch `from`. `reached` is set on every way out, also
// where the walk breaks off with a report.
std::unique_ptr<AI_Road> RoadBuilder::walkRoad(int32_t from, CurveEnd first, int32_t& reached) {
    auto road = std::make_unique<AI_Road>();
    road->startNode = junctions_[static_cast<size_t>(from)].node;
    int32_t at = from;
    CurveEnd e = first;
    for (;;) {
        std::unique_ptr<RoadCurve>& owned = curves_[static_cast<size_t>(e.curve)];
        if (!owned) {
            // Already part of this road: the walk went round in a circle.
            reportInternal();
            reached = at;
            return road;
        }
        int32_t next;
        // A curve entered from its end is reversed, so the curves of a road all run from startNode
        // towards endNode. A closed curve matches the first test and keeps its direction.
        if (at == e.start) {
            next = e.end;
        } else if (at == e.end) {
            next = e.start;
            owned->reverse();
        } else {
            reportInternal();
            reached = at;
            return road;
        }
        owned->flags |= kCurveTaken;
        // The move empties the slot, so no later walk takes this curve again.
        road->curves.push_back(std::move(owned));
        const Junction& j = junctions_[static_cast<size_t>(next)];
        if (j.node) {
            reached = next;
            return road;
        }
        // A junction without a node is the plain joint of two curves.
        if (j.ends.size() != 2 || j.ends[0].curve == j.ends[1].curve) {
            reportInternal();
            reached = next;
            return road;
        }
        // Goes on with the other curve at the joint: with ends of curves 7 and 9, arriving on 7
        // continues on 9.
        e = j.ends[0].curve == e.curve ? j.ends[1] : j.ends[0];
        at = next;
    }
}

// The road's id is its position in the table, so the order of these calls fixes the ids. A road
// that returns to its starting node is listed there under both roadsFrom and roadsTo. endNode can
// be null when a walk broke off at a joint.
void RoadBuilder::appendRoad(std::unique_ptr<AI_Road> road, int32_t reached) {
    RoadNetwork& network = roadNetwork();
    road->endNode = junctions_[static_cast<size_t>(reached)].node;
    road->index = RoadId(static_cast<int32_t>(network.roads.size()));
    if (road->startNode) road->startNode->roadsFrom.push_back(road.get());
    if (road->endNode) road->endNode->roadsTo.push_back(road.get());
    network.roads.push_back(std::move(road));
}

// Depth first with a stack of its own, so that a long chain of junctions
// cannot exhaust the thread's stack. Each frame is a junction whose ends are
// being walked; a road walked from it joins the table once the walk from
// its far end has finished, which gives the post-order.
void RoadBuilder::buildRoadsFrom(int32_t start) {
    // Take junctions A, B and C in a chain, each with a node. The walk from A holds road AB while
    // B is handled, and B holds BC while C is handled. C has nothing left, so BC joins the table
    // first and gets the lower id, then AB.
    if (!enter(start)) return;
    std::vector<Frame> stack;
    stack.emplace_back(start);
    while (!stack.empty()) {
        const size_t top = stack.size() - 1;
        // Control is back at this frame, so the walk beyond its road is done. The move leaves the
        // pointer null, which keeps the road from being added twice.
        if (stack[top].road) appendRoad(std::move(stack[top].road), stack[top].roadEnd);
        const Junction& j = junctions_[static_cast<size_t>(stack[top].junction)];
        // Ends whose curve slot is empty were already walked, perhaps from their other junction,
        // and are skipped. This reference must not be used after the emplace_back below, which can
        // move the frames.
        size_t& i = stack[top].nextEnd;
        while (i < j.ends.size() && !curves_[static_cast<size_t>(j.ends[i].curve)]) ++i;
        if (i == j.ends.size()) {
            stack.pop_back();
            continue;
        }
        const CurveEnd e = j.ends[i++];
        int32_t reached = -1;
        stack[top].road = walkRoad(stack[top].junction, e, reached);
        stack[top].roadEnd = reached;
        // A junction already entered gets no new frame, and the road then joins the table on the
        // next turn of the loop.
        if (enter(reached)) stack.emplace_back(reached);
    }
}

// Walks start only at junctions with a node, since a road needs one as its startNode; plain joints
// are passed in the middle of a road.
void RoadBuilder::buildRoads() {
    for (size_t i = 0; i < junctions_.size(); ++i)
        if (!junctions_[i].visited && junctions_[i].node) buildRoadsFrom(static_cast<int32_t>(i));
    junctions_.clear();
}

// Fills in what depends on the finished table: each curve's place in its road, the road's index,
// the rooms' curve lists, lengths and boxes. It appends to the room lists, so it must run once per
// load.
void RoadBuilder::finishRoads() {
    double total = 0.0;
    const auto& roads = roadNetwork().roads;
    for (size_t k = 0; k < roads.size(); ++k) {
        AI_Road& road = *roads[k];
        road.length = 0.0;
        for (int n = 0; n < road.curveCount(); ++n) {
            RoadCurve& curve = *road.curves[static_cast<size_t>(n)];
            curve.placeInRoad = n;
            curve.roadIndex = static_cast<int>(k);
            if (curve.room) curve.room->curves.push_back(&curve);
            road.length += curve.length();
            // The start point itself is not sampled.
            double t = 0.0;
            // Sampling stops as soon as `advanceByStep` returns something other than 0. The box
            // grows from the sampled points alone, so the curve can reach slightly outside it.
            int s = 0;
            while (curve.advanceByStep(t, kBoxSampleStep, s) == 0) road.box.extend(curve.point(t, s));
        }
        total += road.length;
        // Includes the road's own length: roads of 100, 50 and 25 get 100, 150 and 175.
        road.cumulativeLength = total;
    }
}

// The road files of a folder in the order they are read: the listing comes
// sorted by the lower-case names, which within one folder is the order of
// the lower-case paths.
std::vector<std::string> roadFilePaths(const std::string& dataFolder) {
    // The folder is joined to the names as it is, so it must end with a separator.
    std::vector<std::string> paths;
    for (const platform::FoundFile& found : platform::findFiles(dataFolder + kRoadFilePattern))
        if (!(found.attributes & platform::kAttributeDirectory)) paths.push_back(dataFolder + found.name);
    return paths;
}

}  // namespace

const RoadFilesFingerprint& roadFilesFingerprint() {
    return fingerprint;
}

// Reads the files through the same list and in the same order as `loadRoads`, since a running
// checksum depends on order. An unchanged folder therefore gives the same result as the load did.
RoadFilesFingerprint roadFolderFingerprint(const std::string& dataFolder) {
    RoadFilesFingerprint folder;
    for (const std::string& path : roadFilePaths(dataFolder))
        crc32File(folder.crc, folder.bytes, path.c_str());
    return folder;
}

// Adds to the global network and does not empty it first. Each file goes through the checksum and
// is then parsed, and the junction work waits until all are read, because curves and nodes from
// different files can meet.
void loadRoads(const std::string& dataFolder) {
    fingerprint = RoadFilesFingerprint();
    RoadBuilder builder;
    for (const std::string& path : roadFilePaths(dataFolder)) {
        aiLoadProgressTick();
        RvWorld world;
        crc32File(fingerprint.crc, fingerprint.bytes, path.c_str());
        world.loadWorldFile(path.c_str());
        builder.addWorld(world);
    }
    builder.attachJunctionNodes();
    builder.buildRoads();
    builder.finishRoads();
}

// Names come from the table index, so road 12 becomes $$$_road_12; the indices must be final
// before this runs.
void nameRoads() {
    for (auto& road : roadNetwork().roads) {
        std::string name = "$$$_road_";
        name += std::to_string(road->index.value);
        road->setName(std::move(name));
    }
}

// Gives each room the roads that have a curve in it, plus the roads that share an end node with
// one of those. It needs the finished roads and the nodes' road lists, so it comes after
// `loadRoads`.
void linkRoomRoads() {
    RoadNetwork& network = roadNetwork();
    for (auto& road : network.roads)
        for (auto& curve : road->curves)
            if (curve->room) curve->room->roads.push_back(road.get());
    for (auto& room : network.rooms) {
        std::vector<AI_Road*>& roads = room->roads;
        // Fixed before the loop because the list grows inside it; otherwise neighbours of
        // neighbours would be added as well. Roads are read by index since the inserts can move
        // the storage.
        const size_t own = roads.size();
        for (size_t i = 0; i < own; ++i) {
            for (const AI_Node* end : {roads[i]->startNode, roads[i]->endNode}) {
                if (!end) continue;
                roads.insert(roads.end(), end->roadsFrom.begin(), end->roadsFrom.end());
                roads.insert(roads.end(), end->roadsTo.begin(), end->roadsTo.end());
            }
        }
        // A road is listed once per curve in the room and again through its nodes. Sorting by
        // index brings the copies together, which `unique` needs because it drops only adjacent
        // ones.
        std::sort(roads.begin(), roads.end(),
                  [](const AI_Road* a, const AI_Road* b) { return a->index < b->index; });
        roads.erase(std::unique(roads.begin(), roads.end()), roads.end());
    }
}
