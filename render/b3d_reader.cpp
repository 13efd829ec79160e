// The ".b3d" reader: header, material names, the node stream, the node
// factory and the child sections of groups.
#include "render/b3d_reader.h"

#include <cstring>
#include <memory>

#include "engine/name_table.h"
#include "engine/warning_log.h"
#include "platform/fs.h"
#include "render/frame_path.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"

namespace {

// Nesting deeper than this is not a scene anyone built; it would only
// exhaust the stack of the recursive reader, traversals and destructors.
constexpr int kMaxDepth = 256;
// The smallest child record: record marker, name, type code, end marker.
constexpr size_t kMinChildBytes = 4 + kB3dNameSize + 4 + 4;
// Two skipped fields and two offsets, with four more skipped bytes after each offset: 8 + 4 + 4 +
// 4 + 4. A shorter file is refused before anything is read.
constexpr size_t kHeaderBytes = 24;
// What follows the name and type code of a top-level record of code 0. The record's end marker is
// not part of it and is still read afterwards.
constexpr size_t kSkippedRecordBytes = 44;
// Used when a road marker's tag carries no words.
constexpr float kDefaultRoadWidth = 10.0f;

// Runs on across files, as the loading screen expects.
unsigned recordCounter = 0;

void defaultFatal(const char* text) {
    fatalError(text);
}
// Never null: the setter turns null into the default, so B3dInput::fatal calls it without a test.
B3dFatalHandler fatalHandler = &defaultFatal;

bool startsWith(const char* s, const char* prefix) {
    return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// Road widths are whole units; a width no float-to-int conversion can hold
// is clamped.
int roadWidth(float w) {
    // The negated test also catches NaN, for which every comparison is false. NaN gives 0, and
    // minus infinity gives the lower limit.
    if (!(w > -1e9f)) return w != w ? 0 : -1000000000;
    if (w > 1e9f) return 1000000000;
    // Truncates towards zero: 7.9 becomes 7 and -7.9 becomes -7.
    return static_cast<int>(w);
}

}  // namespace

void setB3dFatalHandler(B3dFatalHandler handler) {
    fatalHandler = handler ? handler : &defaultFatal;
}

void B3dTarget::addCamera(const char*, const char*, const char*) {}

// ---- the forest of top-level nodes

SceneForest::~SceneForest() {
    clear();
}

namespace {

// The head stays until last because the others are reached through it: each pass takes out the
// node after it. Unlinking before the delete moves the head's next link on. Resetting the head to
// null lets clear() run again, as it does when a B3dScene is destroyed.
void deleteList(qvNode*& head) {
    if (!head) return;
    while (qvNode* n = head->nextSibling()) {
        n->unlink();
        delete n;
    }
    delete head;
    head = nullptr;
}

}  // namespace

void SceneForest::clear() {
    deleteList(spaces_);
    deleteList(nodes_);
}

void SceneForest::addTopLevelNode(qvNode* node, qvModule* module) {
    qvNode*& head = node->getType() == ntSpace ? spaces_ : nodes_;
    node->module = module;
    node->parent = nullptr;
    if (!head) {
        node->setPrevious(nullptr);
        node->setNext(nullptr);
        head = node;
    } else {
        // Later nodes go in directly behind the head, which never changes: adding A, B and C gives
        // A, C, B.
        node->setNext(nullptr);
        node->linkAfter(head);
    }
}

void SceneForest::traverse(int (*visitor)(qvNode*, void*), void* data) {
    for (qvNode* head : {nodes_, spaces_}) {
        for (qvNode* n = head; n;) {
            // Taken before the visit, so the visitor may unlink or delete the node it is given. It
            // must leave this successor alive.
            qvNode* successor = n->nextSibling();
            n->traverse(visitor, data);
            n = successor;
        }
    }
}

// The search does not stop at a match, since a later one replaces it. A match among the spaces
// therefore wins over one in the node list.
qvNode* SceneForest::findNode(const char* name) {
    qvNode* found = nullptr;
    if (!name) return nullptr;
    for (qvNode* head : {nodes_, spaces_})
        for (qvNode* n = head; n; n = n->nextSibling())
            if (qvNode* m = findNodeIn(n, name)) found = m;
    return found;
}

B3dScene::~B3dScene() {
    // Cleared here because the member's own destructor would run only after this body, when the
    // names have already been removed.
    forest.clear();
    NameTable::removeOwner(nameOwner());
}

void B3dScene::addCamera(const char* name, const char* spaceName, const char* treeName) {
    cameras.push_back({name, spaceName, treeName});
}

// ---- reader state

B3dInput::B3dInput(platform::ByteReader& reader, B3dTarget& t, int materials)
    : in(reader), target(t), module(t.module()), materialCount(materials) {}

qvVector B3dInput::vector() {
    // Separate statements fix the order of the reads; as arguments of one call they could be
    // evaluated in any order.
    qvVector v;
    v.x = in.f32();
    v.y = in.f32();
    v.z = in.f32();
    return v;
}

void B3dInput::sphere(qvNode& node) {
    node.centre = vector();
    node.radius = in.f32();
}

qvMatrix B3dInput::matrix() {
    qvMatrix m;
    for (qvVector& r : m.row) r = vector();
    return m;
}

void B3dInput::name(char (&out)[kB3dNameSize + 1]) {
    in.bytes(out, kB3dNameSize);
    out[kB3dNameSize] = 0;
}

bool B3dInput::count(int32_t& n, size_t minBytes) {
    n = in.i32();
    if (!in.ok()) return false;
    // Dividing the remaining bytes avoids the overflow that multiplying the count could cause.
    // With 100 bytes left and records of 44, a count of 2 passes and 3 fails. A `minBytes` of 0
    // leaves only the sign check.
    if (n < 0 || (minBytes > 0 && static_cast<size_t>(n) > in.remaining() / minBytes)) {
        in.fail();
        return false;
    }
    return true;
}

bool B3dInput::material(int32_t raw, int16_t& out) {
    // Only the low 16 bits count, read as a signed number: 0x00010002 gives index 2, while 0xFFFF
    // and 0x8000 both mean none.
    int16_t kept = static_cast<int16_t>(raw & 0xFFFF);
    if (kept < 0) {
        out = -1;
        return true;
    }
    if (kept >= materialCount) {
        in.fail();
        return false;
    }
    out = kept;
    return true;
}

// Unlike material(), this judges the whole 32-bit value, so 0x00010002 is index 65538 and not 2.
bool B3dInput::materialIndex(int32_t raw, int& out) {
    if (raw < 0) {
        out = -1;
        return true;
    }
    if (raw >= materialCount) {
        in.fail();
        return false;
    }
    out = raw;
    return true;
}

// Turns the untyped pointer kept in the pending list back into the field's real type. That holds
// because link() stores the field together with the commitLink of the same T.
template <class T>
void B3dInput::commitLink(const char* name, void* field) {
    NameTable::addLink(name, static_cast<T**>(field));
}

// The template's body is in this file, so each type that bodies elsewhere link needs an
// instantiation here.
template void B3dInput::commitLink<qvNode>(const char*, void*);
template void B3dInput::commitLink<void>(const char*, void*);

// The name is copied but the value is a bare pointer. The node or field must stay where it is
// until commitPending(), or its entry must be dropped before it is deleted.
void B3dInput::addPending(const char* name, void* value, Commit commit) {
    if (!name || !*name) return;
    pending_.push_back({name, value, commit});
}

void B3dInput::commitPending() {
    // The name table has one current owner, so it is switched for this batch and then put back.
    // Entries go in as recorded, a node's own name before those of its children.
    const void* previous = NameTable::owner();
    NameTable::setOwner(target.nameOwner());
    for (const Pending& p : pending_) {
        if (p.commit)
            p.commit(p.name.c_str(), p.value);
        else
            NameTable::define(p.name.c_str(), p.value);
    }
    NameTable::setOwner(previous);
    pending_.clear();
}

// If the handler returns, the failed reader makes the later ok() checks false, and the nested
// reads unwind to a result of 0.
bool B3dInput::fatal(const char* text) {
    fatalHandler(text);
    in.fail();
    return false;
}

// ---- the node factory

namespace {

// The node of a type code, or null for codes that make none.
std::unique_ptr<qvNode> makeNode(int code, const char* name) {
    switch (code) {
        case 2:
            return std::make_unique<SplitPlaneNode>(name);
        case 3:
            return std::make_unique<DepthSortNode>(name);
        case 4:
            return std::make_unique<SpaceGroupNode>(name);
        case 5:
            // For code 5 the name picks the class: "env1" makes an EnvNode, "lamp1" a LampNode,
            // anything else a plain group. Codes 39 and 33 make the first two whatever the name.
            if (startsWith(name, "env")) return std::make_unique<EnvNode>(name);
            if (startsWith(name, "lamp")) return std::make_unique<LampNode>(name);
            return std::make_unique<qvGroupNode>(name);
        case 6:
        case 36: {
            auto pool = std::make_unique<SpaceVertexPoolNode>(name);
            // Both codes share one class, and this flag is what tells their records apart. It must
            // be set before the body is read.
            pool->hasFormatWord = code == 36;
            return pool;
        }
        case 7:
        case 37: {
            auto pool = std::make_unique<VertexPoolNode>(name);
            pool->hasFormatWord = code == 37;
            return pool;
        }
        case 8:
            return std::make_unique<MeshNode>(name);
        case 35: {
            auto mesh = std::make_unique<MeshNode>(name);
            mesh->indexedForm = true;
            return mesh;
        }
        case 9:
        case 22:
            return std::make_unique<VolumeSwitchNode>(name, skHalfSpace);
        case 10:
            return std::make_unique<VolumeSwitchNode>(name, skSphere);
        case 11:
            return std::make_unique<VolumeSwitchNode>(name, skCylinder);
        case 13:
            return std::make_unique<ShapeNode>(name, skEverything);
        case 14:
            return std::make_unique<ShapeNode>(name, skSphere);
        case 15:
            return std::make_unique<ShapeNode>(name, skSphereInside);
        case 16:
            return std::make_unique<ShapeNode>(name, skCylinder);
        case 17:
            return std::make_unique<ShapeNode>(name, skCylinderInside);
        case 12:
            return std::make_unique<ShapeNode>(name, skHalfSpace);
        case 23:
            return std::make_unique<ShapeNode>(name, skPolygonSet);
        case 20:
            return std::make_unique<ShapeNode>(name, skPolyline);
        case 18:
            return std::make_unique<qvObjectRef>(name);
        case 19:
        case 41:
            return std::make_unique<RoomNode>(name);
        case 21:
            return std::make_unique<qvCaseNode>(name);
        case 24:
            return std::make_unique<qvSpace>(name);
        case 25:
            return std::make_unique<SoundNode>(name);
        case 26:
            return std::make_unique<BoxGroupNode>(name);
        case 27:
            return std::make_unique<SpriteNode>(name);
        case 28:
            return std::make_unique<SpriteSetNode>(name);
        case 29:
            return std::make_unique<LodNode>(name);
        case 30:
            return std::make_unique<PortalNode>(name);
        case 31:
            return std::make_unique<LodSpriteNode>(name);
        case 33:
            return std::make_unique<LampNode>(name);
        case 34:
            return std::make_unique<PointSetNode>(name);
        case 39:
            return std::make_unique<EnvNode>(name);
        case 40:
            return std::make_unique<CallbackNode>(name);
        default:
            // createNode() then returns null with `kind` still -1, which its callers treat as a
            // bad record.
            return nullptr;
    }
}

}  // namespace

qvNode* B3dInput::createNode(int& kind, char (*nameOut)[kB3dNameSize + 1]) {
    // Stays -1 both for a node and for a failure, so a caller tests the returned node first and
    // `kind` only when that is null. For 0 and 1 the rest of the record is still unread, and the
    // caller must consume it.
    kind = -1;
    char nodeName[kB3dNameSize + 1];
    name(nodeName);
    int code = in.i32();
    if (!in.ok()) return nullptr;
    if (code == 0 || code == 1) {
        kind = code;
        if (nameOut) std::memcpy(*nameOut, nodeName, sizeof nodeName);
        return nullptr;
    }
    std::unique_ptr<qvNode> node = makeNode(code, nodeName);
    if (!node) return nullptr;
    // Bodies with children come back here through readChildren(), so the depth counts the
    // enclosing records. A top-level node is read at depth 0, and one inside 256 others fails.
    if (depth_ >= kMaxDepth) {
        in.fail();
        return nullptr;
    }
    node->module = module;
    // Taken before the node's own name is recorded, so dropping back to it removes that name
    // together with everything its body and children added.
    size_t mark = pendingMark();
    // "$$" names belong to generator callbacks; a node under such a name
    // would be called as one.
    if (std::strncmp(nodeName, "$$", 2) != 0) define(nodeName, node.get());
    ++depth_;
    int ok = 0;
    // Code 5 needs the type test as well, because it can make three classes. Env and lamp nodes
    // made by codes 39 and 33 go through loadBody() instead.
    if (code == 5 && node->getType() == ntEnv)
        ok = static_cast<EnvNode*>(node.get())->readTextBody(*this);
    else if (code == 5 && node->getType() == ntLamp)
        ok = static_cast<LampNode*>(node.get())->readNamedBody(*this);
    else if (code == 41)
        ok = static_cast<RoomNode*>(node.get())->readLitBody(*this);
    else
        ok = node->loadBody(*this);
    --depth_;
    if (!ok || !in.ok()) {
        // These entries point into the node and its children, which are deleted on return.
        dropPending(mark);
        return nullptr;
    }
    return node.release();
}

int B3dInput::readChildSection(qvGroup& group, int lists) {
    int32_t n = 0;
    if (!count(n, kMinChildBytes)) return 0;
    return readChildren(group, n, lists);
}

// `n` counts the children of all lists together. Each list but the last must end with a list end
// marker; the last may simply end when the count runs out. With two lists and n = 3, the stream
// "record, list end, record, record" puts one child in the first list and two in the second.
int B3dInput::readChildren(qvGroup& group, int32_t n, int32_t lists) {
    // Every list but the last normally costs a four-byte marker, hence the + 1: with 8 bytes left,
    // up to 3 lists are accepted.
    if (lists < 0 || n < 0 || static_cast<size_t>(n) > in.remaining() / kMinChildBytes ||
        static_cast<size_t>(lists) > in.remaining() / 4 + 1) {
        in.fail();
        return 0;
    }
    if (lists != group.listCount()) group.setListCount(lists);
    const bool split = group.getType() == ntSplitPlane;
    for (int i = 0; i < lists; ++i) {
        // List 1 of a split plane takes nothing from the stream, not even a list end marker.
        if (split && i == 1) continue;
        const bool last = i == lists - 1;
        qvNode* previous = nullptr;
        for (;;) {
            if (n == 0 && last) break;
            int marker = in.i32();
            if (!in.ok()) return 0;
            if (marker == kB3dListEnd) break;
            // A record that starts after the count is used up is an error too.
            if (marker != kB3dRecordStart || n == 0) return 0;
            size_t mark = pendingMark();
            int kind;
            std::unique_ptr<qvNode> child(createNode(kind, nullptr));
            if (!child) return 0;
            --n;
            // Checked before the child is linked, so a child with a bad ending is still owned here
            // and is deleted on return.
            if (in.i32() != kB3dRecordEnd || !in.ok()) return 0;
            if (child->getType() == ntShape) {
                ShapeNode* marker = static_cast<ShapeNode*>(child.get());
                const char* childName = marker->getName();
                // A polyline whose name starts with "way" is turned into a road path and not kept
                // as a child.
                if (marker->shape.kind == skPolyline && childName && startsWith(childName, "way")) {
                    qvNode* root = group.root();
                    if (root->getType() != ntRoom) {
                        char text[96];
                        std::snprintf(text, sizeof text, "Road(%s) must be placed in room", childName);
                        fatal(text);
                        return 0;
                    }
                    const TagRecord& tag = marker->tag;
                    float width = kDefaultRoadWidth;
                    // The word holds the bits of a float, so they are copied and not converted:
                    // 0x40A00000 is 5.0.
                    if (tag.wordCount > 0) std::memcpy(&width, &tag.words[0], sizeof width);
                    const CollisionShape& s = marker->shape;
                    std::unique_ptr<float[]> points =
                        std::make_unique<float[]>(3 * static_cast<size_t>(s.count));
                    for (int k = 0; k < s.count; ++k) {
                        points[3 * k] = s.points[k].x;
                        points[3 * k + 1] = s.points[k].y;
                        points[3 * k + 2] = s.points[k].z;
                    }
                    static_cast<RoomNode*>(root)->addRoadPath(
                        new FramePath(s.count, points.get(), tag.code, tag.value, roadWidth(width)));
                    // The marker is deleted at the end of this pass, so its pending names must go
                    // first. It has already been counted in `n`, but `previous` stays at the last
                    // child kept.
                    dropPending(mark);
                    continue;
                }
            }
            // A space vertex pool with nothing in its first list is dropped in the same way, and
            // it too has used up one of the count.
            if (child->getType() == ntSpaceVertexPool && !child->childList(0)) {
                dropPending(mark);
                continue;
            }
            if (!previous)
                group.pushChild(i, child.get());
            else
                group.addChild(i, child.get(), previous);
            // Ownership is given up only once the group holds the child.
            previous = child.release();
        }
    }
    // A last list closed by its marker before all promised children were read fails here.
    return n == 0 ? 1 : 0;
}

// ---- the file

namespace {

// Both offsets count four-byte units from the start of the file, so 6 means byte 24. The material
// names come first because their number is the limit for the indexes in node bodies.
int readStream(platform::ByteReader& in, B3dTarget& target, bool deviceIndexed) {
    if (in.size() < kHeaderBytes) return 0;
    in.skip(8);
    int32_t materialOffset = in.i32();
    in.skip(4);
    int32_t nodeOffset = in.i32();
    in.skip(4);

    int materialCount = 0;
    if (materialOffset != 0) {
        if (materialOffset < 0 || !in.seek(static_cast<size_t>(materialOffset) * 4)) return 0;
        int32_t m = in.i32();
        // Each name takes 32 bytes, so 100 remaining bytes allow at most 3. This bounds the
        // reservation below.
        if (!in.ok() || m < 0 || static_cast<size_t>(m) > in.remaining() / kB3dNameSize) return 0;
        std::vector<std::string> names;
        names.reserve(static_cast<size_t>(m));
        for (int i = 0; i < m; ++i) names.push_back(in.fixedString(kB3dNameSize));
        materialCount = m;
        target.setMaterialNames(std::move(names));
    }
    // A file without a node stream is valid, and so is one without materials.
    if (nodeOffset == 0) return 1;
    if (nodeOffset < 0 || !in.seek(static_cast<size_t>(nodeOffset) * 4)) return 0;
    if (in.i32() != kB3dStreamStart) return 0;

    B3dInput input(in, target, materialCount);
    input.deviceIndexedMeshes = deviceIndexed;
    for (;;) {
        // List end markers between top-level records are passed over.
        int marker = in.i32();
        while (marker == kB3dListEnd && in.ok()) marker = in.i32();
        if (!in.ok()) return 0;
        if (marker == kB3dStreamEnd) return 1;
        if (marker != kB3dRecordStart) return 0;
        int kind;
        char name[kB3dNameSize + 1];
        qvNode* node = input.createNode(kind, &name);
        // Records that failed count as well. As the counter is not reset, a file that starts after
        // 3 records reports on its second.
        if (++recordCounter % 5 == 0) target.progress();
        if (node) {
            // The names are committed before the target takes the node. The end marker is checked
            // only afterwards, so a node lacking it stays with the target although the read
            // returns 0.
            input.commitPending();
            target.addTopLevelNode(node);
        } else if (kind == 0) {
            if (!in.skip(kSkippedRecordBytes)) return 0;
        } else if (kind == 1) {
            // A camera record's body is two more names; its own name came back from createNode().
            char spaceName[kB3dNameSize + 1], treeName[kB3dNameSize + 1];
            input.name(spaceName);
            input.name(treeName);
            if (!in.ok()) return 0;
            target.addCamera(name, spaceName, treeName);
        } else {
            return 0;
        }
        if (in.i32() != kB3dRecordEnd || !in.ok()) return 0;
    }
}

}  // namespace

int readB3d(const uint8_t* data, size_t size, B3dTarget& target, bool deviceIndexedMeshes) {
    platform::ByteReader in(data, size);
    return readStream(in, target, deviceIndexedMeshes);
}

int readB3d(std::FILE* file, B3dTarget& target, bool deviceIndexedMeshes, const char* path) {
    // The size is looked at before anything is taken into memory: a file
    // padded far past any scene would take all of it.
    if (!file || std::fseek(file, 0, SEEK_SET) != 0) return 0;
    const int64_t size = platform::bytesLeftWithin(file, kMaxB3dFileBytes, path);
    // A negative size means the file is not to be read.
    if (size < 0) return 0;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // An empty file skips the read and is then refused for lacking a header. A short read is
    // refused here.
    if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) return 0;
    return readB3d(bytes.data(), bytes.size(), target, deviceIndexedMeshes);
}
