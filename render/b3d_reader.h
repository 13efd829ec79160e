// The ".b3d" scene file reader and its node factory. A scene file holds the
// names of a module's materials and a stream of node records; each record
// becomes a node of the kind its type code names and reads its own body;
// group bodies end with their children. Road markers below rooms become the
// rooms' road paths.
//
// Every count and index is checked against the file and the tables it
// indexes. Names are defined in the name table, and the name links of
// bodies registered, only once the top-level record that holds them has
// been read whole, so a node that fails or is discarded leaves no entry
// behind.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/math.h"
#include "platform/byte_reader.h"

class qvNode;
class qvGroup;
class qvModule;
struct MeshVertex;

// Markers of the node stream.
constexpr int kB3dStreamStart = 111;
constexpr int kB3dStreamEnd = 222;
constexpr int kB3dRecordStart = 333;
constexpr int kB3dListEnd = 444;
constexpr int kB3dRecordEnd = 555;
constexpr size_t kB3dNameSize = 32;

// Where a scene file's contents go: the module implements it.
class B3dTarget {
public:
    virtual ~B3dTarget() = default;
    // The module every node records as its own (may be null).
    virtual qvModule* module() { return nullptr; }
    // The owner of the names the file defines.
    virtual const void* nameOwner() { return module(); }
    virtual void setMaterialNames(std::vector<std::string> names) = 0;
    // Takes ownership of a top-level node.
    virtual void addTopLevelNode(qvNode* node) = 0;
    // A camera record: its own name, the name of its space and its second
    // name (a tree, or two texts joined by a colon).
    virtual void addCamera(const char* name, const char* spaceName, const char* treeName);
    // Called every fifth top-level record read in this process.
    virtual void progress() {}
};

// The top-level nodes of a module: spaces in one list, everything else in
// the other; each list holds its first node, then the others newest first.
class SceneForest {
public:
    SceneForest() = default;
    ~SceneForest();
    SceneForest(const SceneForest&) = delete;
    SceneForest& operator=(const SceneForest&) = delete;

    void addTopLevelNode(qvNode* node, qvModule* module);
    qvNode* nodes() const { return nodes_; }
    qvNode* spaces() const { return spaces_; }
    // Each top-level node's traverse: the node list, then the space list.
    void traverse(int (*visitor)(qvNode*, void*), void* data);
    // The last node of that name in traversal order.
    qvNode* findNode(const char* name);
    // Deletes every node.
    void clear();

private:
    qvNode* nodes_ = nullptr;
    qvNode* spaces_ = nullptr;
};

// A ready target: a forest, the material names and the cameras' names.
// Names are owned by the module when one is given, else by the scene.
class B3dScene : public B3dTarget {
public:
    struct Camera {
        std::string name, spaceName, treeName;
    };
    explicit B3dScene(qvModule* module = nullptr) : module_(module) {}
    ~B3dScene() override;

    qvModule* module() override { return module_; }
    const void* nameOwner() override { return module_ ? static_cast<const void*>(module_) : this; }
    void setMaterialNames(std::vector<std::string> names) override { materials = std::move(names); }
    void addTopLevelNode(qvNode* node) override { forest.addTopLevelNode(node, module_); }
    void addCamera(const char* name, const char* spaceName, const char* treeName) override;

    SceneForest forest;
    std::vector<std::string> materials;
    std::vector<Camera> cameras;

private:
    qvModule* module_;
};

// The reader's state while one file is read; node bodies read through it.
class B3dInput {
public:
    B3dInput(platform::ByteReader& in, B3dTarget& target, int materialCount);

    platform::ByteReader& in;
    B3dTarget& target;
    qvModule* module;
    int materialCount;
    // The vertex and colour tables of the nearest enclosing pool.
    const MeshVertex* vertices = nullptr;
    int vertexCount = 0;
    const qvVector* colours = nullptr;
    // Indexed meshes keep indexes instead of faces (only with a 3-D device).
    bool deviceIndexedMeshes = false;
    // Running number of faces and sprites.
    uint16_t serial = 0;

    bool ok() const { return in.ok(); }
    int32_t i32() { return in.i32(); }
    float f32() { return in.f32(); }
    qvVector vector();
    void sphere(qvNode& node);
    qvMatrix matrix();
    // A 32-byte name, always terminated (a full field keeps all 32 bytes).
    void name(char (&out)[kB3dNameSize + 1]);
    // A count of records of at least `minBytes` bytes each that the rest of
    // the file can hold; false (and the reader failed) otherwise.
    bool count(int32_t& n, size_t minBytes);
    // A material index: negative means none (−1); beyond the table fails.
    bool material(int32_t raw, int16_t& out);
    bool materialIndex(int32_t raw, int& out);

    // Name links of bodies, registered when the record is kept.
    template <class T>
    void link(const char* name, T** field) {
        addPending(name, field, &commitLink<T>);
    }
    void define(const char* name, qvNode* node) { addPending(name, node, nullptr); }

    // Reads a node record (name, code, body); null for codes 0 and 1 (with
    // `kind` set) and for a bad record.
    qvNode* createNode(int& kind, char (*nameOut)[kB3dNameSize + 1]);
    // The children of a group: L lists holding N children in all.
    int readChildren(qvGroup& group, int32_t n, int32_t lists);
    // The child count and children ending a group body.
    int readChildSection(qvGroup& group, int lists);

    // Pending names: a mark, dropping back to it, committing all.
    size_t pendingMark() const { return pending_.size(); }
    void dropPending(size_t mark) { pending_.resize(mark); }
    void commitPending();

    // Reports a fatal error about the file; false when the handler returns.
    bool fatal(const char* text);

private:
    using Commit = void (*)(const char* name, void* field);
    struct Pending {
        std::string name;
        void* value;
        Commit commit;  // null: a definition of `value`
    };
    template <class T>
    static void commitLink(const char* name, void* field);
    void addPending(const char* name, void* value, Commit commit);

    std::vector<Pending> pending_;
    int depth_ = 0;
};

// Reads a scene file whole into `target`: 1 on success, 0 when the file
// does not follow the layout (nodes already read stay with the target).
int readB3d(const uint8_t* data, size_t size, B3dTarget& target, bool deviceIndexedMeshes = false);
// The same for an open file, read from its start; the caller closes it. A
// file larger than a scene can be (kMaxB3dFileBytes) is not read: 0, and
// said in the log under `path`.
constexpr uint64_t kMaxB3dFileBytes = uint64_t(512) << 20;
int readB3d(std::FILE* file, B3dTarget& target, bool deviceIndexedMeshes = false,
            const char* path = "scene file");

// What a fatal report of the reader does ("Road(%s) must be placed in
// room", "Point is equivalent in sequence %f %f %f"). The default ends the
// program through fatalError; a handler that returns makes the file fail.
using B3dFatalHandler = void (*)(const char* text);
void setB3dFatalHandler(B3dFatalHandler handler);
