// Builds ".b3d" scene files from a small description in code: material
// names and a tree of node records (groups, spaces, vertex pools, meshes,
// collision shapes, road markers, rooms, portals, ...). Tests, benchmarks
// and the sample world make their scenes with it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/byte_writer.h"

namespace testkit {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

struct Sphere {
    Vec3 centre;
    float radius = 0;
};

// Rows 0–2 rotate, row 3 translates.
struct Matrix43 {
    Vec3 row[4] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
};

struct TagSpec {
    int32_t code = 0;
    int32_t value = 0;
    std::vector<uint32_t> words;
};

// A face of a mesh: vertex indexes into the enclosing pool.
struct FaceSpec {
    std::vector<int32_t> indices;
    int32_t material = 0;
    int32_t format = 0;
    int32_t threshold = -1;
    float value = 1.0f;  // the face's constant intensity
    // Per-vertex data the format word asks for; missing entries are
    // written as 0.5 (coordinates), (1, 1, 1) (normals) and 1 (intensities).
    std::vector<float> uvs{};  // every pair of every set, vertex by vertex
    std::vector<Vec3> normals{};
    std::vector<float> intensities{};
};

// A vertex of a pool with a format word: the pairs beyond the first and,
// by the format's low byte, a colour (1, 2) or an intensity (3).
struct PoolVertex {
    Vec3 position;
    float u = 0, v = 0;
    std::vector<float> extra{};  // (format >> 8) pairs; missing ones 0
    Vec3 colour{1, 1, 1};
    float intensity = 1;
};

// A sprite of a sprite set: corners in its plane and, with format bit 1,
// ((format >> 8) & 255) + 1 coordinate pairs per corner (missing ones 0).
struct SpriteSpec {
    int32_t format = 0;
    int32_t threshold = -1;
    int32_t material = 0;
    std::vector<float> corners{};  // x, y per corner
    std::vector<float> uvs{};
};

struct LampSpec {
    int32_t on = 1;
    int32_t global = 0;
    int32_t kind = 2;  // 1 directional, 2 point, 3 spot
    Vec3 position;
    Vec3 direction{0, 0, -1};
    float attenuation[3] = {1, 0, 0};
    float intensity = 1;
    float cone = 0.7853981f;
    float penumbra = 0;
    float colour[3] = {1, 1, 1};
};

struct SoundSpec {
    int32_t pitchBase = 1000;
    int32_t mode = 0;  // 0 constant, 1 directional, 2 point, 3 point with a cone
    int32_t word = 0;
    std::string source;
    Vec3 position;
    Vec3 direction{0, 1, 0};
    float innerCone = 0, outerCone = 0;
    float fullDistance = 10, silentDistance = 100;
    float level = 1;
};

// One node record: name, type code, the body before its children, and the
// child lists of a group.
struct B3dNode {
    std::string name;
    int32_t code = 0;
    platform::ByteWriter body;
    bool group = false;
    std::vector<std::vector<B3dNode>> lists;
    // Split planes store lists 0 and 2 only.
    bool skipList1 = false;
    // Writes a 444 after the last list too.
    bool closeLastList = false;
    // The child count written; −1 writes the real count.
    int32_t childCountOverride = -1;

    // Appends a child to list i (the group gets i + 1 lists as needed).
    B3dNode& add(B3dNode child, size_t list = 0);
};

namespace b3d {

B3dNode group(const std::string& name, Sphere s = {}, const std::string& proxy = "");
B3dNode space(const std::string& name, const Matrix43& m = {}, int32_t mode = 0);
B3dNode spaceGroup(const std::string& name, const std::string& spaceName, const std::string& proxy = "",
                   Sphere s = {});
B3dNode splitPlane(const std::string& name, Vec3 normal, float distance, Sphere s = {});
B3dNode depthSort(const std::string& name, Sphere s = {});
B3dNode vertexPool(const std::string& name, const std::vector<Vec3>& vertices, const std::string& proxy = "");
B3dNode spaceVertexPool(const std::string& name, const std::string& spaceName,
                        const std::vector<Vec3>& vertices, const std::string& proxy = "");
B3dNode mesh(const std::string& name, const std::vector<FaceSpec>& faces, Sphere s = {});
B3dNode room(const std::string& name);
B3dNode caseNode(const std::string& name, int32_t lists, int32_t index, Sphere s = {});
B3dNode lod(const std::string& name, const std::vector<float>& thresholds, Sphere s = {});
B3dNode box(const std::string& name, Vec3 a, Vec3 b, Sphere s = {});
B3dNode objectRef(const std::string& name, const std::string& spaceName, const std::string& object,
                  Sphere s = {});
B3dNode portal(const std::string& name, const std::string& target, Vec3 a, Vec3 b, Sphere s = {});
B3dNode sprite(const std::string& name, int32_t material, Vec3 position, int32_t value = 0);
B3dNode envText(const std::string& name, const std::string& text, Sphere s = {});
B3dNode lampNamed(const std::string& name, const std::string& kind, Sphere s = {});
B3dNode callback(const std::string& name, const std::string& collide, const std::string& draw,
                 const TagSpec& tag = {}, Sphere s = {});

// A mesh with a mode and a material (code 35): mode 0 keeps its faces.
B3dNode meshWithMode(const std::string& name, int32_t mode, int32_t material,
                     const std::vector<FaceSpec>& faces, Sphere s = {});
// Vertex pools with a format word (codes 37 and 36).
B3dNode vertexPoolWithFormat(const std::string& name, int32_t format, const std::vector<PoolVertex>& vertices,
                             const std::string& proxy = "");
B3dNode spaceVertexPoolWithFormat(const std::string& name, const std::string& spaceName, int32_t format,
                                  const std::vector<PoolVertex>& vertices, const std::string& proxy = "");
// A room with its light values and intensity-map materials (code 41).
B3dNode litRoom(const std::string& name, const float (&rect)[4], const std::vector<int32_t>& maps);
B3dNode lamp(const std::string& name, const LampSpec& light, Sphere s = {});
B3dNode env(const std::string& name, float ambient, float fogStart, float fogEnd, int32_t fogColour,
            Sphere s = {});
B3dNode spriteSet(const std::string& name, Vec3 position, const std::vector<SpriteSpec>& sprites,
                  Sphere s = {});
// A level-of-detail sprite: (threshold, image) per level; the word is
// material << 1 (bit 0 clear: drawn in the scene).
B3dNode lodSprite(const std::string& name, Sphere reference, int32_t word, Vec3 position,
                  const std::vector<std::pair<float, int32_t>>& levels, Sphere s = {});
B3dNode pointSet(const std::string& name, const std::vector<std::pair<Vec3, uint32_t>>& points,
                 Sphere s = {});
B3dNode sound(const std::string& name, const SoundSpec& spec);

// Collision shapes (shape nodes).
B3dNode everything(const std::string& name, const TagSpec& tag = {});
B3dNode sphereShape(const std::string& name, Vec3 c, float r, bool inside = false, const TagSpec& tag = {});
B3dNode cylinderShape(const std::string& name, Vec3 c, Vec3 axis, float halfLength, float r,
                      bool inside = false, const TagSpec& tag = {});
B3dNode halfSpaceShape(const std::string& name, Vec3 normal, float distance, const TagSpec& tag = {});
B3dNode polygonShape(const std::string& name, const std::vector<std::vector<Vec3>>& polygons,
                     const TagSpec& tag = {});
B3dNode polylineShape(const std::string& name, const std::vector<Vec3>& points, const TagSpec& tag = {});
// A road marker: a polyline named "way..." whose tag gives type, value and width.
B3dNode roadMarker(const std::string& name, const std::vector<Vec3>& points, int32_t type, int32_t value,
                   const float* width = nullptr);
// A volume switch over a sphere (code 10).
B3dNode sphereSwitch(const std::string& name, Vec3 c, float r, Sphere s = {});

// A record of any code with the given body bytes (no children).
B3dNode raw(const std::string& name, int32_t code, const std::vector<uint8_t>& body);

}  // namespace b3d

class B3dWriter {
public:
    void material(const std::string& name) { materials.push_back(name); }
    void add(B3dNode node) { top.push_back(std::move(node)); }
    // A camera record: its name, space and tree names.
    void camera(const std::string& name, const std::string& spaceName, const std::string& tree);

    // The whole file.
    std::vector<uint8_t> bytes() const;
    // Writes the file; false when it cannot be written.
    bool write(const std::string& path) const;

    std::vector<std::string> materials;
    std::vector<B3dNode> top;
    // Markers between top-level records (444s).
    int separators = 0;
    // Leaves the material table out (its offset 0).
    bool noMaterialTable = false;
    // Leaves the node stream out (its offset 0).
    bool noNodeStream = false;

private:
    struct Camera {
        std::string name, spaceName, tree;
        size_t position;  // written before top[position]
    };
    std::vector<Camera> cameras_;
};

// Writes one node record (name, code, body, children) to `out`.
void writeB3dRecord(platform::ByteWriter& out, const B3dNode& node);

}  // namespace testkit
