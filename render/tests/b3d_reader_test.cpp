// Scene files written by the testkit read back into the expected trees;
// bad files fail without leaving nodes or names behind.
#include "render/b3d_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/name_table.h"
#include "engine/warning_log.h"
#include "platform/fs.h"
#include "render/frame_path.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "testkit/b3d_writer.h"
#include "testkit/golden_picture.h"
#include "testkit/temp_dir.h"

namespace {

using namespace testkit;

// Returns the reader's own result, 1 for a whole file and 0 for a refused one. The byte buffer
// ends with this call, so whatever the tests examine afterwards must live in the scene itself.
int read(const B3dWriter& w, B3dScene& scene) {
    std::vector<uint8_t> bytes = w.bytes();
    return readB3d(bytes.data(), bytes.size(), scene);
}

// Checks a node's kind before giving it back as T. Both checks are EXPECT, so a failure is
// recorded and the test goes on; a null node comes back as null, and callers about to dereference
// the result assert on it where needed.
template <class T>
T* as(qvNode* n, int type) {
    EXPECT_NE(n, nullptr);
    if (!n) return nullptr;
    // A node may have no name, and streaming a null character pointer is not allowed, hence the
    // empty string.
    EXPECT_EQ(n->getType(), type) << (n->getName() ? n->getName() : "");
    return static_cast<T*>(n);
}

// Copies one child list into a vector in sibling order, so tests can check the number of children
// first and then index them. A group with several lists needs one call per list.
std::vector<qvNode*> children(qvNode* group, int list = 0) {
    std::vector<qvNode*> out;
    for (qvNode* n = group->childList(list); n; n = n->nextSibling()) out.push_back(n);
    return out;
}

// The offset sits in row 3; the other rows keep what Matrix43 starts with.
Matrix43 translation(float x, float y, float z) {
    Matrix43 m;
    m.row[3] = {x, y, z};
    return m;
}

// A room holding a group whose proxy is a polygon shape, a vertex pool with
// a mesh, a road marker; a space chain; a space group placed by it.
B3dWriter sampleScene() {
    B3dWriter w;
    // The order here sets the numbers faces use: road is 0 and grass is 1, so the quad below is
    // made of grass.
    w.material("road");
    w.material("grass");
    B3dNode room = b3d::room("room1");
    // The proxy is given by name before the shape called coll has been written. The reader thus
    // meets the link before its target and can only settle it once the whole file is in.
    B3dNode grp = b3d::group("grp", {{0, 0, 0}, 5}, "coll");
    B3dNode pool = b3d::vertexPool("pool", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    pool.add(b3d::mesh("quad", {{{0, 1, 2, 3}, 1}}));
    // Adding moves a node into its parent, so a node needs all its children before it is added
    // itself.
    grp.add(std::move(pool));
    grp.add(b3d::polygonShape("coll", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}}, {7, 8, {}}));
    room.add(std::move(grp));
    room.add(b3d::roadMarker("way1", {{0, 0, 0}, {10, 0, 0}, {20, 5, 0}}, 3, 4));
    w.add(std::move(room));
    // The outer space is written with mode 1 and the inner one with 0. The first must read back as
    // relative, while the second shows how a space with a parent is handled.
    B3dNode sp1 = b3d::space("sp1", translation(1, 2, 3), 1);
    sp1.add(b3d::space("sp2", translation(0, 0, 1), 0));
    w.add(std::move(sp1));
    // This group refers to sp1 by name alone. Spaces are kept in a list of their own in the
    // forest, apart from the nodes, so the link crosses from one list to the other.
    w.add(b3d::spaceGroup("sg", "sp1"));
    return w;
}

TEST(B3dReader, ReadsTheTreeWithKindsNamesMatricesAndRoads) {
    B3dScene scene;
    ASSERT_EQ(read(sampleScene(), scene), 1);
    ASSERT_EQ(scene.materials, (std::vector<std::string>{"road", "grass"}));

    // The node list holds the first node read, then the others newest first.
    RoomNode* room = as<RoomNode>(scene.forest.nodes(), ntRoom);
    // The pointer is asserted before use because the helper only records a mismatch and would let
    // the test run on into a null pointer.
    ASSERT_NE(room, nullptr);
    as<SpaceGroupNode>(room->nextSibling(), ntSpaceGroup);
    qvSpace* sp1 = as<qvSpace>(scene.forest.spaces(), ntSpace);
    ASSERT_NE(sp1, nullptr);
    EXPECT_EQ(sp1->mode, qvSpace::kRelative);
    EXPECT_FLOAT_EQ(sp1->local.row[3].y, 2);

    // The road marker became a road path of the room, not a node.
    std::vector<qvNode*> roomChildren = children(room);
    // Two children were written to the room, but only the group remains in its child list.
    ASSERT_EQ(roomChildren.size(), 1u);
    EXPECT_STREQ(roomChildren[0]->getName(), "grp");
    ASSERT_EQ(room->roadPathCount(), 1);
    FramePath* road = room->roadPaths();
    EXPECT_EQ(road->count, 3);
    EXPECT_EQ(road->typeMask, 3);
    EXPECT_EQ(road->value, 4);
    // The marker carries no width of its own, so the path gets 10. Its first stretch runs from x =
    // 0 to x = 10, which gives the length of 10 checked below.
    EXPECT_EQ(road->width, 10);
    EXPECT_FLOAT_EQ(road->point(2).x, 20);
    EXPECT_DOUBLE_EQ(road->lengths[0], 10);
    // The marker's name is gone both from the tree and from the name table, so nothing can look
    // the road up as an object.
    EXPECT_EQ(findNodeIn(room, "way1"), nullptr);
    EXPECT_EQ(findObject("way1"), nullptr);

    qvGroupNode* grp = as<qvGroupNode>(roomChildren[0], ntGroupNode);
    EXPECT_EQ(grp->parent, room);
    EXPECT_FLOAT_EQ(grp->radius, 5);
    std::vector<qvNode*> grpChildren = children(grp);
    ASSERT_EQ(grpChildren.size(), 2u);
    VertexPoolNode* pool = as<VertexPoolNode>(grpChildren[0], ntVertexPool);
    EXPECT_EQ(pool->vertexCount, 4);
    MeshNode* quad = as<MeshNode>(pool->childList(0), ntMesh);
    ASSERT_EQ(quad->faces.size(), 1u);
    EXPECT_EQ(quad->faces[0].material, 1);
    EXPECT_EQ(quad->faces[0].vertexCount, 4);
    EXPECT_EQ(quad->faceVertices[2].index, 2);
    ShapeNode* coll = as<ShapeNode>(grpChildren[1], ntShape);
    EXPECT_EQ(coll->shape.kind, skPolygonSet);
    EXPECT_EQ(coll->tag.code, 7);

    // Names are defined; links resolve once every name is there.
    EXPECT_EQ(findObject("grp"), grp);
    EXPECT_EQ(findObject("quad"), quad);
    // A null result means no link was left without a target. The proxy and space pointers are
    // checked only after this call, because it is what fills them in.
    EXPECT_EQ(NameTable::resolveLinks(), nullptr);
    EXPECT_EQ(grp->proxy, coll);
    SpaceGroupNode* sg = static_cast<SpaceGroupNode*>(room->nextSibling());
    EXPECT_EQ(sg->space, sp1);

    // A space with a parent is chained from then on.
    qvSpace* sp2 = as<qvSpace>(sp1->childList(0), ntSpace);
    qvMatrix world;
    // The mode is checked after worldMatrix, since asking for the world matrix is what has to
    // leave the space chained. The offsets add up along the chain: z is 3 from sp1 plus 1 from
    // sp2, which makes 4.
    EXPECT_EQ(sp2->worldMatrix(world), 1);
    EXPECT_EQ(sp2->mode, qvSpace::kChained);
    EXPECT_FLOAT_EQ(world.row[3].z, 4);
}

TEST(B3dReader, NamesGoWithTheirOwner) {
    // Definitions are counted against a starting value, as the name table is shared by the whole
    // process and may already hold names from elsewhere.
    size_t before = NameTable::definitionCount();
    {
        // The inner block ends the scene's life before the counts are taken again. No link is
        // resolved here, so the pending ones for coll and sp1 must vanish with their owners too.
        B3dScene scene;
        ASSERT_EQ(read(sampleScene(), scene), 1);
        EXPECT_GT(NameTable::definitionCount(), before);
    }
    EXPECT_EQ(NameTable::definitionCount(), before);
    EXPECT_EQ(NameTable::pendingCount(), 0u);
    EXPECT_EQ(findObject("grp"), nullptr);
}

TEST(B3dReader, FileLayoutVariants) {
    {
        B3dWriter w = sampleScene();
        // Leaving out the node stream is not an error: the read succeeds, the materials are there
        // and the forest is empty.
        w.noNodeStream = true;
        B3dScene scene;
        EXPECT_EQ(read(w, scene), 1);
        EXPECT_EQ(scene.forest.nodes(), nullptr);
        EXPECT_EQ(scene.materials.size(), 2u);
    }
    {
        B3dWriter w = sampleScene();
        w.noMaterialTable = true;
        // The list is emptied as well as the table left out. The quad's material 1 then lies
        // outside a table of size 0, and the whole file is refused.
        w.materials.clear();
        // Faces name material 1, which no longer exists.
        B3dScene scene;
        EXPECT_EQ(read(w, scene), 0);
    }
    {
        B3dWriter w;
        // Neither extra separators nor a camera record between or after the nodes may disturb
        // their order. The camera's tree name keeps its colon and both of its parts.
        w.separators = 3;
        w.add(b3d::group("a"));
        w.add(b3d::group("b"));
        w.camera("cam", "sp", "mod:tree");
        B3dScene scene;
        EXPECT_EQ(read(w, scene), 1);
        EXPECT_TRUE(scene.materials.empty());
        ASSERT_EQ(scene.cameras.size(), 1u);
        EXPECT_EQ(scene.cameras[0].treeName, "mod:tree");
        EXPECT_STREQ(scene.forest.nodes()->getName(), "a");
        EXPECT_STREQ(scene.forest.nodes()->nextSibling()->getName(), "b");
    }
}

TEST(B3dReader, GroupKindsAndTheirLists) {
    B3dWriter w;
    w.material("m");
    // Two lists without children: a 444 closes list 0, list 1 needs none.
    w.add(b3d::caseNode("switch", 2, 1));
    B3dNode split = b3d::splitPlane("split", {0, 0, 1}, 0);
    // The front goes to list 0 and the back to list 2. List 1 is left empty on purpose, so a
    // reader that packed the lists together would put the back group in the wrong one.
    split.add(b3d::group("front"), 0);
    split.add(b3d::group("back"), 2);
    w.add(std::move(split));
    B3dNode holder = b3d::group("holder");
    // A space vertex pool without children is dropped together with its name, so five children are
    // written and four come back.
    holder.add(b3d::spaceVertexPool("emptypool", "", {{0, 0, 0}}));
    // The text gives, in order, the start and end of the fog, its colour and the ambient level.
    holder.add(b3d::envText("envFog", "50 500 -1 0.7"));
    // The lamp takes its place from the centre of the bounding sphere and its falloff from the
    // radius: 2 gives a quadratic term of 1 / 2² = 0.25. The word spot selects kind 3.
    holder.add(b3d::lampNamed("lampA", "spot", {{1, 2, 3}, 2}));
    holder.add(b3d::group("enx"));
    // Each threshold brings a child list of its own, so three distances give three lists even
    // though no child was written.
    holder.add(b3d::lod("lod", {10, 100, 1000}));
    w.add(std::move(holder));
    B3dScene scene;
    ASSERT_EQ(read(w, scene), 1);

    qvNode* top = scene.forest.nodes();
    qvCaseNode* sw = as<qvCaseNode>(top, ntCase);
    EXPECT_EQ(sw->listCount(), 2);
    EXPECT_EQ(sw->index, 1);
    // Newest first after the head: holder, then split.
    qvNode* holder2 = top->nextSibling();
    SplitPlaneNode* sp = as<SplitPlaneNode>(holder2->nextSibling(), ntSplitPlane);
    EXPECT_STREQ(sp->childList(0)->getName(), "front");
    EXPECT_EQ(sp->childList(1), nullptr);
    EXPECT_STREQ(sp->childList(2)->getName(), "back");

    std::vector<qvNode*> kids = children(holder2);
    ASSERT_EQ(kids.size(), 4u);  // the empty space vertex pool is discarded
    EXPECT_EQ(findObject("emptypool"), nullptr);
    EnvNode* env = as<EnvNode>(kids[0], ntEnv);
    EXPECT_DOUBLE_EQ(env->fogStart, 50);
    EXPECT_DOUBLE_EQ(env->fogEnd, 500);
    EXPECT_EQ(env->fogColour, -1);
    EXPECT_NEAR(env->ambient[0], 0.7, 1e-9);
    LampNode* lamp = as<LampNode>(kids[1], ntLamp);
    EXPECT_EQ(lamp->light.kind, 3);
    EXPECT_FLOAT_EQ(lamp->light.position.z, 3);
    EXPECT_FLOAT_EQ(lamp->light.attenuation[2], 0.25f);
    as<qvGroupNode>(kids[2], ntGroupNode);
    LodNode* lod = as<LodNode>(kids[3], ntLod);
    EXPECT_EQ(lod->listCount(), 3);
    EXPECT_FLOAT_EQ(lod->thresholds[2], 1000);
}

// The written forms of lamps, environments, pools with formats, meshes with
// modes, lit rooms, sprite sets, level-of-detail sprites, point sets and
// sound nodes read back as written.
TEST(B3dReader, LightsPoolsSpritesPointsAndSounds) {
    B3dWriter w;
    w.material("m0");
    w.material("m1");
    const float rect[4] = {1, 2, 3, 4};
    // The lit room uses material 1 as its intensity map, so both materials have to be in the table
    // before the room can be read.
    B3dNode room = b3d::litRoom("lit", rect, {1});
    LampSpec spot;
    spot.kind = 3;
    // Flag values are not kept as they are: the 7 written here reads back as 1.
    spot.global = 7;
    spot.cone = 4;  // held below a half turn
    B3dNode lamp = b3d::lamp("lamp", spot);
    lamp.add(b3d::env("fog", 0.6f, 20, 200, 5));
    room.add(std::move(lamp));
    PoolVertex a;
    a.position = {1, 2, 3};
    a.extra = {0.25f, 0.75f};
    a.intensity = 0.5f;
    // The format written is 0x103 and the one read back is 3. The secondary pair and the intensity
    // of each vertex still arrive, the intensity as the x of the vertex colour.
    B3dNode pool = b3d::vertexPoolWithFormat("pool", 0x103, {a, a, a});
    FaceSpec face;
    face.indices = {0, 1, 2};
    face.material = 1;
    // The mesh has a material of its own, separate from that of its faces, and both are 1 here.
    pool.add(b3d::meshWithMode("tri", 0, 1, {face}));
    room.add(std::move(pool));
    B3dNode spool = b3d::spaceVertexPoolWithFormat("spool", "", 1, {a, a, a});
    spool.add(b3d::mesh("inspool", {face}));  // an empty pool would be dropped
    room.add(std::move(spool));
    SpriteSpec sprite;
    // Corners and texture coordinates are flat lists of two numbers each, so six values make three
    // corners, and uvs[2] is the u of the second corner.
    sprite.format = 2;
    sprite.material = 1;
    sprite.corners = {-1, -1, 1, -1, 1, 1};
    sprite.uvs = {0, 0, 1, 0, 1, 1};
    room.add(b3d::spriteSet("sprites", {0, 5, 0}, {sprite}));
    // The material is written as 1 << 1 and read back as 1. Each level is a pair whose second
    // number is the image, so images[1] is 9.
    room.add(b3d::lodSprite("far", {{0, 1, 0}, 2}, 1 << 1, {0, 9, 0}, {{4, 7}, {8, 9}}));
    room.add(b3d::pointSet("stars", {{{1, 1, 1}, 0xFF00FF00u}, {{2, 2, 2}, 0xFFFF0000u}}));
    SoundSpec hum;
    hum.mode = 3;
    hum.silentDistance = 40;
    hum.level = 0.5f;
    room.add(b3d::sound("hum", hum));
    w.add(std::move(room));
    B3dScene scene;
    ASSERT_EQ(read(w, scene), 1);

    RoomNode* lit = as<RoomNode>(scene.forest.nodes(), ntRoom);
    EXPECT_EQ(lit->intensityMapCount, 1);
    EXPECT_EQ(lit->intensityMaps[0], 1);
    EXPECT_DOUBLE_EQ(lit->intensityRect[3], 4);
    std::vector<qvNode*> kids = children(lit);
    // The lamp holds the fog, and the pools hold their meshes, so only seven nodes hang directly
    // below the room. The indices that follow rely on the order in which they were added.
    ASSERT_EQ(kids.size(), 7u);
    LampNode* l = as<LampNode>(kids[0], ntLamp);
    EXPECT_EQ(l->light.kind, 3);
    EXPECT_EQ(l->global, 1);
    EXPECT_FLOAT_EQ(l->light.cone, 3.1415925f);
    EnvNode* env = as<EnvNode>(l->childList(0), ntEnv);
    EXPECT_DOUBLE_EQ(env->fogEnd, 200);
    EXPECT_EQ(env->fogColour, 5);
    VertexPoolNode* p = as<VertexPoolNode>(kids[1], ntVertexPool);
    EXPECT_EQ(p->format, 3);
    EXPECT_EQ(p->vertexCount, 3);
    EXPECT_FLOAT_EQ(p->vertices[0].extra[1], 0.75f);
    EXPECT_FLOAT_EQ(p->colours[0].x, 0.5f);
    MeshNode* tri = as<MeshNode>(p->childList(0), ntMesh);
    EXPECT_EQ(tri->material, 1);
    EXPECT_EQ(tri->faces.size(), 1u);
    EXPECT_EQ(as<SpaceVertexPoolNode>(kids[2], ntSpaceVertexPool)->format, 1);
    SpriteSetNode* set = as<SpriteSetNode>(kids[3], ntSpriteSet);
    ASSERT_EQ(set->spriteCount, 1);
    EXPECT_EQ(set->sprites[0].cornerCount, 3);
    EXPECT_FLOAT_EQ(set->sprites[0].uvs[2], 1);
    LodSpriteNode* far = as<LodSpriteNode>(kids[4], ntLodSprite);
    EXPECT_EQ(far->levelCount, 2);
    EXPECT_EQ(far->images[1], 9);
    EXPECT_EQ(far->material, 1);
    PointSetNode* stars = as<PointSetNode>(kids[5], ntPointSet);
    EXPECT_EQ(stars->pointCount, 2);
    EXPECT_EQ(stars->colours[1], 0xFFFF0000u);
    SoundNode* s = as<SoundNode>(kids[6], ntSound);
    EXPECT_EQ(s->mode, 3);
    EXPECT_FLOAT_EQ(s->silentDistance, 40);
    EXPECT_FLOAT_EQ(s->level, 0.5f);
}

TEST(B3dReader, TheLastDefinitionOfANameWins) {
    B3dWriter w;
    // The name table answers a bucket's head first; "niwt" shares the
    // bucket of "twin" and heads it.
    w.add(b3d::group("niwt"));
    // The two namesakes differ only in their centre, x = 1 against x = 2, which tells the lookup's
    // answer apart. Neither heads the bucket, so the search has to go past niwt to find them.
    w.add(b3d::group("twin", {{1, 0, 0}, 1}));
    w.add(b3d::group("twin", {{2, 0, 0}, 1}));
    B3dScene scene;
    ASSERT_EQ(read(w, scene), 1);
    qvNode* found = static_cast<qvNode*>(findObject("twin"));
    ASSERT_NE(found, nullptr);
    EXPECT_FLOAT_EQ(found->centre.x, 2);
}

TEST(B3dReader, AFullNameFieldKeepsAllItsBytes) {
    // Twenty-six letters and six digits fill the 32-byte field exactly, leaving no room for a
    // terminating zero. The reader cannot count on finding one in the file and has to end the
    // string itself.
    const std::string full = "abcdefghijklmnopqrstuvwxyz012345";
    ASSERT_EQ(full.size(), 32u);
    B3dWriter w;
    w.add(b3d::group(full));
    B3dScene scene;
    ASSERT_EQ(read(w, scene), 1);
    EXPECT_EQ(std::string(scene.forest.nodes()->getName()), full);
}

// Cases that break one rule of the file each.
struct BadCase {
    const char* label;
    B3dWriter (*make)();
};

// The pool has three vertices and there are two materials, so indices 0 to 2 and materials 0 and 1
// are valid. By the time the face is reached, outer has a pending proxy link and inner is already
// complete, which gives a failed read something to undo.
B3dWriter withFace(std::vector<int32_t> indices, int32_t material) {
    B3dWriter w;
    w.material("m0");
    w.material("m1");
    B3dNode outer = b3d::group("outer", {}, "outerproxy");
    outer.add(b3d::group("inner"));
    B3dNode pool = b3d::vertexPool("pool", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    pool.add(b3d::mesh("tri", {{indices, material}}));
    outer.add(std::move(pool));
    w.add(std::move(outer));
    return w;
}

// Builds a raw record body from 32-bit words, so a case can state counts that the ordinary
// builders would work out correctly for themselves.
std::vector<uint8_t> ints(std::initializer_list<int32_t> values) {
    platform::ByteWriter w;
    for (int32_t v : values) w.i32(v);
    return w.take();
}

const BadCase kBadCases[] = {
    {"vertex index beyond the pool",
     [] {
         return withFace({0, 1, 3}, 0);
     }},
    {"negative vertex index",
     [] {
         return withFace({0, -1, 2}, 0);
     }},
    {"material beyond the table",
     [] {
         // Two is the first number past a table of two materials, the closest wrong value there
         // is.
         return withFace({0, 1, 2}, 2);
     }},
    {"unknown type code",
     [] {
         B3dWriter w;
         w.add(b3d::raw("odd", 32, {}));
         return w;
     }},
    {"huge tag word count",
     [] {
         B3dWriter w;
         B3dNode g = b3d::group("outer");
         // The third word claims a billion tag words while the record ends right there. The count
         // has to be held against the bytes that remain before memory is taken for it.
         g.add(b3d::raw("shape", 23, ints({1, 2, 1000000000})));
         w.add(std::move(g));
         return w;
     }},
    {"negative vertex count",
     [] {
         B3dWriter w;
         // Twelve zero words fill what comes before the vertex count. A negative count turned into
         // an unsigned size would become enormous, so its sign must be checked first.
         w.add(b3d::raw("pool", 7, ints({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -5})));
         return w;
     }},
    {"huge polygon count",
     [] {
         B3dWriter w;
         w.add(b3d::raw("shape", 23, ints({0, 0, 0, 0x7fffffff})));
         return w;
     }},
    {"child count above the children",
     [] {
         B3dWriter w;
         B3dNode g = b3d::group("outer");
         g.add(b3d::group("inner"));
         // The header promises two children while only inner follows, so the reader goes looking
         // for a second one that is not there.
         g.childCountOverride = 2;
         w.add(std::move(g));
         return w;
     }},
    {"skipped record inside a group",
     [] {
         B3dWriter w;
         B3dNode g = b3d::group("outer");
         // The record has type 0 and a body of 44 bytes. Inside a group it is an error, as the
         // group counts it as a child but gets no node from it.
         g.add(b3d::raw("skip", 0, std::vector<uint8_t>(44)));
         w.add(std::move(g));
         return w;
     }},
    {"three intensity maps",
     [] {
         B3dWriter w;
         w.material("m");
         w.add(b3d::raw("lit", 41, ints({0, 0, 0, 0, 3, 0, 0, 0, 0})));
         return w;
     }},
    {"sprite material beyond the table",
     [] {
         B3dWriter w;
         w.add(b3d::sprite("spr", 4, {}));
         return w;
     }},
    {"nesting deeper than any scene",
     [] {
         B3dNode inner = b3d::group("g");
         // The chain grows from the inside out: the current tree moves into a new group, which
         // then takes its place. After 300 rounds there are 301 groups, one inside the other.
         for (int i = 0; i < 300; ++i) {
             B3dNode outer = b3d::group("");
             outer.add(std::move(inner));
             inner = std::move(outer);
         }
         B3dWriter w;
         w.add(std::move(inner));
         return w;
     }},
};

TEST(B3dReader, BadFilesFailAndLeaveNoNamesBehind) {
    // Both counts are taken once before the loop, so a name or link left by any case also makes
    // the checks of the cases after it fail.
    size_t definitions = NameTable::definitionCount();
    size_t links = NameTable::pendingCount();
    for (const BadCase& c : kBadCases) {
        SCOPED_TRACE(c.label);
        B3dScene scene;
        EXPECT_EQ(read(c.make(), scene), 0);
        EXPECT_EQ(scene.forest.nodes(), nullptr);
        EXPECT_EQ(NameTable::definitionCount(), definitions);
        EXPECT_EQ(NameTable::pendingCount(), links);
        EXPECT_EQ(findObject("outer"), nullptr);
        EXPECT_EQ(findObject("inner"), nullptr);
    }
}

TEST(B3dReader, EveryTruncationFails) {
    std::vector<uint8_t> bytes = sampleScene().bytes();
    // The loop stops one byte short of the full length, since the whole file is valid. It starts
    // with an empty buffer, for which the data pointer may be null.
    for (size_t n = 0; n < bytes.size(); ++n) {
        B3dScene scene;
        // The cut is copied into a vector of its own with exactly n bytes, so memory checkers can
        // notice a read beyond the cut, which the larger buffer would hide.
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(n));
        ASSERT_EQ(readB3d(part.data(), part.size(), scene), 0) << n;
    }
}

TEST(B3dReader, ANodeKeptBeforeAFailureStays) {
    B3dWriter w = withFace({0, 1, 9}, 0);
    // A complete top-level group is put ahead of the bad one. The failure drops only the tree
    // being read: first stays in the forest under its name, and outer leaves nothing.
    w.top.insert(w.top.begin(), b3d::group("first"));
    B3dScene scene;
    EXPECT_EQ(read(w, scene), 0);
    ASSERT_NE(scene.forest.nodes(), nullptr);
    EXPECT_STREQ(scene.forest.nodes()->getName(), "first");
    EXPECT_EQ(findObject("first"), scene.forest.nodes());
    EXPECT_EQ(findObject("outer"), nullptr);
}

TEST(B3dReader, ReadsFromAnOpenFile) {
    TempDir dir;
    ASSERT_TRUE(sampleScene().write(dir.file("scene.b3d")));
    std::FILE* f = std::fopen(dir.file("scene.b3d").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 17, SEEK_SET);  // anywhere: the file is read from its start
    B3dScene scene;
    // The reader leaves the file open, so the test closes it.
    EXPECT_EQ(readB3d(f, scene), 1);
    std::fclose(f);
    EXPECT_NE(scene.forest.nodes(), nullptr);
}

// A scene padded far past any scene's size (a sparse terabyte) is refused
// before anything is taken into memory, and said in the log.
TEST(B3dReader, AFileTooLargeForAnySceneIsNotRead) {
    TempDir dir(TempDir::Enter::Yes);
    ASSERT_TRUE(sampleScene().write(dir.file("scene.b3d")));
    // The shift needs a 64-bit operand, as 1 << 40 does not fit an int. It gives 1099511627776,
    // the size the log line is expected to state.
    ASSERT_TRUE(platform::truncateFile(dir.file("scene.b3d"), uint64_t(1) << 40));
    std::FILE* f = std::fopen(dir.file("scene.b3d").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    B3dScene scene;
    // The last argument is the name used in the log line; an open file has no name to report by
    // itself.
    EXPECT_EQ(readB3d(f, scene, false, "scene.b3d"), 0);
    std::fclose(f);
    EXPECT_EQ(scene.forest.nodes(), nullptr);
    EXPECT_NE(
        dir.read("warn.log").find("File too large to read, left as it is: scene.b3d (1099511627776 bytes"),
        std::string::npos)
        << dir.read("warn.log");
}

// The marker sits in a plain group, so there is no room that could take it as a road path, and the
// reader reports it as fatal.
B3dWriter roadOutsideRoom() {
    B3dWriter w;
    B3dNode g = b3d::group("notaroom");
    g.add(b3d::roadMarker("wayX", {{0, 0, 0}, {1, 0, 0}}, 0, 0));
    w.add(std::move(g));
    return w;
}

// The third point repeats the second. The report gives the coordinates of the repeated point,
// which is why it is not the origin here.
B3dWriter repeatedFencePoint() {
    B3dWriter w;
    B3dNode g = b3d::group("holder");
    g.add(b3d::polylineShape("fence", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}}));
    w.add(std::move(g));
    return w;
}

TEST(B3dReaderDeathTest, FatalReportsOfTheFile) {
    TempDir dir(TempDir::Enter::Yes);
    // Each statement runs in a child process, so the exit and the half-read tree stay there, while
    // the log remains in the shared temporary directory. The scene is declared inside the braces
    // so that it belongs to the child alone.
    EXPECT_EXIT(
        {
            B3dScene scene;
            read(roadOutsideRoom(), scene);
        },
        testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(dir.read("warn.log").find("Road(wayX) must be placed in room"), std::string::npos);
    EXPECT_EXIT(
        {
            B3dScene scene;
            read(repeatedFencePoint(), scene);
        },
        testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(dir.read("warn.log").find("Point is equivalent in sequence 1.000000 0.000000 0.000000"),
              std::string::npos);
}

// The handler is a plain function pointer and cannot capture anything, so the text has to be kept
// in a global.
std::string lastFatal;
void recordFatal(const char* text) {
    lastFatal = text;
}

TEST(B3dReader, AFatalHandlerThatReturnsFailsTheFile) {
    // The handler is a process-wide setting. It goes back to null at the end, or later fatal
    // reports would come here instead of ending the process, and the death test depends on that
    // exit.
    setB3dFatalHandler(&recordFatal);
    B3dScene scene;
    EXPECT_EQ(read(roadOutsideRoom(), scene), 0);
    EXPECT_EQ(lastFatal, "Road(wayX) must be placed in room");
    EXPECT_EQ(findObject("notaroom"), nullptr);
    setB3dFatalHandler(nullptr);
}

TEST(B3dReader, RoadWidthComesFromTheTag) {
    B3dWriter w;
    B3dNode room = b3d::room("r");
    // The fraction is cut off, not rounded: 7.5 becomes 7. The second marker has no width and
    // falls back to 10.
    float width = 7.5f;
    room.add(b3d::roadMarker("way_a", {{0, 0, 0}, {1, 0, 0}}, 1, 2, &width));
    room.add(b3d::roadMarker("way_b", {{5, 0, 0}, {6, 0, 0}}, 1, 2));
    w.add(std::move(room));
    B3dScene scene;
    ASSERT_EQ(read(w, scene), 1);
    RoomNode* r = static_cast<RoomNode*>(scene.forest.nodes());
    ASSERT_EQ(r->roadPathCount(), 2);
    EXPECT_EQ(r->roadPaths()->width, 7);
    EXPECT_EQ(r->roadPaths()->nextPath()->width, 10);
    // Both markers became road paths, so the room is left with no children at all.
    EXPECT_EQ(r->childList(0), nullptr);
}

}  // namespace

namespace {

// The scene-file fuzz target's seed of drawing records reads back whole, so
// the fuzzer starts from every kind it holds.
TEST(B3dReader, TheDrawingSeedReadsBackWhole) {
    // The path starts from this source file and goes up from tests to render, so the seed is found
    // whatever the working directory is.
    const std::string path =
        (testkit::sourcePath(__FILE__).parent_path().parent_path() / "fuzz/corpus/b3d_fuzz/drawing.b3d")
            .string();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr) << path;
    std::vector<uint8_t> bytes;
    // The character is held in an int, as EOF has to stay distinct from a byte of 0xFF. In a char
    // the loop could stop early or never end.
    for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(file);
    B3dScene scene;
    ASSERT_EQ(readB3d(bytes.data(), bytes.size(), scene), 1);
    struct Kind {
        const char* name;
        int type;
    };
    const Kind kinds[] = {{"hall", ntRoom},        {"lamp", ntLamp},
                          {"pool3", ntVertexPool}, {"mesh13", ntMesh},
                          {"fog", ntEnv},          {"bushes", ntSpriteSet},
                          {"tree", ntLodSprite},   {"stars", ntPointSet},
                          {"hum", ntSound},        {"yard", ntSpaceVertexPool},
                          {"ground", ntMesh}};
    // Only the kind matters here, so the nodes are taken as plain qvNode and the result is
    // dropped. A name that is missing gives null, which the helper reports as a failure before
    // moving on to the next one.
    for (const Kind& k : kinds) as<qvNode>(scene.forest.findNode(k.name), k.type);
    auto* indexed = as<MeshNode>(scene.forest.findNode("mesh23"), ntMesh);
    ASSERT_NE(indexed, nullptr);
    EXPECT_EQ(indexed->meshMode, 3);
    NameTable::clear();
}

}  // namespace
