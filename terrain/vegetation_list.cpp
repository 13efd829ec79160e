// The vegetation lists: plant cards and their drawing.
#include "terrain/vegetation_list.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/dx_errors.h"
#include "marine/landscape_report.h"
#include "render/world_module.h"
#include "terrain/landscape_inputs.h"
#include "terrain/terrain_host.h"
#include "terrain/vegetation_lattice.h"

namespace {

// Where a triangle's bottom point sits below the plant's foot, so that the
// card never floats on uneven ground.
constexpr float kTriangleSink = 0.25f;
// Turns plants into textured cards in a fixed vertex buffer and passes that buffer to the draw
// target in batches. addItem works out colour, mirroring and shape, addTriangle or addQuad lays
// out the corners, and addVertex stores them and moves count_ on. A list is cleared, refilled and
// then drawn; draw finds the material when it has none and keeps it until forgetMaterial.
constexpr int kMirrorBit = 8;

// Truncates, so 0.5 gives 127. The mask keeps a level above 1 from spilling into the neighbouring
// channel; it wraps instead.
uint32_t channel(float level) {
    return static_cast<uint32_t>(static_cast<int>(255.0f * level)) & 0xFFu;
}

// The colour every vertex of a plant gets: alpha from the brightness, the
// grey of the effect light level.
uint32_t plantColour(float brightness) {
    uint32_t colour = channel(brightness) << 24;
    colour |= channel(effectLightLevel()) << 16;
    colour |= channel(effectLightLevel()) << 8;
    colour |= channel(effectLightLevel());
    return colour;
}

// uLeft belongs to the card's edge at -side, uRight to the one at +side. Type 8 is entry 6: height
// 2 * size, u from 0.45 on the left to 0 on the right.
struct QuadLook {
    float height;  // times the size
    float uLeft, uRight;
};
// Types 2 … 8.
constexpr QuadLook kQuads[] = {
    {1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {2, 0.5f, 0}, {1, 1, 0.5f}, {2, 0.95f, 0.5f}, {2, 0.45f, 0},
};

}  // namespace

bool vegetationMirrored(float x, float y) {
    const float sum = x + y;
    // Sums beyond the int range only occur for points far off any terrain.
    if (!(std::fabs(sum) < 2.0e9f)) return false;
    // Gives diagonal stripes 8 units wide: sums from 8 up to 16 are mirrored, those from 16 up to
    // 24 are not.
    return (static_cast<int>(sum) & kMirrorBit) != 0;
}

// An item count of 0 or less leaves the list without a buffer, and every vertex is then dropped.
// Null names become empty strings.
VegetationList::VegetationList(VegetationModuleFinder owner, int itemCount, const char* materialName,
                               const char* moduleName)
    : owner_(owner),
      capacity_(itemCount > 0 ? kVegetationItemVertices * itemCount : 0),
      materialName_(materialName ? materialName : ""),
      moduleName_(moduleName ? moduleName : "") {
    if (capacity_ > 0) vertices_ = std::make_unique<VegetationVertex[]>(static_cast<size_t>(capacity_));
    buildVegetationLattice();
}

VegetationList::~VegetationList() = default;

void VegetationList::release() {
    vertices_.reset();
    count_ = 0;
    // With no capacity left, addVertex returns before it would touch the freed buffer.
    capacity_ = 0;
}

void VegetationList::addVertex(const qvVector& position, uint32_t colour, float u, float v) {
    // Items add 3 or 6 vertices and the capacity is a multiple of 6, so a quad that finds room for
    // just 3 keeps its first triangle whole.
    if (count_ >= capacity_) return;
    VegetationVertex& out = vertices_[count_++];
    out.x = position.x;
    out.y = position.y;
    out.z = position.z;
    out.colour = colour;
    out.u = u;
    out.v = v;
}

void VegetationList::addItem(const qvVector& position, const qvVector& side, float size, float brightness,
                             int type) {
    if (type < 0 || type >= kVegetationItemTypes) landscapeFault(kAppErrInvalidParams, {"terrain", 721});
    const uint32_t colour = plantColour(brightness);
    const bool mirrored = vegetationMirrored(position.x, position.y);
    if (type < 2) {
        addTriangle(position, side, size, type, colour, mirrored);
    } else {
        const QuadLook& look = kQuads[type - 2];
        addQuad(position, side, size, look.height * size, look.uLeft, look.uRight, colour, mirrored);
    }
}

// size is half the width, since the card reaches from -side * size to +side * size: size 3 with
// height 6 gives a 6 by 6 square. v is 1 at the foot and 0 at the top.
void VegetationList::addQuad(const qvVector& p, const qvVector& side, float size, float height, float uLeft,
                             float uRight, uint32_t colour, bool mirrored) {
    if (mirrored) std::swap(uLeft, uRight);
    const qvVector bottomLeft = p - side * size;
    const qvVector bottomRight = p + side * size;
    const qvVector lift = unitZ * height;
    addVertex(bottomLeft, colour, uLeft, 1);
    addVertex(bottomLeft + lift, colour, uLeft, 0);
    addVertex(bottomRight + lift, colour, uRight, 0);
    addVertex(bottomLeft, colour, uLeft, 1);
    addVertex(bottomRight + lift, colour, uRight, 0);
    addVertex(bottomRight, colour, uRight, 1);
}

void VegetationList::addTriangle(const qvVector& p, const qvVector& side, float size, int type,
                                 uint32_t colour, bool mirrored) {
    struct Uv {
        float u, v;
    };
    // The two types differ only in the bottom point's texture corner, so each shows the half of
    // the texture on its own side of the diagonal between (0, 1) and (1, 0).
    const Uv bottom = type == 0 ? Uv{0, 0} : Uv{1, 1};
    Uv left{0, 1}, right{1, 0};
    if (mirrored) std::swap(left, right);
    addVertex(p - unitZ * kTriangleSink, colour, bottom.u, bottom.v);
    addVertex(p - side * size + unitZ * size, colour, left.u, left.v);
    addVertex(p + side * size + unitZ * size, colour, right.u, right.v);
}

void VegetationList::draw(TerrainDrawTarget& target) {
    if (count_ == 0) return;
    if (!material_) {
        qvModule* module = owner_ ? owner_(moduleName_.c_str()) : nullptr;
        material_ = findEffectMaterial(materialName_.c_str(), module);
        if (!material_) landscapeFault(kAppErrNotFound, {"terrain", 745});
    }
    target.setVegetationMaterial(material_);
    target.setClipping(true);
    // 1023 is a multiple of 3, so no triangle is split between calls: 2400 vertices go out as
    // 1023, 1023 and 354.
    for (int from = 0; from < count_; from += kVegetationBatch)
        target.drawVegetation(vertices_.get() + from, std::min(kVegetationBatch, count_ - from));
}
