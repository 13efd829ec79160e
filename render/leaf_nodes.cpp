// The leaf kinds: scene-file bodies and the collision answers of shapes,
// object references, portals and callback nodes.
#include "render/leaf_nodes.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "render/b3d_reader.h"
#include "render/group_nodes.h"
#include "render/node_query.h"

namespace {

// Both record kinds start with five four-byte fields. Dividing the bytes left by this size bounds
// a count from the file before memory is set aside for it.
constexpr size_t kMinFaceBytes = 20;
constexpr size_t kMinSpriteBytes = 20;
// References and portals hand queries to nodes that may lead back to
// them; a query nested deeper than this is taken as such a loop and finds
// nothing further.
constexpr int kMaxQueryNesting = 64;
// Shared by references and portals, so a loop through both kinds is also cut off.
int queryNesting = 0;

// The count rises even when ok is false, to match the destructor; callers must return at once in
// that case.
struct NestingGuard {
    bool ok;
    NestingGuard() : ok(++queryNesting <= kMaxQueryNesting) {}
    ~NestingGuard() { --queryNesting; }
};

int readTag(B3dInput& in, TagRecord& tag) {
    tag.code = in.i32();
    tag.value = in.i32();
    int32_t w = 0;
    if (!in.count(w, 4)) return 0;
    tag.wordCount = w;
    // Words from an earlier load are dropped first, so a tag with no words ends with a null
    // pointer.
    tag.words.reset();
    if (w > 0) {
        tag.words = std::make_unique<uint32_t[]>(static_cast<size_t>(w));
        for (int i = 0; i < w; ++i) tag.words[i] = in.in.u32();
    }
    // The single reads are not tested; a failure in any of them shows here.
    return in.ok() ? 1 : 0;
}

int readShape(B3dInput& in, CollisionShape& shape) {
    qvVector repeated;
    // A repeated point is reported as fatal with its coordinates, while other load failures just
    // return 0.
    switch (shape.load(in.in, &repeated)) {
        case ShapeLoad::Ok:
            return 1;
        case ShapeLoad::RepeatedPoint: {
            char text[128];
            // Printed in full, very large coordinates would not fit the buffer; snprintf cuts the
            // text short instead of overrunning it.
            std::snprintf(text, sizeof text, "Point is equivalent in sequence %f %f %f", repeated.x,
                          repeated.y, repeated.z);
            in.fatal(text);
            return 0;
        }
        default:
            return 0;
    }
}

}  // namespace

// ---- meshes

namespace {

// Vertices and texture coordinates go into arrays shared by the whole mesh, and the face keeps its
// first index and count. The face itself is added last, so a failed record may leave vertices
// behind but no face that uses them.
int readFaceRecord(B3dInput& in, MeshNode& mesh) {
    Face f;
    f.format = in.i32();
    f.value = in.f32();
    // The low 16 bits are taken as signed: 0xFFFF becomes -1.
    f.threshold = static_cast<int16_t>(in.i32() & 0xFFFF);
    if (!in.material(in.i32(), f.material)) return 0;
    f.vertexCount = static_cast<uint16_t>(in.i32() & 0xFFFF);
    // The counter belongs to the reader and is shared with the sprites, so faces and sprites are
    // numbered in one sequence in the order they are read.
    f.serial = in.serial++;
    const int g = f.format;
    // Bit 1 says there are texture coordinates, and bits 8 to 15 hold the number of sets beyond
    // the first: format 0x0102 gives 2 sets, 0x0002 gives 1 and 0x0100 none.
    f.uvSets = (g & 2) ? ((g >> 8) & 255) + 1 : 0;
    // Each vertex takes at least its four-byte index, which bounds the count before the loop.
    if (!in.ok() || f.vertexCount > in.in.remaining() / 4) return 0;
    f.firstVertex = static_cast<int>(mesh.faceVertices.size());
    for (int k = 0; k < f.vertexCount; ++k) {
        FaceVertex fv;
        fv.index = in.i32();
        // This must come before the index is used to look up the vertex's colour below.
        if (!in.ok() || fv.index < 0 || fv.index >= in.vertexCount) return 0;
        if (f.uvSets) {
            fv.uvOffset = static_cast<int>(mesh.faceUVs.size());
            for (int s = 0; s < 2 * f.uvSets; ++s) mesh.faceUVs.push_back(in.f32());
        }
        // The format also decides how much is read here, so a wrong branch would put all later
        // reads out of step. Format 48 reads a vector, 49 a single float, and 32 reads nothing and
        // takes the colour of the vertex, if there are any.
        if ((g & 16) && !(g & 1) && (g & 32)) {
            fv.colour = in.vector();
        } else if (!(g & 1)) {
            // A face with normals but none of its own takes its vertices'.
            if (in.colours) fv.colour = in.colours[fv.index];
        } else if ((g & 16) && (g & 1) && (g & 32)) {
            fv.colour.x = in.f32();
        }
        mesh.faceVertices.push_back(fv);
    }
    mesh.faces.push_back(f);
    return in.ok() ? 1 : 0;
}

}  // namespace

int MeshNode::loadBody(B3dInput& in) {
    // The mesh uses the reader's current vertex table, so the vertices must have been read before
    // it. The indices below are checked against the same count.
    vertexTable = in.vertices;
    vertexTableSize = in.vertexCount;
    in.sphere(*this);
    if (indexedForm) {
        meshMode = static_cast<int16_t>(in.i32() & 0xFFFF);
        if (!in.material(in.i32(), material)) return 0;
    }
    // The low 16 bits alone count, so a mesh has at most 65535 faces.
    int faceCount = in.i32() & 0xFFFF;
    if (!in.ok() || static_cast<size_t>(faceCount) > in.in.remaining() / kMinFaceBytes) return 0;
    // Here the faces are kept as bare triangles for the device. The 20 bytes skipped are the
    // fields readFaceRecord would read, including the vertex count, so each record must hold
    // exactly three indices and nothing else. The faces array stays empty, and updateBounds then
    // changes nothing.
    if (indexedForm && meshMode == 3 && in.deviceIndexedMeshes) {
        indexList.reserve(3 * static_cast<size_t>(faceCount));
        for (int i = 0; i < faceCount; ++i) {
            in.in.skip(20);
            for (int k = 0; k < 3; ++k) {
                int index = in.i32() & 0xFFFF;
                if (!in.ok() || index >= in.vertexCount) return 0;
                indexList.push_back(static_cast<uint16_t>(index));
            }
        }
        return in.ok() ? 1 : 0;
    }
    faces.reserve(static_cast<size_t>(faceCount));
    for (int i = 0; i < faceCount; ++i)
        if (!readFaceRecord(in, *this)) return 0;
    return 1;
}

// The first usable face replaces the old sphere and later ones are merged into it. If no face is
// usable, the sphere from the file stays.
void MeshNode::updateBounds() {
    bool first = true;
    for (const Face& f : faces) {
        if (f.vertexCount == 0 || !vertexTable) continue;
        MeshSphere s = faceSphere(*this, f);
        if (first) {
            centre = s.centre;
            radius = s.radius;
            first = false;
        } else {
            mergeSpheres(centre, radius, s.centre, s.radius);
        }
    }
}

// ---- shapes

int ShapeNode::loadBody(B3dInput& in) {
    // The order of the parts in the stream depends on the kind: a polygon set has no sphere, and
    // it and a polyline put the tag before the shape, while other kinds put it after. The && keeps
    // the reads in that order and stops at the first failure.
    switch (shape.kind) {
        case skPolygonSet:
            return readTag(in, tag) && readShape(in, shape);
        case skPolyline: {
            in.sphere(*this);
            int32_t points = 0;
            if (!in.count(points, 0)) return 0;
            // The count stands ahead of the tag in the stream, so it is stored before the shape
            // itself is loaded.
            shape.count = points;
            return readTag(in, tag) && readShape(in, shape);
        }
        default:
            in.sphere(*this);
            return readShape(in, shape) && readTag(in, tag);
    }
}

int ShapeNode::collide(int flags, NodeQuery& query) {
    if (hidden() || !(flags & kQueryOwnGeometry) || !(flags & kQuerySolid)) return 0;
    qvVector p0 = query.localStart();
    qvVector p1 = query.localEnd();
    // Counted before the sweep, so polygons that were tested and missed are included.
    if (shape.kind == skPolygonSet) query.testedCount += shape.count;
    // The sweep takes the path as p0 and p1 and, on a hit, leaves the point in p0 and the normal
    // in p1.
    int r = shape.sweepCollision(flags, p0, p1, query.radius);
    if (!r) return 0;
    // The query gets pointers into this node, so they hold only as long as the node does.
    query.hitShape = &shape;
    query.hitPoint = p0;
    query.hitTag = &tag;
    query.hitCode = r;
    query.hitNormal = p1;
    return kCollideHit;
}

// ---- sprites and points

int SpriteSetNode::loadBody(B3dInput& in) {
    in.sphere(*this);
    position = in.vector();
    int32_t count = 0;
    if (!in.count(count, kMinSpriteBytes)) return 0;
    spriteCount = count;
    sprites = std::make_unique<Sprite[]>(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Sprite& s = sprites[i];
        s.format = in.i32();
        in.in.skip(4);
        s.threshold = static_cast<int16_t>(in.i32() & 0xFFFF);
        if (!in.material(in.i32(), s.material)) return 0;
        s.cornerCount = static_cast<uint16_t>(in.i32() & 0xFFFF);
        s.serial = in.serial++;
        s.uvSets = (s.format & 2) ? ((s.format >> 8) & 255) + 1 : 0;
        // A corner has two floats of position and two for each texture set: with 2 sets that is 24
        // bytes, so 240 bytes left allow at most 10 corners.
        const size_t cornerBytes = 8 + 8 * static_cast<size_t>(s.uvSets);
        if (!in.ok() || s.cornerCount > in.in.remaining() / cornerBytes) return 0;
        s.corners = std::make_unique<float[]>(2 * static_cast<size_t>(s.cornerCount));
        if (s.uvSets) s.uvs = std::make_unique<float[]>(2 * static_cast<size_t>(s.uvSets) * s.cornerCount);
        for (int c = 0; c < s.cornerCount; ++c) {
            s.corners[2 * c] = in.f32();
            s.corners[2 * c + 1] = in.f32();
            // The sets of one corner lie together: with 2 sets, corner 3 starts at float 12.
            for (int k = 0; k < 2 * s.uvSets; ++k) s.uvs[2 * s.uvSets * c + k] = in.f32();
        }
    }
    return in.ok() ? 1 : 0;
}

int SpriteSetNode::boundingPoint(qvVector& out) {
    out = position;
    return 1;
}

void SpriteSetNode::setSprites(std::unique_ptr<Sprite[]> s, int count) {
    sprites = std::move(s);
    // A null array forces the count to zero whatever was passed, so the loops over the sprites
    // find nothing to index.
    spriteCount = sprites ? count : 0;
}

int SpriteNode::loadBody(B3dInput& in) {
    in.sphere(*this);
    int32_t w = in.i32();
    // One word holds two values: the lowest bit, inverted, is flag, and the rest is the material
    // index. A word of 7 gives flag 0 and index 3, and 6 gives flag 1 and index 3.
    flag = (w & 1) == 0 ? 1 : 0;
    if (!in.materialIndex(w >> 1, material)) return 0;
    position = in.vector();
    value = in.i32();
    return in.ok() ? 1 : 0;
}

int SpriteNode::boundingPoint(qvVector& out) {
    out = position;
    return 1;
}

int LodSpriteNode::loadBody(B3dInput& in) {
    in.sphere(*this);
    int32_t levels = 0;
    // Each level takes eight bytes, a threshold and an image number, read as pairs at the end of
    // the body.
    if (!in.count(levels, 8)) return 0;
    levelCount = levels;
    referenceCentre = in.vector();
    referenceRadius = in.f32();
    int32_t w = in.i32();
    flag = (w & 1) == 0 ? 1 : 0;
    if (!in.materialIndex(w >> 1, material)) return 0;
    position = in.vector();
    thresholds = std::make_unique<float[]>(static_cast<size_t>(levels));
    images = std::make_unique<int32_t[]>(static_cast<size_t>(levels));
    for (int i = 0; i < levels; ++i) {
        thresholds[i] = in.f32();
        images[i] = in.i32();
    }
    return in.ok() ? 1 : 0;
}

int LodSpriteNode::boundingPoint(qvVector& out) {
    out = position;
    return 1;
}

int PointSetNode::loadBody(B3dInput& in) {
    in.sphere(*this);
    // This word is not kept, but it must be read to reach the count.
    in.i32();
    int32_t n = 0;
    // A point is three floats and a colour word, 16 bytes.
    if (!in.count(n, 16)) return 0;
    pointCount = n;
    positions = std::make_unique<qvVector[]>(static_cast<size_t>(n));
    colours = std::make_unique<uint32_t[]>(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        positions[i] = in.vector();
        colours[i] = in.in.u32();
    }
    return in.ok() ? 1 : 0;
}

// ---- object references

qvObjectRef::~qvObjectRef() = default;

int qvObjectRef::loadBody(B3dInput& in) {
    char spaceName[kB3dNameSize + 1], objectName[kB3dNameSize + 1];
    in.sphere(*this);
    in.name(spaceName);
    in.name(objectName);
    // The links are given the addresses of the fields, and the outcome is not tested here; render
    // and collide check object for null themselves.
    in.link(spaceName, &space);
    in.link(objectName, &object);
    return in.ok() ? 1 : 0;
}

int qvObjectRef::boundingPoint(qvVector& out) {
    qvSpace* s = asSpace(space);
    // Without a space the general answer of qvNode applies; with one, centre is given in that
    // space and has to be carried to the world.
    if (!s) return qvNode::boundingPoint(out);
    qvMatrix world;
    int r = s->worldMatrix(world);
    out = world.transformPoint(centre);
    return r;
}

int qvObjectRef::collide(int flags, NodeQuery& query) {
    // A twin stays silent because the reference that owns it answers for the same object.
    if (hidden() || isTwin || !(flags & kQuerySolid) || !object) return 0;
    // A reference answers once per query. (Inside an object that two
    // references share, a further reference answers for the first of them.)
    QueryStep step(query);
    if (!step.firstVisit(*this)) return 0;
    NestingGuard guard;
    if (!guard.ok) return 0;
    const qvMatrix savedMatrix = query.matrix;
    const qvVector savedStart = query.start, savedEnd = query.end;
    if (qvSpace* s = asSpace(space)) enterQuerySpace(s, query);
    int r = object->collide(flags, query);
    if (!r) {
        query.matrix = savedMatrix;
        return 0;
    }
    // A body never hits itself; a query without a self owner skips nothing.
    if (query.selfOwner && query.selfOwner == owner) {
        query.matrix = savedMatrix;
        // The object may have changed the path when it found the hit, so a rejected hit has to put
        // back both ends as well as the matrix.
        query.start = savedStart;
        query.end = savedEnd;
        return 0;
    }
    // Set on the way out, so with nested references the outermost owner is the one reported. The
    // matrix is not restored after a hit; the caller gets it as the object left it.
    query.hitOwner = owner;
    return r;
}

int qvObjectRef::detach() {
    int r = qvNode::detach();
    // The reference owns its twin. If qvNode::detach fails the twin stays; otherwise it is
    // detached before it is deleted, and the pointer is cleared so that a second call cannot
    // delete it again.
    if (r && twin) {
        twin->detach();
        delete twin;
        twin = nullptr;
    }
    return r;
}

// ---- portals

void PortalNode::setCorners(const qvVector& A, const qvVector& B) {
    corners[0] = A;
    corners[2] = B;
    // With different heights the rectangle is an upright wall, and the order of the corners picks
    // the side it faces. A = (0, 0, 0) and B = (4, 0, 3) give the normal (0, 1, 0); swapping just
    // the two x values gives (0, -1, 0).
    if (std::fabs(A.z - B.z) >= 0.1f) {
        corners[1] = qvVector(B.x, B.y, A.z);
        corners[3] = qvVector(A.x, A.y, B.z);
        normal = normalize(qvVector((B.z - A.z) * (A.y - B.y), -(B.z - A.z) * (A.x - B.x), 0));
    } else {
        // At nearly equal heights the rectangle lies flat: (0, 0, 0) to (4, 5, 0) gives the normal
        // (0, 0, -1).
        corners[1] = qvVector(B.x, A.y, B.z);
        corners[3] = qvVector(A.x, B.y, B.z);
        normal = normalize(qvVector(-(B.y - A.y) * (A.z - B.z), 0, (B.y - A.y) * (A.x - B.x)));
    }
}

bool PortalNode::withinRectangle(const qvVector& p) const {
    const qvVector& A = corners[0];
    const qvVector& B = corners[2];
    // The point is expected to lie in the portal's plane. Then the ranges between two opposite
    // corners are enough, even for a wall at an angle to the x and y axes.
    return withinRange(p.x, A.x, B.x) && withinRange(p.y, A.y, B.y) && withinRange(p.z, A.z, B.z);
}

int PortalNode::loadBody(B3dInput& in) {
    char field[kB3dNameSize + 1];
    portalCentre = in.vector();
    portalRadius = in.f32();
    in.name(field);
    // A field of the form module:node names a target in another module. No link is made for it, so
    // collide reports the two names instead.
    if (char* colon = std::strchr(field, ':')) {
        *colon = 0;
        // Both parts come from one 32-byte field, so each fits its text.
        std::memcpy(externalModule, field, std::strlen(field) + 1);
        std::memcpy(externalNode, colon + 1, std::strlen(colon + 1) + 1);
        flags |= kNodeExternalPortal;
    } else {
        const char* own = getName();
        // The first six letters of the node's own name decide, so "mirror2" is a mirror as well.
        if (own && std::strncmp(own, "mirror", 6) == 0) mirror = 1;
        in.link(field, &target);
    }
    qvVector a = in.vector();
    qvVector b = in.vector();
    setCorners(a, b);
    return in.ok() ? 1 : 0;
}

int PortalNode::collide(int flags, NodeQuery& query) {
    if (mirror || hidden() || nearlyEqual(query.start, query.end)) return 0;
    QueryStep step(query);
    NestingGuard guard;
    if (!guard.ok) return 0;
    const qvVector p0 = query.localStart();
    const qvVector d = query.localEnd() - p0;
    const float q = dot(d, normal);
    // Moves along the plane or against the normal do not pass, which also keeps q from being zero
    // in the divisions below.
    if (q <= kTinyLength) return 0;
    const float planeA = dot(normal, corners[0]);
    // The fraction of the move at which its line meets the plane: from y = 2 to y = 8 with the
    // plane at y = 5, it is 3 / 6 = 0.5. The small margin at both ends accepts moves that start or
    // stop on the plane.
    const float t = (planeA - dot(normal, p0)) / q;
    if (t > -kTinyLength && t < 1 + kTinyLength && withinRectangle(p0 + d * t)) {
        if (!target) {
            std::snprintf(query.text, sizeof query.text, "%s::%s", externalModule, externalNode);
            return kCollideExternal;
        }
        // A target this query has been in already answered then; the
        // query still passes into it.
        int r = step.firstVisit(*target) ? target->collide(flags, query) : 0;
        // If the target's answer already has the portal bit, a portal further on has set the node,
        // and that one must stand.
        if (!(r & kCollidePortal)) query.reachedNode = target;
        return r | kCollidePortal;
    }
    if (target && (flags & kQuerySphere)) {
        const float R = query.radius;
        // The centre does not cross here, but the sphere's leading point may touch the opening.
        // With radius 1, a move from y = 2 to y = 4.5 and the plane at y = 5, t2 is (3 - 1) / 2.5
        // = 0.8. The target is then tested, but this portal adds no portal bit, as the centre
        // stays on this side.
        float t2 = (planeA - dot(normal, p0) - R) / q;
        if (t2 < 0) t2 = 0;
        if (t2 > 1) return 0;
        if (withinRectangle(p0 + d * t2 + normal * R) && step.firstVisit(*target))
            return target->collide(flags, query);
    }
    return 0;
}

// ---- sound emitters and callback nodes

int SoundNode::loadBody(B3dInput& in) {
    char sourceName[kB3dNameSize + 1];
    pitchBase = in.i32();
    mode = in.i32();
    word = in.i32();
    in.name(sourceName);
    in.link(sourceName, &source);
    // All the fields are in the record whatever the mode, so they are read even where
    // soundNodeVolumes does not use them.
    position = in.vector();
    direction = in.vector();
    innerCone = in.f32();
    outerCone = in.f32();
    fullDistance = in.f32();
    silentDistance = in.f32();
    level = in.f32();
    return in.ok() ? 1 : 0;
}

int CallbackNode::loadBody(B3dInput& in) {
    char first[kB3dNameSize + 1], draw[kB3dNameSize + 1];
    in.sphere(*this);
    in.name(first);
    in.name(draw);
    // The prefix decides what the first name is, so loading links either a callback or a proxy
    // node, not both.
    if (std::strncmp(first, "$$", 2) == 0)
        in.link(first, &collideCallback);
    else
        in.link(first, &proxy);
    in.link(draw, &drawCallback);
    return readTag(in, tag);
}

int CallbackNode::collide(int flags, NodeQuery& query) {
    if (hidden() || !(flags & kQuerySolid)) return 0;
    // The proxy stands in for the node's geometry, and takes precedence over a callback. It is
    // asked with the own-geometry flag added, which ShapeNode::collide requires; a query that
    // already has the flag gets nothing from it.
    if (proxy) return (flags & kQueryOwnGeometry) ? 0 : proxy->collide(flags | kQueryOwnGeometry, query);
    if (!collideCallback) return 0;
    return reinterpret_cast<CollideCallback>(collideCallback)(flags, query, this);
}
