// Animated texture coordinates of faces and meshes.
#include "render/animated_coordinates.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/display_device.h"
#include "engine/warning_log.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/material.h"
#include "render/render_context.h"

namespace {

// Recomputes texture coordinates at the context's current time for material layers that move,
// turn, mirror the surroundings or ripple. Both entry points walk the material's chain of layers,
// turn each layer into a LayerAnimation once, then apply it to each vertex. Every pass starts from
// the source coordinates of the face or vertex table and writes to separate output pointers. Faces
// and meshes share the arithmetic but differ in limits, in rippling and in where the results go.
constexpr float kTwoPi = 6.2831852f;
constexpr float kWaveTurnRate = 4.5f;  // radians per second of a wave layer

// Must not return: callers go on to read the coordinates whose absence they have just reported.
[[noreturn]] void coordinateFault(const char* text, const MaterialRecord& m) {
    const std::string detail = std::string(" ") + m.name;
    fatalError(text, detail.c_str());
}

// Calls `visit(layer, wave)` for the material and each next layer, once
// each even where a chain loops back.
template <class Visit>
void forEachLayer(const RenderContext& context, const MaterialRecord* material, bool forMesh, Visit visit) {
    // The material count caps the walk, so a chain that loops back still ends; the floor of 1 lets
    // the first layer be visited even when the count is 0.
    const int limit = std::max(context.resources().materialCount, 1);
    bool afterBump = false;
    for (int step = 0; material && step < limit; ++step) {
        // A bump layer the device cannot draw leaves a ripple on the next.
        const bool wave = forMesh && (afterBump || (material->flags & kMaterialWave));
        visit(*material, wave);
        // Set after the visit, so it affects the following layer and not the bump layer itself.
        afterBump = (material->flags & kMaterialBumpLayer) && !texOpBumpEnvMap;
        if (material->nextLayer < 0) break;
        material = context.material(material->nextLayer);
    }
}

// Keeps the sign: 2.75 gives 0.75 and -1.25 gives -0.25. With repeating textures, dropping whole
// turns leaves the picture unchanged and keeps the numbers small.
float fraction(float x) {
    return std::fmod(x, 1.0f);
}

// Replaces u and v outright, ignoring what they held. Mode 3 starts from the transformed position,
// the other modes from the eye direction mirrored about the z axis; the mode then chooses how that
// vector maps to a pair.
void reflectFromEye(const LayerAnimation& a, const VertexPlace& place, float& u, float& v) {
    qvVector r;
    if (a.envMode == 3) {
        r = place.position;
        if (place.full) r.transform(*place.full);
    } else {
        qvVector e = place.eye - place.position;
        const float len = length(e);
        // With the eye exactly on the vertex the vector stays zero, and the z limit below then
        // supplies a usable value.
        if (len > 0) e /= len;
        r = qvVector(-e.x, -e.y, e.z);  // 2(N·E)N − E with N the z axis
    }
    // Keeps the sign while pushing z away from zero; an exact zero becomes positive.
    if (std::fabs(r.z) < a.smallestEnvZ) r.z = r.z < 0 ? -a.smallestEnvZ : a.smallestEnvZ;
    // Rounding, or an unnormalised mode 3 position, can leave the range -1..1, where acos would
    // yield NaN.
    r.z = std::clamp(r.z, -1.0f, 1.0f);
    r.x = std::clamp(r.x, -1.0f, 1.0f);
    const auto around = [&r] {
        // acos covers only half a turn, so the sign of y selects the other half. For x = 0, y = -1
        // the angle is three quarters of a turn and the result is 0.75.
        const float phi = r.y >= 0 ? std::acos(r.x) : kTwoPi - std::acos(r.x);
        return phi * 0.15915494f;
    };
    switch (a.envMode) {
        case 0: {
            // Dividing by z spreads the picture towards the edges: x = 0.6, z = 0.8 and a scale of
            // 1 give u = 0.6 * 0.5 / 0.8 + 0.5 = 0.875.
            const float z = std::max(std::fabs(r.z), 0.00001f);
            v = r.y * a.envB * 0.5f / z + 0.5f;
            u = r.x * a.envA * 0.5f / z + 0.5f;
            break;
        }
        case 1:
            // Runs from 0 at z = 1 through 1 at z = 0 to 2 at z = -1.
            v = std::acos(r.z) * 0.63661978f;
            u = around();
            break;
        case 2:
            v = 1.0f - r.z * 0.5f;
            u = around();
            break;
        default:
            v = 0.6f - r.z * 0.25f;
            u = r.x * 0.14285715f + 0.5f;
            break;
    }
}

}  // namespace

// Does the work that is the same for all vertices of a layer, so the sine and cosine are taken
// once. Fields of effects that are off keep their neutral defaults.
LayerAnimation layerAnimation(const MaterialRecord& layer, double time, bool forFace, bool wave) {
    LayerAnimation a;
    a.move = (layer.flags & kMaterialMove) != 0;
    a.rotate = (layer.flags & kMaterialRotate) != 0;
    a.environment = (layer.flags & kMaterialEnvironment) != 0;
    a.wave = wave && !forFace;
    const float t = static_cast<float>(time);
    if (a.move) {
        a.du = layer.moveU * t;
        a.dv = layer.moveV * t;
        if (forFace) {
            // A speed of 0.3 after 5 seconds gives 1.5, which a face stores as 0.5.
            a.du = fraction(a.du);
            a.dv = fraction(a.dv);
        }
    }
    if (a.rotate || a.wave) {
        // One angle serves both effects, and the wave angle wins when a layer has both.
        const float angle = a.wave ? kWaveTurnRate * t : t * layer.rotation;
        a.cosA = std::cos(angle);
        a.sinA = std::sin(angle);
    }
    a.pivotU = layer.rotPointU;
    a.pivotV = layer.rotPointV;
    a.envMode = std::clamp(layer.envMode, 0, 3);
    a.envA = layer.envA;
    a.envB = layer.envB;
    a.smallestEnvZ = forFace ? 0.001f : 0.00001f;
    a.waveScale = a.environment ? 0.00125f : 0.01f;
    return a;
}

// The order matters: turning acts on the moved pair, environment mapping overwrites both, and the
// ripple is added last so that it survives on an environment layer.
void animateCoordinate(const LayerAnimation& a, const VertexPlace& place, float& u, float& v) {
    if (a.move) {
        u += a.du;
        v += a.dv;
    }
    if (a.rotate) {
        // Both differences are taken before u changes, since v needs the old one. A quarter turn
        // about (0.5, 0.5) takes (1, 0.5) to (0.5, 0).
        const float du = u - a.pivotU, dv = v - a.pivotV;
        u = a.pivotU + du * a.cosA + dv * a.sinA;
        v = a.pivotV - du * a.sinA + dv * a.cosA;
    }
    if (a.environment) reflectFromEye(a, place, u, v);
    if (a.wave) {
        const float x = place.position.x, y = place.position.y;
        // The two ripple terms depend only on position; time enters through the angle that mixes
        // them. At the origin both are 1, so at angle 0 and scale 0.01 u and v each gain 0.01.
        const float ripA = std::sin(2.51327408f * x) + std::cos(2.19911482f * y);
        const float ripB = std::cos(0.94247778f * (x + y)) + std::sin(1.25663704f * (x - y));
        v += (ripB * a.cosA - ripA * a.sinA) * a.waveScale;
        u += (ripA * a.cosA + ripB * a.sinA) * a.waveScale;
    }
}

void animateStridedTexCoords(RenderContext& context, const MeshNode& mesh, int index,
                             const MaterialRecord* material) {
    // An index outside either face list is ignored, not reported.
    if (!mesh.vertexTable || index < 0 || index >= static_cast<int>(mesh.prepared.size()) ||
        index >= static_cast<int>(mesh.faces.size()))
        return;
    const Face& face = mesh.faces[static_cast<size_t>(index)];
    const PreparedFace& p = mesh.prepared[static_cast<size_t>(index)];
    if (!p.hasVertexArray()) return;
    VertexPlace place;
    place.eye = *context.eyeInModel();
    place.full = &context.fullTop();
    forEachLayer(context, material, false, [&](const MaterialRecord& layer, bool) {
        const LayerAnimation a = layerAnimation(layer, context.time, true, false);
        if (!a.animates()) return;
        const int set = std::clamp(layer.coordSet, 0, platform::kGfxMaxTexCoordSets - 1);
        // A set the face has no array for is drawn from the first: nothing to write.
        if (set > p.extraSets) return;
        const bool own = (p.flags & kFaceOwnCoordinates) != 0;
        for (int k = 0; k < p.vertexCount; ++k) {
            const FaceVertex& fv = mesh.faceVertices[static_cast<size_t>(face.firstVertex + k)];
            const MeshVertex& mv = mesh.vertexTable[fv.index];
            float u, v;
            if (own && fv.uvOffset >= 0 && set < face.uvSets) {
                // Pairs of successive sets lie side by side: offset 10 with set 1 reads floats 12
                // and 13.
                u = mesh.faceUVs[static_cast<size_t>(fv.uvOffset + 2 * set)];
                v = mesh.faceUVs[static_cast<size_t>(fv.uvOffset + 2 * set + 1)];
            } else if (set > 0) {
                // Set 0 lives in the vertex itself, so extra begins with set 1 and a count equal
                // to the set is enough. The message names the first material of the chain, not the
                // layer.
                if (mv.extraCount < set || !mv.extra)
                    coordinateFault("Have not secondary texture coordinate for", *material);
                u = mv.extra[2 * (set - 1)];
                v = mv.extra[2 * (set - 1) + 1];
            } else {
                u = mv.u;
                v = mv.v;
            }
            place.position = mv.position;
            animateCoordinate(a, place, u, v);
            float* out;
            // Further sets are interleaved per vertex: with 2 extra sets, vertex 3 and set 2 start
            // at float 2 * 2 * 3 + 2 = 14. Set 0 lies inside whichever vertex form the face was
            // prepared in.
            if (set > 0)
                out = &p.extraCoordinates[2 * static_cast<size_t>(p.extraSets) * k + 2 * (set - 1)];
            else
                out = p.litForm ? &p.litVertices[k].u : &p.colouredVertices[k].u;
            out[0] = u;
            // Relies on v directly following u in both vertex forms.
            out[1] = v;
        }
    });
}

void animateMeshTexCoords(RenderContext& context, MeshCoordinateTables& mesh,
                          const MaterialRecord* material) {
    if (!mesh.vertices) return;
    VertexPlace place;
    place.eye = *context.eyeInModel();
    place.full = &context.fullTop();
    forEachLayer(context, material, true, [&](const MaterialRecord& layer, bool wave) {
        const LayerAnimation a = layerAnimation(layer, context.time, false, wave);
        if (!a.animates()) return;
        const int set = std::clamp(layer.coordSet, 0, platform::kGfxMaxTexCoordSets - 1);
        // Checked before the output pointer, so a set the mesh lacks is fatal, while a set it has
        // but gives no table for is skipped.
        if (mesh.ownSets <= set)
            coordinateFault("Texture coordinates are absent for moving texture", *material);
        float* first = set == 0 ? mesh.firstSet : mesh.sets[set];
        if (!first) return;
        // Strides are in bytes; a further set is a packed table of two floats, hence 8.
        const uint32_t stride = set == 0 ? mesh.firstStride : 8;
        for (int k = 0; k < mesh.vertexCount; ++k) {
            const MeshVertex& mv = mesh.vertices[k];
            float u = mv.u, v = mv.v;
            if (set > 0) {
                if (mv.extraCount < set || !mv.extra) {
                    const std::string text =
                        std::string("Texture coordinates are absent for moving texture(1)(") +
                        material->name + ")";
                    fatalError(text.c_str());
                }
                u = mv.extra[2 * (set - 1)];
                v = mv.extra[2 * (set - 1) + 1];
            }
            place.position = mv.position;
            animateCoordinate(a, place, u, v);
            // Stepping through a byte pointer lets the pairs sit inside larger vertices: stride 32
            // puts vertex 3 at byte 96.
            float* out =
                reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(first) + stride * static_cast<size_t>(k));
            out[0] = u;
            out[1] = v;
        }
    });
}
