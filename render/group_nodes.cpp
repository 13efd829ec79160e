// The group kinds: scene-file bodies, spaces and their matrices, and the
// routing of collision queries through proxies, spaces and switches.
#include "render/group_nodes.h"

#include <cstdlib>
#include <cstring>

#include "render/b3d_reader.h"
#include "render/frame_path.h"
#include "render/leaf_nodes.h"
#include "render/node_query.h"

namespace {

// Reads the bodies of the group kinds from a scene file and decides which children a collision
// query reaches. A loadBody takes its fields in file order and ends with the child section, so a
// field skipped or read out of turn would shift what follows. Queries then go down through
// collide: a proxy can stand in for a group's children, a space changes the query's matrix, and
// planes, volumes and indices choose among the lists. Nodes linked by name may be missing or of
// another kind, so their type is checked before they are used as a space, a room or a case node.
constexpr float kPi = 3.1415926f;

// Nesting of room queries, so that only the outermost one is timed.
int roomQueryDepth = 0;

}  // namespace

// ---- proxies and spaces

int routeThroughProxy(qvGroup& group, qvNode* proxy, void* owner, int flags, NodeQuery& query) {
    if (group.hidden()) return 0;
    // A query carrying this flag has already been sent to a proxy, so it searches the real
    // children. Without it, two groups naming each other as proxy would pass the query back and
    // forth without end.
    if (flags & kQueryOwnGeometry) return group.collideList(0, flags, query);
    if (proxy && (flags & kQuerySolid)) {
        int r = proxy->collide(flags | kQueryOwnGeometry, query);
        // A hit on the proxy is credited to the owner of the group it stands for.
        if (r & kCollideHit) query.hitOwner = owner;
        return r;
    }
    return group.collideList(0, flags, query);
}

qvSpace* asSpace(qvNode* node) {
    return node && node->getType() == ntSpace ? static_cast<qvSpace*>(node) : nullptr;
}

void enterQuerySpace(qvSpace* space, NodeQuery& query) {
    qvMatrix world;
    int relative = space->worldMatrix(world);
    qvMatrix inv = inverse(world);
    // For a relative space the point goes through the current query matrix first and then into the
    // space, so the order of the product matters. A space shifted by 10 along x turns an x of 12
    // into 2.
    query.matrix = relative == 1 ? multiplyMatrix(query.matrix, inv) : inv;
}

// The old matrix is copied in the initialiser list, before the body replaces it. There is no
// destructor to put it back: restore() has to be called.
QuerySpace::QuerySpace(qvSpace* space, NodeQuery& query) : query_(query), saved_(query.matrix) {
    enterQuerySpace(space, query);
}

void QuerySpace::restore() {
    query_.matrix = saved_;
}

namespace {

// A query asked in the frame of `space` (when there is one).
template <class Fn>
int collideInSpace(qvSpace* space, NodeQuery& query, Fn&& fn) {
    if (!space) return fn();
    QuerySpace entered(space, query);
    int r = fn();
    // After a miss the matrix is put back so that the next sibling is asked in the right frame.
    // After a hit it stays in the space's frame, and the caller gets it that way.
    if (!(r & kCollideHit)) entered.restore();
    return r;
}

int boundingPointInSpace(qvNode& node, qvSpace* space, qvVector& out) {
    // The call names the base class because the overriding boundingPoint methods lead here; a
    // virtual call would recurse without end.
    if (!space) return node.qvNode::boundingPoint(out);
    qvMatrix world;
    // The result is passed on to tell the caller whether the point is a world point (0) or still
    // needs the current matrix (1).
    int r = space->worldMatrix(world);
    out = world.transformPoint(node.centre);
    return r;
}

// The bounding sphere and proxy name that open the body of a plain group
// or pool.
void readProxyHeader(B3dInput& in, qvNode& node, qvNode** proxy) {
    char proxyName[kB3dNameSize + 1];
    in.sphere(node);
    in.name(proxyName);
    in.link(proxyName, proxy);
}

// The same for a space-placed group or pool: its space's name comes first.
void readSpaceProxyHeader(B3dInput& in, qvNode& node, qvNode** space, qvNode** proxy) {
    char spaceName[kB3dNameSize + 1], proxyName[kB3dNameSize + 1];
    in.sphere(node);
    in.name(spaceName);
    in.name(proxyName);
    in.link(spaceName, space);
    in.link(proxyName, proxy);
}

// A space-placed group or pool routes the query through its proxy in its
// space's frame.
int collideSpacedProxy(qvGroup& group, qvNode* space, qvNode* proxy, void* owner, int flags,
                       NodeQuery& query) {
    if (group.hidden()) return 0;
    // A linked node that is not a space counts as none, and the query then runs in the caller's
    // frame.
    return collideInSpace(asSpace(space), query,
                          [&] { return routeThroughProxy(group, proxy, owner, flags, query); });
}

}  // namespace

// The how argument is an operation, not one of the Mode values: 0 replaces the local matrix, 1 and
// 2 multiply it from one side or the other. Another value changes nothing and returns 0.
int qvSpace::setMatrix(const qvMatrix& m, int how) {
    switch (how) {
        case 0:
            local = m;
            return 1;
        case 1:
            local.preMultiply(m);
            return 1;
        case 2:
            local *= m;
            return 1;
        default:
            return 0;
    }
}

int qvSpace::worldMatrix(qvMatrix& out) {
    // A space chains to the space that holds it. One held by another kind
    // of group (a vehicle model's root, a room) keeps the mode its file
    // gave: a model's relative spaces then follow the model wherever an
    // object reference draws it, where chaining would have taken their
    // local matrices as world matrices.
    if (asSpace(parent)) mode = kChained;
    switch (mode) {
        case kAbsolute:
            out = local;
            return 0;
        case kRelative:
            out = local;
            return 1;
        case kChained: {
            // Chained once and since moved under another kind of group: the
            // local matrix is taken as absolute.
            if (!asSpace(parent)) {
                out = local;
                return 0;
            }
            // The chain is climbed to its outermost space, whose result says whether the whole
            // product is absolute or relative. Shifts of 5 here and 10 in an absolute parent give
            // 15 and a result of 0.
            int r = static_cast<qvSpace*>(static_cast<qvNode*>(parent))->worldMatrix(out);
            out = multiplyMatrix(local, out);
            return r;
        }
        default:
            return 0;
    }
}

int qvSpace::loadBody(B3dInput& in) {
    local = in.matrix();
    int32_t m = in.i32();
    // The file can choose absolute or relative only; another value leaves the mode as it was.
    // Chaining is found from the parent in worldMatrix.
    if (m == 0 || m == 1) mode = m;
    return in.readChildSection(*this, 1);
}

// ---- plain groups and pools

int qvGroupNode::loadBody(B3dInput& in) {
    readProxyHeader(in, *this, &proxy);
    return in.readChildSection(*this, 1);
}

int qvGroupNode::collide(int flags, NodeQuery& query) {
    return routeThroughProxy(*this, proxy, owner, flags, query);
}

int SpaceGroupNode::loadBody(B3dInput& in) {
    readSpaceProxyHeader(in, *this, &space, &proxy);
    return in.readChildSection(*this, 1);
}

int SpaceGroupNode::boundingPoint(qvVector& out) {
    return boundingPointInSpace(*this, asSpace(space), out);
}

int SpaceGroupNode::collide(int flags, NodeQuery& query) {
    return collideSpacedProxy(*this, space, proxy, owner, flags, query);
}

int VertexPoolNode::readVertices(B3dInput& in) {
    // Without the word, format keeps the value it had, by default 0: no further pairs and no
    // colours.
    if (hasFormatWord) format = in.i32();
    // The low byte is the colour mode and the bits above it count the pairs: 0x0201 means two
    // further pairs and mode 1. A negative word stays negative after the shift and is turned down
    // below.
    const int extraPairs = format >> 8;
    const int colourMode = format & 0xFF;
    if (extraPairs < 0) return 0;
    const size_t colourBytes = colourMode == 1 || colourMode == 2 ? 12 : colourMode == 3 ? 4 : 0;
    // The size of one vertex record in the file: five floats, two more for each further pair, then
    // the colour. For 0x0201 that is 20 + 16 + 12 = 48 bytes.
    const size_t vertexBytes = 20 + 8 * static_cast<size_t>(extraPairs) + colourBytes;
    int32_t v = 0;
    // Count and record size are checked together before anything is allocated.
    if (!in.count(v, vertexBytes)) return 0;
    vertexCount = v;
    vertices = std::make_unique<MeshVertex[]>(static_cast<size_t>(v));
    // Stays null for an empty pool or one without colours, so users must test the pointer. The
    // loop below fills the first v entries, not the additional last one.
    if (colourBytes && v > 0) colours = std::make_unique<qvVector[]>(static_cast<size_t>(v) + 1);
    for (int i = 0; i < v; ++i) {
        MeshVertex& mv = vertices[i];
        mv.position = in.vector();
        mv.u = in.f32();
        mv.v = in.f32();
        if (extraPairs > 0) {
            mv.extraCount = extraPairs;
            mv.extra = std::make_unique<float[]>(2 * static_cast<size_t>(extraPairs));
            for (int k = 0; k < 2 * extraPairs; ++k) mv.extra[k] = in.f32();
        }
        // Modes 1 and 2 store three floats, while mode 3 stores one, which goes into x.
        if (colourBytes == 12)
            colours[i] = in.vector();
        else if (colourBytes == 4)
            colours[i].x = in.f32();
    }
    // From here on format holds the colour mode alone; the number of pairs lives on in each
    // vertex's extraCount.
    format = colourMode;
    if (!in.ok()) return 0;
    // The meshes below index this pool.
    const MeshVertex* outerVertices = in.vertices;
    int outerCount = in.vertexCount;
    const qvVector* outerColours = in.colours;
    in.vertices = vertices.get();
    in.vertexCount = vertexCount;
    in.colours = colours.get();
    int ok = in.readChildSection(*this, 1);
    // The outer pool's arrays are put back even when the child section failed, so that meshes
    // following this pool do not index its vertices. The reader merely borrows these pointers; the
    // pool owns the arrays.
    in.vertices = outerVertices;
    in.vertexCount = outerCount;
    in.colours = outerColours;
    return ok;
}

int VertexPoolNode::loadBody(B3dInput& in) {
    readProxyHeader(in, *this, &proxy);
    return readVertices(in);
}

int VertexPoolNode::collide(int flags, NodeQuery& query) {
    return routeThroughProxy(*this, proxy, owner, flags, query);
}

int SpaceVertexPoolNode::loadBody(B3dInput& in) {
    readSpaceProxyHeader(in, *this, &space, &proxy);
    return readVertices(in);
}

int SpaceVertexPoolNode::boundingPoint(qvVector& out) {
    return boundingPointInSpace(*this, asSpace(space), out);
}

int SpaceVertexPoolNode::collide(int flags, NodeQuery& query) {
    return collideSpacedProxy(*this, space, proxy, owner, flags, query);
}

// ---- split planes and switches

int SplitPlaneNode::loadBody(B3dInput& in) {
    in.sphere(*this);
    plane.n = in.vector();
    plane.d = in.f32();
    return in.readChildSection(*this, 3);
}

int SplitPlaneNode::collide(int flags, NodeQuery& query) {
    if (hidden()) return 0;
    // List 1 is asked first, then the side holding the start of the query, then the far side. The
    // first nonzero answer ends the search, so the order decides which hit is reported.
    int r = collideList(1, flags, query);
    if (r) return r;
    qvVector p = query.localStart();
    // With normal (0, 1, 0) and d = −5, a start at y = 8 gives 3 and lies in front. A start
    // exactly on the plane counts as behind.
    bool front = dot(plane.n, p) + plane.d > 0;
    r = collideList(front ? 0 : 2, flags, query);
    if (r) return r;
    return collideList(front ? 2 : 0, flags, query);
}

int VolumeSwitchNode::loadBody(B3dInput& in) {
    in.sphere(*this);
    if (shape.load(in.in) != ShapeLoad::Ok) return 0;
    return in.readChildSection(*this, 2);
}

int VolumeSwitchNode::collide(int flags, NodeQuery& query) {
    if (hidden()) return 0;
    const qvVector p0 = query.localStart();
    const qvVector p1 = query.localEnd();
    qvVector a = p0, b = p1;
    // The surface is swept in both directions, and a hit in either one counts as a crossing. The
    // sweep works on a and b, so p0 and p1 stay as they were for the tests below.
    bool crossed = shape.sweepCollision(flags, a, b, query.radius) != 0;
    if (!crossed) {
        a = p1;
        b = p0;
        crossed = shape.sweepCollision(flags, a, b, query.radius) != 0;
    }
    const bool startInside = shape.contains(p0) != 0;
    // A path that never meets the surface stays on one side, so a single list is enough.
    if (!crossed) return collideList(startInside ? 0 : 1, flags, query);
    if (startInside) {
        int r = collideList(0, flags, query);
        // The two lists hold alternative contents, so a hit counts only on its own side of the
        // surface: one from list 0 must lie inside the volume, one from list 1 outside.
        if (r && shape.contains(query.hitPoint)) return r;
        r = collideList(1, flags, query);
        return r && !shape.contains(query.hitPoint) ? r : 0;
    }
    int r = collideList(1, flags, query);
    // The mirror case for a start outside: a list 1 hit that lies inside the volume is dropped and
    // list 0 is asked instead.
    if (r == 0 || shape.contains(query.hitPoint)) {
        r = collideList(0, flags, query);
        return r && shape.contains(query.hitPoint) ? r : 0;
    }
    return r;
}

// ---- groups that pass queries to list 0

int DepthSortNode::loadBody(B3dInput& in) {
    in.sphere(*this);
    return in.readChildSection(*this, 1);
}

int DepthSortNode::collide(int flags, NodeQuery& query) {
    return hidden() ? 0 : collideList(0, flags, query);
}

int LodNode::loadBody(B3dInput& in) {
    in.sphere(*this);
    int32_t levels = 0;
    if (!in.count(levels, 4)) return 0;
    int32_t word = in.i32();
    // The two low bits hold the mode, with 3 read as 0, and bit 3 becomes the cross-fade option: a
    // word of 9 gives mode 1 with cross-fade, 11 gives mode 0 with it.
    mode = (word & 3) == 3 ? 0 : word & 3;
    options = (word >> 3) & 1;
    referenceCentre = in.vector();
    referenceRadius = in.f32();
    levelCount = levels;
    thresholds = std::make_unique<float[]>(static_cast<size_t>(levels));
    for (int i = 0; i < levels; ++i) thresholds[i] = in.f32();
    // One list per threshold, so a level number indexes both the table and the lists.
    return in.readChildSection(*this, levels);
}

int LodNode::collide(int flags, NodeQuery& query) {
    // Queries use list 0 whatever level is drawn, so collision does not depend on the viewer's
    // distance.
    return hidden() ? 0 : collideList(0, flags, query);
}

RoomNode::~RoomNode() {
    while (roadPaths_) {
        // The next path has to be read before this one is unlinked and deleted.
        FramePath* next = roadPaths_->nextPath();
        roadPaths_->unlink();
        delete roadPaths_;
        roadPaths_ = next;
    }
}

void RoomNode::addRoadPath(FramePath* path) {
    FramePath::addToList(roadPaths_, path);
}

namespace {

struct RoadJoin {
    FramePath* path;
};

int joinPortalRoads(qvNode* node, void* data) {
    if (node->getType() != ntPortal) return -1;
    qvNode* target = static_cast<PortalNode*>(node)->target;
    // The target must be a room before the cast below; a portal without one is passed over.
    if (!target || target->getType() != ntRoom) return -1;
    FramePath* path = static_cast<RoadJoin*>(data)->path;
    // The link is made from this room's path only. The way back is made when the other room
    // connects its own roads through a portal leading here.
    for (FramePath* s = static_cast<RoomNode*>(target)->roadPaths(); s; s = s->nextPath())
        path->linkOneWay(s);
    return -1;
}

}  // namespace

void RoomNode::connectRoads() {
    for (FramePath* g = roadPaths_; g; g = g->nextPath()) {
        RoadJoin join{g};
        traverse(&joinPortalRoads, &join);
    }
}

int RoomNode::roadPathCount() const {
    int n = 0;
    for (FramePath* p = roadPaths_; p; p = p->nextPath()) ++n;
    return n;
}

int RoomNode::loadBody(B3dInput& in) {
    return in.readChildSection(*this, 1);
}

int RoomNode::readLitBody(B3dInput& in) {
    for (double& v : intensityRect) v = in.f32();
    int32_t n = in.i32();
    // A room holds at most two intensity maps.
    if (!in.ok() || n < 0 || n > 2) return 0;
    intensityMapCount = n;
    for (int i = 0; i < n; ++i)
        if (!in.materialIndex(in.i32(), intensityMaps[i])) return 0;
    return in.readChildSection(*this, 1);
}

int RoomNode::collidePassage(int flags, NodeQuery& query) {
    // Members that answer no query at all (the land's meshes) are left out
    // too; a node joining below one changes the lists' count as well.
    if (passageListsStamp_ != listsStamp || passageStamp_ != subtreeStamp) {
        // The list holds bare pointers to children, so it is valid only while both stamps match; a
        // change to either one rebuilds it from list 0.
        passageNodes_.clear();
        for (qvNode* n = childList(0); n; n = n->nextSibling())
            if (n->getType() != ntObjectRef && !answersNoQuery(n)) passageNodes_.push_back(n);
        passageListsStamp_ = listsStamp;
        passageStamp_ = subtreeStamp;
    }
    return collideNodes(passageNodes_.data(), static_cast<int>(passageNodes_.size()), flags, query);
}

int RoomNode::collide(int flags, NodeQuery& query) {
    if (hidden()) return 0;
    // Nested room queries fall within the outermost one's time, so reading the clock for them as
    // well would count it twice. No return may be put between this increment and the decrement
    // below.
    double start = roomQueryDepth++ == 0 ? queryClockNow() : 0;
    // Solid and nearest queries need the object references too, so they search the full list; the
    // others take the shorter cached one.
    int r =
        (flags & (kQuerySolid | kQueryNearest)) ? collideList(0, flags, query) : collidePassage(flags, query);
    if (--roomQueryDepth == 0) queryStatistics().roomMilliseconds += queryClockNow() - start;
    return r;
}

qvCaseNode::qvCaseNode(const char* name) : qvGroup(name, ntCase, 0) {}

int qvCaseNode::loadBody(B3dInput& in) {
    in.sphere(*this);
    int32_t lists = 0;
    if (!in.count(lists, 4)) return 0;
    index = in.i32();
    const char* own = getName();
    // The name itself carries the link: five letters and one separator are skipped, so
    // "refer_door" links to "door". The length test leaves out a name with nothing after the
    // separator.
    if (own && std::strncmp(own, "refer", 5) == 0 && std::strlen(own) > 6) in.link(own + 6, &refer);
    return in.readChildSection(*this, lists);
}

int qvCaseNode::selectedList() const {
    // The reference is followed one step: the other node's own index is used, even if that node
    // refers to a third.
    const qvNode* r = refer && refer->getType() == ntCase ? refer : nullptr;
    int i = r ? static_cast<const qvCaseNode*>(r)->index : index;
    // An index too large becomes the list count, one past the last list: 5 with three lists gives
    // 3.
    return i < listCount() ? i : listCount();
}

int qvCaseNode::collide(int flags, NodeQuery& query) {
    return hidden() ? 0 : collideList(selectedList(), flags, query);
}

int BoxGroupNode::loadBody(B3dInput& in) {
    in.sphere(*this);
    // Read and dropped, to bring the input to the two corners that follow.
    in.vector();
    qvVector a = in.vector();
    qvVector b = in.vector();
    // The box is kept as the sphere around it: corners (0, 0, 0) and (2, 4, 4) give centre (1, 2,
    // 2) and radius 3.
    boxCentre = (a + b) * 0.5f;
    boxRadius = length(b - a) * 0.5f;
    return in.readChildSection(*this, 1);
}

int BoxGroupNode::collide(int flags, NodeQuery& query) {
    return hidden() ? 0 : collideList(0, flags, query);
}

// ---- lamps and environments

int LampNode::loadBody(B3dInput& in) {
    in.sphere(*this);
    on = in.i32();
    // Reduced to 0 or 1 because LampNode::renderAt compares it with 1.
    global = in.i32() != 0 ? 1 : 0;
    int32_t kind = in.i32();
    light.kind = kind >= 0 && kind <= 3 ? kind : 0;
    light.position = in.vector();
    light.direction = in.vector();
    for (float& a : light.attenuation) a = in.f32();
    light.intensity = in.f32();
    light.cone = in.f32();
    light.penumbra = in.f32();
    for (float& c : light.colour) c = in.f32();
    if (light.cone > kPi) light.cone = 3.1415925f;
    // Cone and penumbra together may not exceed kPi: a cone of 3.0 with a penumbra of 0.5 keeps
    // about 0.14 of it. The cone is limited first so that the remainder cannot be negative.
    if (light.cone + light.penumbra > kPi) light.penumbra = kPi - light.cone;
    return in.readChildSection(*this, 1);
}

int LampNode::readNamedBody(B3dInput& in) {
    char word[kB3dNameSize + 1];
    in.sphere(*this);
    in.name(word);
    if (std::strcmp(word, "direction") == 0 || std::strcmp(word, "direct") == 0)
        light.kind = 1;
    else if (std::strcmp(word, "position") == 0)
        light.kind = 2;
    else if (std::strcmp(word, "spot") == 0)
        light.kind = 3;
    else
        light.kind = 0;
    // This form gives no position of its own, so the lamp sits at the centre of its bounding
    // sphere and points down the z axis.
    light.position = centre;
    light.direction = -unitZ;
    light.attenuation[0] = 1.0f;
    light.attenuation[1] = 0;
    // A lamp without extent gets no distance falloff.
    float r2 = radius * radius;
    // The quadratic term makes the falloff sum 2 at the sphere's edge: a radius of 10 gives 0.01,
    // and 1 + 0.01 × 100 = 2. Directional lamps have none.
    light.attenuation[2] = light.kind == 1 || !(r2 > 0) ? 0 : 1.0f / r2;
    light.cone = 0.7853981f;
    return in.readChildSection(*this, 1);
}

int LampNode::collide(int flags, NodeQuery& query) {
    return hidden() ? 0 : collideList(0, flags, query);
}

int EnvNode::loadBody(B3dInput& in) {
    in.sphere(*this);
    ambient[0] = in.f32();
    // An unused word, read so that the fog values after it are taken from the right place.
    in.i32();
    fogStart = in.f32();
    fogEnd = in.f32();
    fogColour = in.i32();
    return in.readChildSection(*this, 1);
}

int EnvNode::readTextBody(B3dInput& in) {
    char text[kB3dNameSize + 1];
    in.sphere(*this);
    in.name(text);
    // The defaults come first because the text may stop early: "500 2000" sets the start and the
    // end and leaves colour 8 and ambient 0.3.
    fogStart = 300.0;
    fogEnd = 3000.0;
    fogColour = 8;
    ambient[0] = 0.3;
    int field = 0;
    char* rest = nullptr;
    // Fields count by position, so one can be left out only at the end; words after the fourth are
    // ignored. The split writes into text, which is a local copy, and a word that is no number
    // reads as 0.
    for (char* word = strtok_r(text, " \t", &rest); word && field < 4;
         word = strtok_r(nullptr, " \t", &rest), ++field) {
        switch (field) {
            case 0:
                fogStart = std::atof(word);
                break;
            case 1:
                fogEnd = std::atof(word);
                break;
            case 2:
                fogColour = static_cast<int>(std::strtol(word, nullptr, 10));
                break;
            case 3:
                ambient[0] = std::atof(word);
                break;
        }
    }
    return in.readChildSection(*this, 1);
}

int EnvNode::collide(int flags, NodeQuery& query) {
    return hidden() ? 0 : collideList(0, flags, query);
}
