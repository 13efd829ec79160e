// The ".b3d" writer: records in the layout the scene reader expects.
#include "testkit/b3d_writer.h"

#include <cstdio>
#include <cstring>

namespace testkit {

namespace {

// Builds .b3d scenes in memory as a tree of records and then flattens the tree into one byte
// stream. The builders in b3d write a record's fixed fields into its body at once, in stored
// order, while children stay in lists until writeB3dRecord walks them recursively.
// B3dWriter::bytes adds the header, the material names, and the top-level records with cameras
// slotted between them; write saves that result. Field order is the format here, so moving a
// single write shifts whatever follows it. Record, material and reference names all go through
// fixed fields of the width below.
constexpr size_t kName = 32;

void vec(platform::ByteWriter& w, Vec3 v) {
    w.f32(v.x);
    w.f32(v.y);
    w.f32(v.z);
}

void sphere(platform::ByteWriter& w, Sphere s) {
    vec(w, s.centre);
    w.f32(s.radius);
}

void name(platform::ByteWriter& w, const std::string& n) {
    w.fixedString(n, kName);
}

// The word count goes ahead of the words, so a tag without words still takes three integers: code,
// value and 0.
void tag(platform::ByteWriter& w, const TagSpec& t) {
    w.i32(t.code);
    w.i32(t.value);
    w.i32(static_cast<int32_t>(t.words.size()));
    for (uint32_t word : t.words) w.u32(word);
}

// Starts a record with an empty body for the caller to fill. The list count matters only for
// groups; with the default single list the children are written without a 444 marker unless
// closeLastList is set.
B3dNode node(const std::string& n, int32_t code, bool group = false, size_t lists = 1) {
    B3dNode r;
    r.name = n;
    r.code = code;
    r.group = group;
    if (group) r.lists.resize(lists);
    return r;
}

// The bounding sphere opens the body, so callers append the shape's own fields after it.
// polygonShape starts from node instead, because its record has no sphere.
B3dNode shapeNode(const std::string& n, int32_t code, Sphere s) {
    B3dNode r = node(n, code);
    sphere(r.body, s);
    return r;
}

}  // namespace

// Turns even a leaf into a group, which adds a child count after its body. List counts already
// written into a body, as by caseNode and lod, are not updated. The returned reference lets
// callers build downwards, but a later add to the same list may reallocate it and leave the
// reference dangling.
B3dNode& B3dNode::add(B3dNode child, size_t list) {
    group = true;
    if (lists.size() <= list) lists.resize(list + 1);
    lists[list].push_back(std::move(child));
    return lists[list].back();
}

namespace b3d {

B3dNode group(const std::string& n, Sphere s, const std::string& proxy) {
    B3dNode r = node(n, 5, true);
    sphere(r.body, s);
    name(r.body, proxy);
    return r;
}

B3dNode space(const std::string& n, const Matrix43& m, int32_t mode) {
    B3dNode r = node(n, 24, true);
    for (const Vec3& row : m.row) vec(r.body, row);
    r.body.i32(mode);
    return r;
}

B3dNode spaceGroup(const std::string& n, const std::string& spaceName, const std::string& proxy, Sphere s) {
    B3dNode r = node(n, 4, true);
    sphere(r.body, s);
    name(r.body, spaceName);
    name(r.body, proxy);
    return r;
}

// Makes three lists but marks list 1 as skipped, so children belong in lists 0 and 2. The stream
// then holds list 0, one 444, and list 2.
B3dNode splitPlane(const std::string& n, Vec3 normal, float distance, Sphere s) {
    B3dNode r = node(n, 2, true, 3);
    r.skipList1 = true;
    sphere(r.body, s);
    vec(r.body, normal);
    r.body.f32(distance);
    return r;
}

B3dNode depthSort(const std::string& n, Sphere s) {
    B3dNode r = node(n, 3, true);
    sphere(r.body, s);
    return r;
}

namespace {

void vertices(platform::ByteWriter& w, const std::vector<Vec3>& v) {
    w.i32(static_cast<int32_t>(v.size()));
    for (const Vec3& p : v) {
        vec(w, p);
        // These two zeros fill the place where poolVertices writes u and v, so a vertex here takes
        // five floats.
        w.f32(0);
        w.f32(0);
    }
}

}  // namespace

B3dNode vertexPool(const std::string& n, const std::vector<Vec3>& v, const std::string& proxy) {
    B3dNode r = node(n, 7, true);
    sphere(r.body, {});
    name(r.body, proxy);
    vertices(r.body, v);
    return r;
}

B3dNode spaceVertexPool(const std::string& n, const std::string& spaceName, const std::vector<Vec3>& v,
                        const std::string& proxy) {
    B3dNode r = node(n, 6, true);
    sphere(r.body, {});
    name(r.body, spaceName);
    name(r.body, proxy);
    vertices(r.body, v);
    return r;
}

namespace {

// Writes each face as five header words followed by its vertices, whose size depends on the format
// word. Format 0x32 gives an index, one coordinate pair and a normal per vertex; 0x33 replaces the
// normal with a single intensity.
void faceRecords(platform::ByteWriter& w, const std::vector<FaceSpec>& faces) {
    w.i32(static_cast<int32_t>(faces.size()));
    for (const FaceSpec& f : faces) {
        w.i32(f.format);
        w.f32(f.value);
        w.i32(f.threshold);
        w.i32(f.material);
        w.i32(static_cast<int32_t>(f.indices.size()));
        // Bit 2 turns coordinates on, and the second byte holds the number of extra sets. Format
        // 0x102 gives 1 + 1 = 2 sets, or four floats per vertex; without bit 2 the second byte is
        // ignored.
        const size_t sets = (f.format & 2) ? ((f.format >> 8) & 255) + 1 : 0;
        for (size_t v = 0; v < f.indices.size(); ++v) {
            w.i32(f.indices[v]);
            for (size_t k = 0; k < 2 * sets; ++k) {
                // The coordinates lie vertex by vertex in one flat array: with two sets, vertex 3
                // starts at 2 * 2 * 3 = 12. A short array is padded, so the record keeps the
                // length its format implies.
                size_t at = 2 * sets * v + k;
                w.f32(at < f.uvs.size() ? f.uvs[at] : 0.5f);
            }
            // Both bits are needed before per-vertex light data is written; bit 1 then picks one
            // intensity over a three-float normal.
            if ((f.format & 16) && (f.format & 32)) {
                if (f.format & 1)
                    w.f32(v < f.intensities.size() ? f.intensities[v] : 1.0f);
                else
                    vec(w, v < f.normals.size() ? f.normals[v] : Vec3{1, 1, 1});
            }
        }
    }
}

void poolVertices(platform::ByteWriter& w, int32_t format, const std::vector<PoolVertex>& vertices) {
    w.i32(format);
    w.i32(static_cast<int32_t>(vertices.size()));
    // Unlike in a face format, this is the count of extra pairs itself, with no 1 added and no
    // mask, so the format must not be negative. Format 0x103 gives one extra pair and an
    // intensity: 3 + 2 + 2 + 1 = 8 floats per vertex.
    const int pairs = format >> 8;
    const int colourMode = format & 0xFF;
    for (const PoolVertex& p : vertices) {
        vec(w, p.position);
        w.f32(p.u);
        w.f32(p.v);
        for (size_t k = 0; k < 2 * static_cast<size_t>(pairs); ++k)
            w.f32(k < p.extra.size() ? p.extra[k] : 0.0f);
        if (colourMode == 1 || colourMode == 2) vec(w, p.colour);
        if (colourMode == 3) w.f32(p.intensity);
    }
}

}  // namespace

B3dNode mesh(const std::string& n, const std::vector<FaceSpec>& faces, Sphere s) {
    B3dNode r = node(n, 8);
    sphere(r.body, s);
    faceRecords(r.body, faces);
    return r;
}

B3dNode meshWithMode(const std::string& n, int32_t mode, int32_t material, const std::vector<FaceSpec>& faces,
                     Sphere s) {
    B3dNode r = node(n, 35);
    sphere(r.body, s);
    // These two words stand between the sphere and the faces; the rest of the body matches that of
    // mesh.
    r.body.i32(mode);
    r.body.i32(material);
    faceRecords(r.body, faces);
    return r;
}

B3dNode vertexPoolWithFormat(const std::string& n, int32_t format, const std::vector<PoolVertex>& v,
                             const std::string& proxy) {
    B3dNode r = node(n, 37, true);
    sphere(r.body, {});
    name(r.body, proxy);
    poolVertices(r.body, format, v);
    return r;
}

B3dNode spaceVertexPoolWithFormat(const std::string& n, const std::string& spaceName, int32_t format,
                                  const std::vector<PoolVertex>& v, const std::string& proxy) {
    B3dNode r = node(n, 36, true);
    sphere(r.body, {});
    name(r.body, spaceName);
    name(r.body, proxy);
    poolVertices(r.body, format, v);
    return r;
}

// The body has no bounding sphere: it opens with the four light values, then the counted map list.
B3dNode litRoom(const std::string& n, const float (&rect)[4], const std::vector<int32_t>& maps) {
    B3dNode r = node(n, 41, true);
    for (float v : rect) r.body.f32(v);
    r.body.i32(static_cast<int32_t>(maps.size()));
    for (int32_t m : maps) r.body.i32(m);
    return r;
}

B3dNode lamp(const std::string& n, const LampSpec& l, Sphere s) {
    B3dNode r = node(n, 33, true);
    sphere(r.body, s);
    r.body.i32(l.on);
    r.body.i32(l.global);
    r.body.i32(l.kind);
    vec(r.body, l.position);
    vec(r.body, l.direction);
    for (float a : l.attenuation) r.body.f32(a);
    r.body.f32(l.intensity);
    r.body.f32(l.cone);
    r.body.f32(l.penumbra);
    for (float c : l.colour) r.body.f32(c);
    return r;
}

B3dNode env(const std::string& n, float ambient, float fogStart, float fogEnd, int32_t fogColour, Sphere s) {
    B3dNode r = node(n, 39, true);
    sphere(r.body, s);
    r.body.f32(ambient);
    r.body.i32(0);
    r.body.f32(fogStart);
    r.body.f32(fogEnd);
    r.body.i32(fogColour);
    return r;
}

B3dNode spriteSet(const std::string& n, Vec3 position, const std::vector<SpriteSpec>& sprites, Sphere s) {
    B3dNode r = node(n, 28);
    sphere(r.body, s);
    vec(r.body, position);
    r.body.i32(static_cast<int32_t>(sprites.size()));
    for (const SpriteSpec& sp : sprites) {
        r.body.i32(sp.format);
        r.body.i32(0);
        r.body.i32(sp.threshold);
        r.body.i32(sp.material);
        // Corners come as x, y pairs, so a leftover single value is dropped: seven floats make
        // three corners.
        const size_t corners = sp.corners.size() / 2;
        r.body.i32(static_cast<int32_t>(corners));
        const size_t sets = (sp.format & 2) ? ((sp.format >> 8) & 255) + 1 : 0;
        for (size_t c = 0; c < corners; ++c) {
            r.body.f32(sp.corners[2 * c]);
            r.body.f32(sp.corners[2 * c + 1]);
            for (size_t k = 0; k < 2 * sets; ++k) {
                const size_t at = 2 * sets * c + k;
                // Missing coordinates become 0 here, whereas faceRecords pads with 0.5.
                r.body.f32(at < sp.uvs.size() ? sp.uvs[at] : 0.0f);
            }
        }
    }
    return r;
}

B3dNode lodSprite(const std::string& n, Sphere reference, int32_t word, Vec3 position,
                  const std::vector<std::pair<float, int32_t>>& levels, Sphere s) {
    B3dNode r = node(n, 31);
    sphere(r.body, s);
    r.body.i32(static_cast<int32_t>(levels.size()));
    sphere(r.body, reference);
    // Written as given: the caller has already shifted the material left by one, which sprite does
    // by itself.
    r.body.i32(word);
    vec(r.body, position);
    for (const auto& [threshold, image] : levels) {
        r.body.f32(threshold);
        r.body.i32(image);
    }
    return r;
}

B3dNode pointSet(const std::string& n, const std::vector<std::pair<Vec3, uint32_t>>& points, Sphere s) {
    B3dNode r = node(n, 34);
    sphere(r.body, s);
    r.body.i32(0);
    r.body.i32(static_cast<int32_t>(points.size()));
    for (const auto& [p, colour] : points) {
        vec(r.body, p);
        r.body.u32(colour);
    }
    return r;
}

B3dNode sound(const std::string& n, const SoundSpec& spec) {
    B3dNode r = node(n, 25);
    r.body.i32(spec.pitchBase);
    r.body.i32(spec.mode);
    r.body.i32(spec.word);
    name(r.body, spec.source);
    vec(r.body, spec.position);
    vec(r.body, spec.direction);
    r.body.f32(spec.innerCone);
    r.body.f32(spec.outerCone);
    r.body.f32(spec.fullDistance);
    r.body.f32(spec.silentDistance);
    r.body.f32(spec.level);
    return r;
}

// The body stays empty, so the child count directly follows the type code.
B3dNode room(const std::string& n) {
    return node(n, 19, true);
}

// The list count is stored in the body here and also sizes the child lists, so it must not be
// negative. Children should stay in lists 0 to lists - 1, since a later add can create more lists
// without changing the stored number.
B3dNode caseNode(const std::string& n, int32_t lists, int32_t index, Sphere s) {
    B3dNode r = node(n, 21, true, static_cast<size_t>(lists));
    sphere(r.body, s);
    r.body.i32(lists);
    r.body.i32(index);
    return r;
}

// Makes one child list per threshold. Keep children within those lists, because the stored count
// is fixed here.
B3dNode lod(const std::string& n, const std::vector<float>& thresholds, Sphere s) {
    B3dNode r = node(n, 29, true, thresholds.size());
    sphere(r.body, s);
    r.body.i32(static_cast<int32_t>(thresholds.size()));
    r.body.i32(0);
    // The same sphere is written a second time; lodSprite takes a separate reference sphere for
    // its second one.
    sphere(r.body, s);
    for (float t : thresholds) r.body.f32(t);
    return r;
}

B3dNode box(const std::string& n, Vec3 a, Vec3 b, Sphere s) {
    B3dNode r = node(n, 26, true);
    sphere(r.body, s);
    vec(r.body, {});
    vec(r.body, a);
    vec(r.body, b);
    return r;
}

B3dNode objectRef(const std::string& n, const std::string& spaceName, const std::string& object, Sphere s) {
    B3dNode r = node(n, 18);
    sphere(r.body, s);
    name(r.body, spaceName);
    name(r.body, object);
    return r;
}

B3dNode portal(const std::string& n, const std::string& target, Vec3 a, Vec3 b, Sphere s) {
    B3dNode r = node(n, 30);
    sphere(r.body, s);
    name(r.body, target);
    vec(r.body, a);
    vec(r.body, b);
    return r;
}

B3dNode sprite(const std::string& n, int32_t material, Vec3 position, int32_t value) {
    B3dNode r = node(n, 27);
    sphere(r.body, {});
    // Shifting leaves bit 0 clear: material 5 is stored as 10.
    r.body.i32(material << 1);
    vec(r.body, position);
    r.body.i32(value);
    return r;
}

// Has the same code and layout as group, with the text in the field where group puts the proxy
// name.
B3dNode envText(const std::string& n, const std::string& text, Sphere s) {
    B3dNode r = node(n, 5, true);
    sphere(r.body, s);
    name(r.body, text);
    return r;
}

// Another code 5 record laid out like group, carrying the kind in the name field.
B3dNode lampNamed(const std::string& n, const std::string& kind, Sphere s) {
    B3dNode r = node(n, 5, true);
    sphere(r.body, s);
    name(r.body, kind);
    return r;
}

B3dNode callback(const std::string& n, const std::string& collide, const std::string& draw, const TagSpec& t,
                 Sphere s) {
    B3dNode r = node(n, 40);
    sphere(r.body, s);
    name(r.body, collide);
    name(r.body, draw);
    tag(r.body, t);
    return r;
}

B3dNode everything(const std::string& n, const TagSpec& t) {
    B3dNode r = shapeNode(n, 13, {});
    tag(r.body, t);
    return r;
}

// Centre and radius are written twice, first as the bounding sphere and then as the shape itself.
// The inside flag changes only the type code.
B3dNode sphereShape(const std::string& n, Vec3 c, float radius, bool inside, const TagSpec& t) {
    B3dNode r = shapeNode(n, inside ? 15 : 14, {c, radius});
    vec(r.body, c);
    r.body.f32(radius);
    tag(r.body, t);
    return r;
}

B3dNode cylinderShape(const std::string& n, Vec3 c, Vec3 axis, float halfLength, float radius, bool inside,
                      const TagSpec& t) {
    // Radius plus half-length is a simple bound that encloses the cylinder when the axis has unit
    // length: for radius 3 and half-length 4 the rim lies 5 from the centre, within the 7 written.
    B3dNode r = shapeNode(n, inside ? 17 : 16, {c, radius + halfLength});
    vec(r.body, c);
    vec(r.body, axis);
    r.body.f32(halfLength);
    r.body.f32(radius);
    tag(r.body, t);
    return r;
}

// A half-space has no finite bounding sphere, so an all-zero one fills that place.
B3dNode halfSpaceShape(const std::string& n, Vec3 normal, float distance, const TagSpec& t) {
    B3dNode r = shapeNode(n, 12, {});
    vec(r.body, normal);
    r.body.f32(distance);
    tag(r.body, t);
    return r;
}

// The tag comes before the polygon count here, while polylineShape puts its point count before the
// tag.
B3dNode polygonShape(const std::string& n, const std::vector<std::vector<Vec3>>& polygons, const TagSpec& t) {
    B3dNode r = node(n, 23);
    tag(r.body, t);
    r.body.i32(static_cast<int32_t>(polygons.size()));
    for (const auto& p : polygons) {
        r.body.i32(static_cast<int32_t>(p.size()));
        for (const Vec3& v : p) vec(r.body, v);
    }
    return r;
}

B3dNode polylineShape(const std::string& n, const std::vector<Vec3>& points, const TagSpec& t) {
    B3dNode r = shapeNode(n, 20, {});
    r.body.i32(static_cast<int32_t>(points.size()));
    tag(r.body, t);
    for (const Vec3& p : points) vec(r.body, p);
    return r;
}

// Packs type, value and optional width into a tag and leaves the rest to polylineShape. The name
// is used as passed, so the caller supplies the "way" prefix.
B3dNode roadMarker(const std::string& n, const std::vector<Vec3>& points, int32_t type, int32_t value,
                   const float* width) {
    TagSpec t;
    t.code = type;
    t.value = value;
    if (width) {
        uint32_t bits;
        // Tag words are integers, so the float's bits are copied rather than its value converted:
        // a width of 1.0 becomes 0x3F800000. A null width leaves the word list empty, which
        // differs from a width of 0.
        std::memcpy(&bits, width, sizeof bits);
        t.words.push_back(bits);
    }
    return polylineShape(n, points, t);
}

B3dNode sphereSwitch(const std::string& n, Vec3 c, float radius, Sphere s) {
    B3dNode r = node(n, 10, true, 2);
    sphere(r.body, s);
    vec(r.body, c);
    r.body.f32(radius);
    return r;
}

// Since the record is no group, no child count follows the given bytes.
B3dNode raw(const std::string& n, int32_t code, const std::vector<uint8_t>& body) {
    B3dNode r = node(n, code);
    r.body.bytes(body.data(), body.size());
    return r;
}

}  // namespace b3d

namespace {

// Counts direct children over all lists; deeper descendants are counted in their own parents'
// records.
size_t childCount(const B3dNode& n) {
    size_t total = 0;
    for (const auto& list : n.lists) total += list.size();
    return total;
}

}  // namespace

// Writes the record without its surrounding 333 and 555, which the caller adds, as the recursion
// below does for children. Only groups get a child count, even when it is 0; leaves end with their
// body.
void writeB3dRecord(platform::ByteWriter& out, const B3dNode& n) {
    name(out, n.name);
    out.i32(n.code);
    out.bytes(n.body.data().data(), n.body.size());
    if (!n.group) return;
    out.i32(n.childCountOverride >= 0 ? n.childCountOverride : static_cast<int32_t>(childCount(n)));
    for (size_t i = 0; i < n.lists.size(); ++i) {
        // Skipping the whole pass also leaves out list 1's 444, so a split plane has one separator
        // between its two stored lists.
        if (n.skipList1 && i == 1) continue;
        for (const B3dNode& child : n.lists[i]) {
            out.i32(333);
            writeB3dRecord(out, child);
            out.i32(555);
        }
        // A 444 separates lists and is written for empty ones too, which keeps later lists in
        // their positions. The last list gets one only on request.
        if (i + 1 < n.lists.size() || n.closeLastList) out.i32(444);
    }
}

// Remembers how many top-level records exist now, so the camera is written after those and before
// the next one added. Cameras therefore rely on top only growing afterwards.
void B3dWriter::camera(const std::string& n, const std::string& spaceName, const std::string& tree) {
    cameras_.push_back({n, spaceName, tree, top.size()});
}

std::vector<uint8_t> B3dWriter::bytes() const {
    platform::ByteWriter w;
    for (char c : {'B', '3', 'D', '\0'}) w.u8(static_cast<uint8_t>(c));
    w.i32(0);
    // Both offsets are unknown at this point, so zeros are written and patched later. A table that
    // is left out keeps its 0.
    size_t materialOffsetAt = w.size();
    w.i32(0);
    w.i32(0);
    size_t nodeOffsetAt = w.size();
    w.i32(0);
    w.i32(0);
    if (!noMaterialTable) {
        // Offsets count four-byte words, not bytes. The header is 24 bytes long, so the material
        // table starts at word 6.
        w.patchU32(materialOffsetAt, static_cast<uint32_t>(w.size() / 4));
        w.i32(static_cast<int32_t>(materials.size()));
        for (const std::string& m : materials) name(w, m);
    }
    // Returns before the node offset is patched, which also leaves out the cameras and the 111 and
    // 222 markers.
    if (noNodeStream) return w.take();
    w.patchU32(nodeOffsetAt, static_cast<uint32_t>(w.size() / 4));
    w.i32(111);
    size_t nextCamera = 0;
    // Runs one step past the last record so that cameras added after it are still written. The
    // inner loop handles several cameras at one position in the order they were added.
    for (size_t i = 0; i <= top.size(); ++i) {
        while (nextCamera < cameras_.size() && cameras_[nextCamera].position == i) {
            const Camera& c = cameras_[nextCamera++];
            w.i32(333);
            name(w, c.name);
            w.i32(1);
            name(w, c.spaceName);
            name(w, c.tree);
            w.i32(555);
        }
        if (i == top.size()) break;
        // The separators precede each top-level record, including the first, but come after any
        // cameras at that position.
        for (int k = 0; k < separators; ++k) w.i32(444);
        w.i32(333);
        writeB3dRecord(w, top[i]);
        w.i32(555);
    }
    w.i32(222);
    return w.take();
}

bool B3dWriter::write(const std::string& path) const {
    std::vector<uint8_t> data = bytes();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // Closing comes first in the test so the file is closed even after a short write. A failed
    // close also counts as failure, since buffered data may only reach the disk then.
    return std::fclose(f) == 0 && ok;
}

}  // namespace testkit
