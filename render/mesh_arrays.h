// Meshes drawn whole through the 3-D device instead of face by face. A mesh
// of mode 1 or 2 has its triangles' prepared vertices gathered into one
// array at load time (mode 1 keeps the device-lit form when the intensity
// setting is on, otherwise it draws as mode 2, coloured); an indexed mesh
// (mode 3) draws its pool's vertices and needs arrays of its own only for
// coordinate sets beyond the pool's first or for layers that animate. Where
// a layer of the material animates, the coordinates it starts from are kept
// apart, since each frame rewrites the arrays the device reads.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gfx_commands.h"
#include "render/group_nodes.h"
#include "render/mesh_preparation.h"

class MeshNode;
class RenderContext;

struct MeshArrays {
    int vertexCount = 0;  // three per triangle (mode 3: the pool's count)
    int triangles = 0;
    bool litForm = false;
    // Modes 1 and 2: the triangles' vertices in one form.
    std::unique_ptr<LitVertex[]> litVertices;
    std::unique_ptr<ColouredVertex[]> colouredVertices;
    // Tables of (u, v) pairs, 8 bytes apart, for the coordinate sets the
    // vertices do not hold themselves (mode 3: every set, when needed).
    std::unique_ptr<float[]> setTables[platform::kGfxMaxTexCoordSets];
    // Modes 1 and 2 with animated layers: the coordinates the animation
    // starts from, one entry per array vertex.
    std::unique_ptr<MeshVertex[]> baseVertices;
    int ownSets = 1;  // coordinate sets the base holds
    bool animated = false;
    platform::GfxStridedData strided;
    uint32_t vertexFormat = 0;
};

// Whether any layer along a material's chain changes its coordinates while
// drawn (move, rot, env, wave, or a bump layer that may ripple the next).
bool materialChainAnimates(const MaterialRecord* materials, int materialCount, int material);

// Gathers a prepared mesh of mode 1 or 2 into arrays (the faces stay, for
// the face path that user clip planes need). Faces of more than three
// vertices are split into their fan's or strip's triangles; faces of fewer
// give none. Without a device (or without faces) only the faces are
// prepared.
void prepareMeshArrays(MeshNode& mesh, const MeshPreparation& settings);
// The arrays of an indexed mesh over its pool, when its material needs
// more than the pool's first coordinate set or animates; else none.
void prepareIndexedArrays(MeshNode& mesh, const VertexPoolNode& pool, const MeshPreparation& settings);

// Draws a mode 1 or 2 mesh's arrays: its material set, animated
// coordinates written, the triangles drawn strided (in draws of at most
// the device's vertex limit).
void drawMeshArrays(RenderContext& context, const MeshNode& mesh);
