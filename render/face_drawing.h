// Drawing the faces of a mesh: with a 3-D device their prepared vertex
// arrays go to the device as they are; without one each face is taken into
// view space, shaded, clipped against the view planes its object crosses
// and the user planes, projected and handed to the raster sink.
#pragma once

#include <cstdint>

class MeshNode;
class RenderContext;
struct MaterialRecord;

// Prepared face flags read while drawing (besides kFaceNormals).
constexpr int kFaceReversedCull = 0x4;
constexpr int kFaceStrip = 0x80;

// Draws face `index` of a mesh: a textured material takes the textured
// path unless the face's detail value lies within the context's detail,
// everything else the plain path. Nothing without the mesh's vertex table
// or a target surface; a device draws only prepared faces, software drawing
// reads the faces as they were read.
void drawFace(RenderContext& context, const MeshNode& mesh, int index);
void drawPlainFace(RenderContext& context, const MeshNode& mesh, int index);
// With a device the face's coordinates are animated and its arrays drawn
// strided; without one (or in hardware mode 2) the face is clipped and
// rasterised with its material's texture.
void drawTexturedFace(RenderContext& context, const MeshNode& mesh, int index);

// Draws an indexed mesh (mode 3) through the current pool's device data:
// a pool without colours is fatal ("object is not indexed"), one without
// device data too ("__hvobj==NULL").
void drawIndexedMesh(RenderContext& context, const MeshNode& mesh);

// The device's cull mode for the faces drawn now: clockwise faces culled,
// the other order inside a mirror, and either turned round for faces drawn
// `reversed` (face flag 4).
uint32_t deviceCullMode(bool reversed);

// Whether meshes are drawn at all (a key of the system view toggles it).
void setMeshesShown(bool shown);
bool meshesShown();
// Whether textured strips are shown in red (the face-mode display).
void setStripsMarked(bool marked);

// The alpha reference that fades geometry into the shadow range near..far
// by the depth d of its nearest point: 255·far·(d − near)/(d·(far − near)),
// held to 0..255; 0 when d or the range is not positive.
uint32_t shadowAlphaReference(double depth, double nearPlane, double farPlane);
