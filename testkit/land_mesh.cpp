// The landscape's faces as vertex pools and meshes.
#include "testkit/land_mesh.h"

#include <algorithm>
#include <cmath>

namespace testkit {

namespace {

// Corners per pool: well below what a 16-bit index reaches.
constexpr size_t kPoolCorners = 30000;
// The side of a tile, metres.
constexpr float kTileSide = 400;

// The sphere is centred on the middle of the axis-aligned box round the vertices and reaches to
// the farthest vertex, so it holds them all without always being the smallest that could. Vertices
// (0, 0, 0) and (6, 8, 0) give centre (3, 4, 0) and radius 5. No vertices give a default Sphere.
Sphere boundsOf(const std::vector<PoolVertex>& vertices) {
    if (vertices.empty()) return {};
    Vec3 lo = vertices[0].position, hi = lo;
    for (const PoolVertex& v : vertices) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
    }
    const Vec3 c{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    float r = 0;
    for (const PoolVertex& v : vertices) {
        const float dx = v.position.x - c.x, dy = v.position.y - c.y, dz = v.position.z - c.z;
        r = std::max(r, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    return {c, r};
}

// The turn is about the z axis through the origin, so callers turn a corner while it is still
// relative to the base and add the base afterwards.
Vec3 turned(Vec3 p, float yaw) {
    const float c = std::cos(yaw), s = std::sin(yaw);
    return {p.x * c - p.y * s, p.x * s + p.y * c, p.z};
}

Vec3 plus(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

}  // namespace

void LandMesh::face(int32_t material, const std::vector<LandCorner>& corners) {
    if (corners.empty()) return;
    // Floor, not a plain cast, keeps the tiles even across zero: x = -10 falls in tile -1, where a
    // cast would put it in tile 0 together with x = 10.
    const std::pair<int, int> tile{static_cast<int>(std::floor(corners[0].position.x / kTileSide)),
                                   static_cast<int>(std::floor(corners[0].position.y / kTileSide))};
    std::vector<Part>& parts = tiles_[tile];
    // A face is never split, because its indices count within one part. With 29998 vertices in the
    // part, a face of four corners would make 30002, so it opens a new part.
    if (parts.empty() || parts.back().vertices.size() + corners.size() > kPoolCorners) parts.emplace_back();
    Part& part = parts.back();
    FaceSpec spec;
    spec.material = material;
    for (const LandCorner& c : corners) {
        // The index is read before the vertex is pushed, so it is the place that vertex is about
        // to take.
        spec.indices.push_back(static_cast<int32_t>(part.vertices.size()));
        PoolVertex v;
        v.position = c.position;
        v.u = c.u;
        v.v = c.v;
        part.vertices.push_back(v);
    }
    part.faces.push_back(std::move(spec));
    // Runs parallel to the faces: drawingOrder looks up a face's layer by the same index, so the
    // two must grow together.
    part.layers.push_back(layer_);
}

std::vector<FaceSpec> LandMesh::drawingOrder(const Part& part) {
    // A material's rank inside each layer: the order it first came in.
    std::map<std::pair<int, int32_t>, size_t> rank;
    // The size is read before the insertion and a known pair keeps its first rank. Materials 7, 3,
    // 7 in one layer get ranks 0, 1, 0, and the faces are drawn in the order 0, 2, 1.
    for (size_t i = 0; i < part.faces.size(); ++i)
        rank.try_emplace({part.layers[i], part.faces[i].material}, rank.size());
    std::vector<size_t> order(part.faces.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    auto key = [&](size_t i) {
        return std::pair{part.layers[i], rank.at({part.layers[i], part.faces[i].material})};
    };
    // The stable sort leaves faces of the same layer and material in the order they were added.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
    std::vector<FaceSpec> faces;
    faces.reserve(order.size());
    for (size_t i : order) faces.push_back(part.faces[i]);
    return faces;
}

// Makes five faces, four walls and the top; the floor gets none. Each wall runs from one floor
// corner to the next, which keeps it counter-clockwise seen from outside.
void LandMesh::box(Vec3 base, Vec3 size, float yaw, int32_t wall, int32_t roof, float tile) {
    const float hx = size.x / 2, hy = size.y / 2, h = size.z;
    // The floor's corners counter-clockwise from above.
    const Vec3 corner[4] = {{-hx, -hy, 0}, {hx, -hy, 0}, {hx, hy, 0}, {-hx, hy, 0}};
    const float side[4] = {size.x, size.y, size.x, size.y};
    for (int k = 0; k < 4; ++k) {
        const Vec3 a = plus(base, turned(corner[k], yaw)), b = plus(base, turned(corner[(k + 1) % 4], yaw));
        // Texture repeats along the wall and up it: a side of 8 and a height of 6 with a tile of 4
        // give u = 2 and v = 1.5. The tile must not be zero.
        const float u = side[k] / tile, v = h / tile;
        face(wall, {{a, 0, v}, {b, u, v}, {{b.x, b.y, b.z + h}, u, 0}, {{a.x, a.y, a.z + h}, 0, 0}});
    }
    std::vector<LandCorner> top;
    for (int k = 0; k < 4; ++k) {
        const Vec3 p = plus(base, turned(corner[k], yaw));
        // The texture coordinates come from the unturned corner, so the roof's texture turns with
        // the box. They are zero at its centre: a side of 8 with a tile of 4 runs from -1 to 1.
        top.push_back({{p.x, p.y, p.z + h}, corner[k].x / tile, corner[k].y / tile});
    }
    face(roof, top);
}

// Only the slopes are made, not the base. With an odd number of sides two faces of the light
// material meet: of five, numbers 0 and 4 are both light. Zero sides add nothing.
void LandMesh::pyramid(Vec3 base, float radius, float height, int sides, int32_t light, int32_t dark) {
    const Vec3 tip{base.x, base.y, base.z + height};
    for (int k = 0; k < sides; ++k) {
        const float a0 = 6.2831853f * static_cast<float>(k) / static_cast<float>(sides);
        const float a1 = 6.2831853f * static_cast<float>(k + 1) / static_cast<float>(sides);
        const Vec3 p0{base.x + radius * std::cos(a0), base.y + radius * std::sin(a0), base.z};
        const Vec3 p1{base.x + radius * std::cos(a1), base.y + radius * std::sin(a1), base.z};
        face(k % 2 ? dark : light, {{p0, 0, 1}, {p1, 1, 1}, {tip, 0.5f, 0}});
    }
}

void LandMesh::signOnPosts(double x, double y, Vec3 facing, float width, float height, float lift,
                           int32_t material, int32_t post, float ground, float postInset) {
    board({static_cast<float>(x), static_cast<float>(y), ground + lift}, facing, width, height, material);
    // The offset runs along the board, at right angles to its facing: a width of 3 with an inset
    // of 0.3 puts the posts 1.2 either side of the centre. The posts themselves are not turned
    // with the board.
    const double px = -facing.y * (width / 2 - postInset), py = facing.x * (width / 2 - postInset);
    for (int side : {-1, 1})
        box({static_cast<float>(x + side * px), static_cast<float>(y + side * py), ground},
            {0.2f, 0.2f, lift}, 0, post, post);
}

void LandMesh::board(Vec3 base, Vec3 facing, float width, float height, int32_t material) {
    // The board's right along the ground, seen from the front.
    const Vec3 right{facing.y * width / 2, -facing.x * width / 2, 0};
    const Vec3 a{base.x - right.x, base.y - right.y, base.z}, b{base.x + right.x, base.y + right.y, base.z};
    const Vec3 c{b.x, b.y, b.z + height}, d{a.x, a.y, a.z + height};
    face(material, {{a, 0, 1}, {b, 1, 1}, {c, 1, 0}, {d, 0, 0}});
    // The same four corners wound the other way, with u running from the opposite end, so that the
    // texture is not mirrored on this side.
    face(material, {{b, 0, 1}, {a, 1, 1}, {d, 1, 0}, {c, 0, 0}});
}

// Builds new nodes at each call and leaves the collected faces as they are. The number runs on
// across all tiles, so names do not repeat, and the map's order makes them the same for the same
// faces.
std::vector<B3dNode> LandMesh::nodes() const {
    std::vector<B3dNode> out;
    int n = 0;
    for (const auto& [tile, parts] : tiles_)
        for (const Part& part : parts) {
            const std::string name = stem_ + "_" + std::to_string(n++);
            B3dNode pool = b3d::vertexPoolWithFormat("pool_" + name, 0, part.vertices);
            // The mesh hangs under its own pool, since its indices count from that pool's first
            // vertex.
            pool.add(b3d::mesh("mesh_" + name, drawingOrder(part), boundsOf(part.vertices)));
            out.push_back(std::move(pool));
        }
    return out;
}

// Counts faces as they were added, not calls: a box counts 5, a board 2 and a sign on posts 12.
size_t LandMesh::faceCount() const {
    size_t n = 0;
    for (const auto& [tile, parts] : tiles_)
        for (const Part& part : parts) n += part.faces.size();
    return n;
}

B3dNode landGroundShape(const std::string& name, const std::vector<std::vector<Vec3>>& polygons,
                        int32_t surfaceKind) {
    // A collision shape's tag as the wheels' ground contact reads it.
    constexpr int32_t kSurfaceTagCode = 1;
    return b3d::polygonShape(name, polygons, TagSpec{kSurfaceTagCode, surfaceKind, {}});
}

}  // namespace testkit
