// Animated texture coordinates: layers of a material that move, turn,
// follow the eye (environment mapping) or ripple (wave) get their
// coordinates rewritten before each draw, one coordinate set per layer.
// Faces write into their prepared vertex arrays; indexed and array meshes
// into their own tables.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "platform/gfx_commands.h"

class MeshNode;
class RenderContext;
struct MaterialRecord;
struct MeshVertex;

// How one layer changes its coordinates at one moment.
struct LayerAnimation {
    bool move = false, rotate = false, environment = false, wave = false;
    float du = 0, dv = 0;           // move offsets
    float cosA = 1, sinA = 0;       // the turn (rotation or wave angle)
    float pivotU = 0, pivotV = 0;   // the rotation point
    int envMode = 0;                // 0..3
    float envA = 1, envB = 1;       // the environment scales of mode 0
    float smallestEnvZ = 0.00001f;  // the reflected z never nearer zero
    float waveScale = 0.01f;        // 0.00125 for an environment layer

    bool animates() const { return move || rotate || environment || wave; }
};

// The animation of a layer at `time` seconds. Faces keep only the
// fractional part of the move offsets and hold the reflected z at ±0.001;
// meshes at ±0.00001 and may ripple (`wave`, also set for the layer after
// a bump layer the device cannot draw).
LayerAnimation layerAnimation(const MaterialRecord& layer, double time, bool forFace, bool wave);

// Where the vertex stands: its model position, the eye in model space and
// the full transform (environment mode 3 reflects the view-space vertex).
struct VertexPlace {
    qvVector position;
    qvVector eye;
    const qvMatrix* full = nullptr;
};
// Applies one layer's animation to a coordinate pair.
void animateCoordinate(const LayerAnimation& a, const VertexPlace& place, float& u, float& v);

// Rewrites the coordinates of every animated layer of `material` in face
// `index`'s prepared vertex arrays. A layer reading a secondary set from a
// vertex without one is fatal ("Have not secondary texture coordinate for").
void animateStridedTexCoords(RenderContext& context, const MeshNode& mesh, int index,
                             const MaterialRecord* material);

// The coordinates of an indexed or array mesh: positions and base pairs
// come from its vertex table; the animated pairs go to `firstSet` (set 0,
// `firstStride` bytes apart) and to one table of pairs per further set.
struct MeshCoordinateTables {
    const MeshVertex* vertices = nullptr;
    int vertexCount = 0;
    int ownSets = 1;  // coordinate sets the mesh's table holds
    float* firstSet = nullptr;
    uint32_t firstStride = 8;
    float* sets[platform::kGfxMaxTexCoordSets] = {};
};
// Rewrites the coordinates of every animated layer of `material`. A layer
// whose set the mesh's table lacks ("Texture coordinates are absent for
// moving texture"), or whose set a vertex lacks ("Texture coordinates are
// absent for moving texture(1)(<material>)"), is fatal.
void animateMeshTexCoords(RenderContext& context, MeshCoordinateTables& mesh, const MaterialRecord* material);
