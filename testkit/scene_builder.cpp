// Worlds of clusters made in code.
#include "testkit/scene_builder.h"

#include <cstring>

#include "physics/collision_query.h"
#include "render/collision_shape.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/node_query.h"

namespace testkit {

namespace {

// Builds small scene trees in memory, from clusters down to single polygons. A caller makes a
// cluster, asks for its road, object or dynamical group, and adds polygons to that group; they
// land in the group's proxy, which is made for the first one. The builder owns the clusters and
// hangs the rest below them, so the pointers it returns must not be used after it is gone. The
// collision node cache lies outside the builder and is emptied at both ends of its life.
constexpr size_t kClusterPrefixLength = 4;

double fixedClock() {
    return 0.0;
}

// With no parameters the word count is 0 and the word array stays null.
void setTag(TagRecord& tag, const SurfaceTag& spec) {
    tag.code = spec.code;
    tag.value = spec.kind;
    tag.wordCount = static_cast<int32_t>(spec.params.size());
    tag.words.reset();
    if (spec.params.empty()) return;
    tag.words = std::make_unique<uint32_t[]>(spec.params.size());
    // The words hold the floats' bit patterns, not converted integers: 1.0f is stored as
    // 0x3F800000.
    for (size_t i = 0; i < spec.params.size(); ++i)
        std::memcpy(&tag.words[i], &spec.params[i], sizeof(float));
}

// The first child of list 0 named `name`, or null.
qvNode* childNamed(qvNode* group, const char* name) {
    for (qvNode* n = group->childList(0); n; n = n->nextSibling())
        if (n->getName() && std::strcmp(n->getName(), name) == 0) return n;
    return nullptr;
}

}  // namespace

SceneBuilder::SceneBuilder() {
    setQueryClock(&fixedClock);
    resetCollisionNodeCache();
}

// The body runs before clusters_ is destroyed, so the cache is emptied while the nodes still
// exist. The fixed query clock stays installed.
SceneBuilder::~SceneBuilder() {
    // A later world may put a cluster of the same name at the same address.
    resetCollisionNodeCache();
}

// Names are not looked up here: asking twice for one name makes two clusters. The pointer stays
// valid as clusters_ grows, since the vector holds pointers to the nodes.
RoomNode* SceneBuilder::cluster(const std::string& name) {
    clusters_.push_back(std::make_unique<RoomNode>(name.c_str()));
    return clusters_.back().get();
}

qvGroupNode* SceneBuilder::geometry(RoomNode* cluster, const char* prefix) {
    const char* own = cluster->getName() ? cluster->getName() : "";
    std::string name = prefix;
    // Only the suffix is carried over: "room12" with prefix "road" gives "road12", while a name of
    // four characters or fewer gives plain "road".
    if (std::strlen(own) > kClusterPrefixLength) name += own + kClusterPrefixLength;
    if (qvNode* found = childNamed(cluster, name.c_str())) return static_cast<qvGroupNode*>(found);
    auto* g = new qvGroupNode(name.c_str());
    cluster->addChild(0, g, nullptr);
    return g;
}

qvGroupNode* SceneBuilder::road(RoomNode* cluster) {
    return geometry(cluster, "road");
}

qvGroupNode* SceneBuilder::objects(RoomNode* cluster) {
    return geometry(cluster, "obj");
}

qvGroupNode* SceneBuilder::dynamical(RoomNode* cluster) {
    qvGroupNode* r = road(cluster);
    if (qvNode* found = childNamed(r, "dynamical")) return static_cast<qvGroupNode*>(found);
    auto* d = new qvGroupNode("dynamical");
    r->addChild(0, d, nullptr);
    return d;
}

// The proxy is an unnamed group kept as the geometry's own child, so that
// the tree owns it; solid queries go to it and never to the children.
qvGroupNode* SceneBuilder::proxyOf(qvGroupNode* geometry) {
    if (!geometry->proxy) {
        // Being unnamed, the proxy is not mistaken for "dynamical" when childNamed searches the
        // same child list.
        auto* p = new qvGroupNode("");
        geometry->addChild(0, p, nullptr);
        geometry->proxy = p;
    }
    return static_cast<qvGroupNode*>(geometry->proxy);
}

// The shape comes back unattached; the caller has to put it into a tree.
ShapeNode* makePolygonShape(const std::vector<qvVector>& corners, const SurfaceTag& tag) {
    auto* s = new ShapeNode("", skPolygonSet);
    s->shape.count = 1;
    s->shape.polygons = std::make_unique<PolygonRecord[]>(1);
    PolygonRecord& p = s->shape.polygons[0];
    p.vertexCount = static_cast<uint16_t>(corners.size());
    p.vertices = std::make_unique<qvVector[]>(corners.size());
    for (size_t i = 0; i < corners.size(); ++i) p.vertices[i] = corners[i];
    p.finish();
    setTag(s->tag, tag);
    return s;
}

ShapeNode* SceneBuilder::addPolygon(qvGroupNode* geometry, const std::vector<qvVector>& corners,
                                    const SurfaceTag& tag) {
    ShapeNode* s = makePolygonShape(corners, tag);
    proxyOf(geometry)->addChild(0, s, nullptr);
    return s;
}

ShapeNode* SceneBuilder::addSquare(qvGroupNode* geometry, float x, float y, float z, float half,
                                   const SurfaceTag& tag) {
    return addPolygon(
        geometry,
        {{x - half, y - half, z}, {x + half, y - half, z}, {x + half, y + half, z}, {x - half, y + half, z}},
        tag);
}

// With y0 < y1 and z0 < z1 the corners run so that the right-hand normal points to -x; exchanging
// y0 and y1 turns it to +x.
ShapeNode* SceneBuilder::addWallX(qvGroupNode* geometry, float x, float y0, float y1, float z0, float z1,
                                  const SurfaceTag& tag) {
    return addPolygon(geometry, {{x, y0, z0}, {x, y0, z1}, {x, y1, z1}, {x, y1, z0}}, tag);
}

// The portal becomes a child of `from` only, and nothing is added to `to`.
PortalNode* SceneBuilder::addPortal(RoomNode* from, RoomNode* to, const qvVector& a, const qvVector& b) {
    auto* portal = new PortalNode("");
    portal->setCorners(a, b);
    portal->target = to;
    from->addChild(0, portal, nullptr);
    return portal;
}

}  // namespace testkit
