// The tree generator: first draws, working and fixed trees, impulses.
#include "terrain/trees.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/matrix.h"
#include "engine/name_table.h"
#include "engine/warning_log.h"
#include "platform/gfx_commands.h"
#include "render/material.h"
#include "render/node.h"
#include "render/render_context.h"
#include "render/texture.h"
#include "render/world_module.h"
#include "terrain/lamp_spheres.h"
#include "terrain/landscape_inputs.h"
#include "terrain/leaf_clusters.h"
#include "terrain/tree_geometry.h"
#include "terrain/tree_shadows.h"

namespace {

// Keyed by the node's address, so a record must go before its node's address can be used again.
// Adding records does not move the existing ones: references and pointers to a TreeWork hold until
// that record is erased or the map is cleared.
std::unordered_map<const qvNode*, TreeWork>& records() {
    static std::unordered_map<const qvNode*, TreeWork> r;
    return r;
}

// While this is null, hits still push the trees but fell none.
TreeFellCallback hitCallback = nullptr;

// The felled trees' copies with their trunks, kept until the records go.
struct FallingTree {
    // Held by pointer so that the nodes keep their addresses when the vector grows: the record map
    // and the copy's proxy refer to them by address.
    std::unique_ptr<CallbackNode> tree;
    std::unique_ptr<ShapeNode> trunk;
};
std::vector<FallingTree>& fallingTrees() {
    static std::vector<FallingTree> trees;
    return trees;
}
// A felled tree's trunk, what other bodies meet of it: a metre thick, a
// third of its size high.
constexpr float kFallingTrunkRadius = 0.5f;

// Trunk radius per unit of a third of the size.
constexpr float kTrunkRadiusShare = 0.05f;

// Searches the tree's own module by exact name, and the first match wins. There is no return after
// fatalError, so this relies on that call not coming back, and callers need not test for null.
const MaterialRecord* findMaterial(const qvNode& tree, const char* name) {
    const qvModule* module = tree.module;
    if (module) {
        for (int i = 0; i < module->materialCount(); ++i)
            if (std::strcmp(module->materials()[i].name, name) == 0) return &module->materials()[i];
    }
    char text[128];
    std::snprintf(text, sizeof text, "Tree material %s not found in module %s", name,
                  module ? module->name() : "unknown");
    fatalError(text);
}

// The word holds the bits of a float, so they are copied, not converted. Infinity and NaN become
// 0, because a spring started from them would carry them on from step to step.
float wordFloat(uint32_t w) {
    float f;
    std::memcpy(&f, &w, sizeof f);
    return std::isfinite(f) ? f : 0.0f;
}

// The crown and (with leaves) the leaf material of a tree.
void findMaterials(const CallbackNode& tree, TreeWork& work) {
    // The tag's code is the parameter word. For example 0x253 means leaves and a collision node,
    // number 5 and kind 2, which looks for "tree45" and "tree5".
    const TreeParameters p = TreeParameters::fromWord(static_cast<uint32_t>(tree.tag.code));
    const TreeMaterialNames names = treeMaterialNames(p.number);
    work.crown = findMaterial(tree, names.crown);
    work.leaf = p.leaves ? findMaterial(tree, names.leaf) : nullptr;
}

// A loaded tree turns into its working form.
// The tree's collision node, hung under its root group; null for a tree
// outside any group, which has nowhere to put it.
SharpTreeNode* createSharpTerrainTree(CallbackNode& tree) {
    auto* sharp = new SharpTreeNode(&tree, tree.centre, 0, 50, 3);
    qvNode* root = tree.root();
    // A tree that is its own root has no group above it. When the push fails the new node hangs
    // nowhere and is deleted here; otherwise it stays in the root group and the record keeps a
    // plain pointer to it.
    if (root == &tree || !root->pushChild(0, sharp)) {
        delete sharp;
        return nullptr;
    }
    sharp->flags &= static_cast<uint8_t>(~kNodeHidden);
    return sharp;
}

// Needs a tag with ten words, which the caller checks through treeDataForm. Words 2 to 5 start the
// x spring and words 6 to 9 the y spring, each as displacement, velocity, acceleration and time.
TreeWork& makeWorking(CallbackNode& tree) {
    TreeWork& work = records()[&tree];
    for (int o = 0; o < 2; ++o) {
        TreeOscillator& osc = work.sway.along[o];
        const uint32_t* w = &tree.tag.words[2 + 4 * o];
        osc = {wordFloat(w[0]), wordFloat(w[1]), wordFloat(w[2]), wordFloat(w[3])};
    }
    findMaterials(tree, work);
    const TreeParameters p = TreeParameters::fromWord(static_cast<uint32_t>(tree.tag.code));
    work.shadow = addTreeShadow(&tree, p.kind);
    if (p.collision) work.collision = createSharpTerrainTree(tree);
    // From here on treeDataForm answers with the record's form, although the tag still counts ten
    // words. That keeps the next draw from converting the tree again and adding a second shadow
    // and collision node.
    work.form = kTreeWorkingForm;
    tree.tag.value = 0;
    return work;
}

// What one draw of one tree shares between its steps. prepare fills it, and the functions that
// draw read look and tree without testing them, so they may run only after prepare has returned
// true.
struct Drawing {
    explicit Drawing(RenderContext* context) : ctx(context) {}
    RenderContext* ctx;
    const CallbackNode* tree = nullptr;
    TreeParameters parameters;
    const TreeKindLook* look = nullptr;
    TreeColours colours;
    TreeAxes axes;
    float size = 0;
    float texel = 0;
};

float trunkHalf(const Drawing& d) {
    const int k = d.parameters.kind;
    return k == 1 || k == 2 ? treeMaterialNames(d.parameters.number).u0 : 0.5f;
}

void drawTrunk(const Drawing& d, TrunkForm form, float radiusFactor) {
    TrunkMesh mesh;
    // The first trunk step leans by exactly the sway offsets, so this difference gives them back
    // without storing them in the Drawing.
    const float f1 = d.axes.trunk[1].x - d.axes.trunk[0].x, f2 = d.axes.trunk[1].y - d.axes.trunk[0].y;
    buildTrunk(mesh, d.axes.trunk[0], d.size / 3, f1, f2, d.size / 3 * kTrunkRadiusShare * radiusFactor,
               d.look->trunkSegments, form == TrunkForm::Pointed, trunkHalf(d), d.colours.lit);
    d.ctx->drawIndexedPrimitives(platform::GfxPrimitive::TriangleList, kTreeVertexFormat, mesh.vertices,
                                 mesh.vertexCount, mesh.indices, mesh.indexCount);
}

void drawCard(const Drawing& d, const qvVector& p0, const qvVector& p1, const qvVector& facing) {
    CardLook look;
    look.widthDivisor = d.look->cardWidthDivisor;
    look.waist = d.look->cardWaist;
    // The start is moved in by one texel and the span is a little short of the whole or the half,
    // which keeps the card off the neighbouring tree's picture. With a texture 256 wide, an odd
    // tree runs from about 0.504 to 0.954.
    if (d.look->wholeTexture) {
        look.uStart = d.texel;
        look.uSpan = 0.95f;
    } else {
        look.uStart = treeMaterialNames(d.parameters.number).u0 + d.texel;
        look.uSpan = 0.45f;
    }
    // Taken from the position, so trees differ from each other but a tree keeps its side from
    // frame to frame. A centre of (10.5, 2) gives 21 and is mirrored; negative products work too,
    // as an odd one leaves -1.
    look.mirrored = static_cast<int64_t>(d.tree->centre.x * d.tree->centre.y) % 2 != 0;
    look.colours = d.colours;
    TreeVertex v[12];
    buildCard(v, p0, p1, facing, look);
    d.ctx->drawPrimitives(platform::GfxPrimitive::TriangleFan, kTreeVertexFormat, v, 6);
    d.ctx->drawPrimitives(platform::GfxPrimitive::TriangleFan, kTreeVertexFormat, v + 6, 6);
}

// Where a kind's card runs.
void cardSpan(const Drawing& d, qvVector& p0, qvVector& p1) {
    const qvVector* t = d.axes.trunk;
    // The head lies half a segment beyond the last trunk point, along the direction the trunk ends
    // in. A still tree of size 6 has its last point 6 above the base and its head at 7.
    const qvVector head = t[3] + (t[3] - t[2]) * 0.5f;
    switch (d.look->card) {
        case CardSpan::BaseToTop:
            p0 = t[0], p1 = t[3];
            break;
        case CardSpan::FirstToHead:
            p0 = t[1], p1 = head;
            break;
        case CardSpan::MiddleToHead:
            p0 = (t[0] + t[1]) * 0.5f, p1 = head;
            break;
        case CardSpan::LeafCard:
            p0 = d.axes.leaf[0], p1 = head;
            break;
    }
}

void drawLeaves(const Drawing& d, const TreeWork& work, bool fixed) {
    BranchTree* branches = branchTree();
    // Without the leaf bit work.leaf is null, so this test must come before the request is built.
    // A missing branch tree leaves out the clusters but not the trunk or cards.
    if (!d.parameters.leaves || !branches) return;
    LeafClusterRequest r;
    r.material = work.leaf;
    r.axis = d.axes.leaf;
    r.segment = d.axes.leafSegment;
    r.kind = d.parameters.kind;
    r.sizeDivisor = d.look->leafSizeDivisor;
    r.lightSplit = d.look->leafLightSplit;
    r.fixed = fixed;
    r.litColour = d.colours.fraction;
    r.camera = *d.ctx->cameraPosition();
    drawLeafClusters(*d.ctx, *branches, r);
}

// Steps shared by both kinds of tree; false when the kind draws nothing.
bool prepare(Drawing& d, CallbackNode& tree, TreeWork& work, const qvVector& centre, float f1, float f2) {
    d.tree = &tree;
    d.parameters = TreeParameters::fromWord(static_cast<uint32_t>(tree.tag.code));
    d.look = treeKindLook(d.parameters.kind);
    d.size = tree.radius;
    if (!d.look || !treeAxes(d.parameters.kind, centre, d.size, f1, f2, d.axes)) {
        // The flag lives in the record, so a tree with a bad kind warns once and not at each draw.
        if (!work.kindWarned) warning("Tree kind out of range", d.parameters.kind);
        work.kindWarned = true;
        return false;
    }
    const LampSpheres* lamps = getLampSpheres();
    d.colours = computeTreeColours(lamps ? lamps->lightAt(centre) : 0, landscapeInputs);
    const Texture* texture = work.crown ? work.crown->texture : nullptr;
    // Without a crown texture the inset is 0, which also avoids a division by zero.
    d.texel = texture && texture->width() > 0 ? 1.0f / static_cast<float>(texture->width()) : 0;
    return true;
}

void drawWorking(int flags, RenderContext* ctx, CallbackNode& tree, TreeWork& work, bool sways) {
    const qvVector camera = *ctx->cameraPosition();
    const float closeness = treeCloseness(length(camera - tree.centre));
    // The springs move on before prepare reads their offsets, so the drawn shape belongs to this
    // frame. They advance with the draw itself, which is why a tree out of view stands still.
    // Two-word trees skip this and keep zero offsets.
    if (sways)
        swayTree(work.sway, tree.radius, static_cast<float>(ctx->frameStep), landscapeInputs.wind,
                 landscapeInputs.weatherPresent);
    Drawing d(ctx);
    if (!prepare(d, tree, work, tree.centre, work.sway.offsetX(), work.sway.offsetY())) return;
    ctx->setClipping(flags != 0);
    ctx->setMaterial(work.crown, 0, 0, 0);
    // For kinds marked near only, closeness above 0.2 means less than 80 units from the camera.
    // Other kinds with a trunk show it at each distance.
    if (d.look->trunk != TrunkForm::None && (!d.look->trunkNearOnly || closeness > kTreeTrunkCloseness))
        drawTrunk(d, d.look->trunk, d.look->trunkRadius);
    // Cards face the camera: the view's forward axis, reversed.
    const qvVector facing = -normalize(ctx->inverseCamera().row[1]);
    qvVector p0, p1;
    cardSpan(d, p0, p1);
    drawCard(d, p0, p1, facing);
    drawLeaves(d, work, false);
}

// A felled tree's copy: the axes of a still tree around its own base,
// taken into the world by the frame that places it, so that it lies as its
// body turns; no card faces away from the camera's side.
void drawFalling(int flags, RenderContext* ctx, CallbackNode& tree, TreeWork& work) {
    const qvMatrix& place = ctx->worldTop();
    Drawing d(ctx);
    // The world position serves the lamp light here. The upright axes that prepare derives from it
    // are replaced below by turned ones.
    if (!prepare(d, tree, work, place.transformPoint(tree.centre), 0, 0)) return;
    TreeAxes local;
    // The result needs no test, since prepare has just accepted the same kind.
    treeAxes(d.parameters.kind, tree.centre, d.size, 0, 0, local);
    for (int i = 0; i < 4; ++i) {
        d.axes.trunk[i] = place.transformPoint(local.trunk[i]);
        d.axes.leaf[i] = place.transformPoint(local.leaf[i]);
    }
    ctx->setClipping(flags != 0);
    ctx->setCulling(false);
    ctx->setMaterial(work.crown, 0, 0, 0);
    if (d.look->trunk != TrunkForm::None) {
        // The trunk is built upright around the tree's own base and its vertices are then carried
        // into the world, so it tips over with the body. drawTrunk could not do this, as it passes
        // on only a base, a rise and a lean.
        TrunkMesh mesh;
        buildTrunk(mesh, local.trunk[0], d.size / 3, 0, 0,
                   d.size / 3 * kTrunkRadiusShare * d.look->trunkRadius, d.look->trunkSegments,
                   d.look->trunk == TrunkForm::Pointed, trunkHalf(d), d.colours.lit);
        for (int i = 0; i < mesh.vertexCount; ++i) {
            TreeVertex& v = mesh.vertices[i];
            const qvVector p = place.transformPoint(qvVector(v.x, v.y, v.z));
            v.x = p.x, v.y = p.y, v.z = p.z;
        }
        ctx->drawIndexedPrimitives(platform::GfxPrimitive::TriangleList, kTreeVertexFormat, mesh.vertices,
                                   mesh.vertexCount, mesh.indices, mesh.indexCount);
    }
    const qvVector facing = -normalize(ctx->inverseCamera().row[1]);
    qvVector p0, p1;
    cardSpan(d, p0, p1);
    drawCard(d, p0, p1, facing);
    drawLeaves(d, work, false);
    ctx->setCulling(true);
}

void drawFixedTree(RenderContext* ctx, CallbackNode& tree, TreeWork& work) {
    const qvVector centre = ctx->worldTop().transformPoint(tree.centre);
    Drawing d(ctx);
    if (!prepare(d, tree, work, centre, 0, 0)) return;
    // The crossed cards must show from both sides. Culling is switched off only after prepare has
    // succeeded, so the early return above leaves it as it was.
    ctx->setCulling(false);
    ctx->setMaterial(work.crown, 0, 0, 0);
    // Fixed trees always show their trunks; kind 6 ends in a point here.
    if (d.look->trunk != TrunkForm::None)
        drawTrunk(d, d.parameters.kind == 6 ? TrunkForm::Pointed : d.look->trunk, d.look->trunkRadius);
    qvVector p0, p1;
    cardSpan(d, p0, p1);
    // Four cards crossed around the axis: their sides along x, y and the
    // two diagonals.
    const qvVector sides[4] = {qvVector(0.75f, 0, 0), qvVector(0, 0.75f, 0),
                               normalize(qvVector(1, 1, 0)) * 0.5f, normalize(qvVector(1, -1, 0)) * 0.5f};
    const qvVector axis = normalize(p1 - p0);
    // The cross product is at right angles to both the side and the axis, which makes it the
    // card's facing. For an upright axis and the side along x it points along -y.
    for (const qvVector& side : sides) drawCard(d, p0, p1, normalize(cross(side, axis)));
    drawLeaves(d, work, true);
    // The views draw with clockwise culling.
    ctx->setCulling(true);
}

}  // namespace

SharpTreeNode::SharpTreeNode(qvNode* t, const qvVector& centre, int first, int second, int third)
    : ShapeNode(kName, skPolyline), tree(t) {
    tag.code = first;
    tag.value = second;
    tag.wordCount = 1;
    tag.words = std::make_unique<uint32_t[]>(1);
    tag.words[0] = static_cast<uint32_t>(third);
    shape.count = 2;
    shape.points = std::make_unique<qvVector[]>(2);
    // The two heights are fixed and do not grow with the tree, since no size is passed in.
    shape.points[0] = centre + qvVector(0, 0, 0.75f);
    shape.points[1] = centre + qvVector(0, 0, 1.5f);
    shape.radius = kSharpTreeRadius;
    this->centre = centre;
    radius = kSharpTreeRadius;
}

// Picks the drawing by the tree's form. The first draw of a loaded tree converts it and goes
// straight on to draw it as a working one; nodes that are no tree in a known form return 0 with
// nothing drawn.
int drawTreesCallback(int flags, RenderContext* ctx, qvNode* node) {
    auto* tree = dynamic_cast<CallbackNode*>(node);
    if (!tree || !ctx) return 0;
    TreeWork* work = treeWork(tree);
    const int form = treeDataForm(tree);
    if (form == kTreeLoadedForm) {
        work = &makeWorking(*tree);
    } else if (form == kTreeTwoWordForm && !work) {
        // A two-word tree gets a bare record at its first draw: no spring state is read and no
        // shadow or collision node is made.
        work = &records()[tree];
        work->form = kTreeTwoWordForm;
    } else if (form != kTreeWorkingForm && form != kTreeTwoWordForm) {
        return 0;
    }
    if (work->form == kTreeTwoWordForm) {
        // The material words of this form are 0 until found: looked up again
        // at each draw until then.
        if (!work->crown) findMaterials(*tree, *work);
        // State 1 draws the fixed tree. Other states are set to 0 and drawn like a working tree
        // that does not sway.
        if (tree->tag.value == 1) {
            drawFixedTree(ctx, *tree, *work);
            return 1;
        }
        tree->tag.value = 0;
        drawWorking(flags, ctx, *tree, *work, false);
        return 1;
    }
    if (work->falling) {
        drawFalling(flags, ctx, *tree, *work);
        return 1;
    }
    drawWorking(flags, ctx, *tree, *work, true);
    return 1;
}

namespace {

// A copy of a working tree standing at its own origin, with the tree's
// look and materials and nothing of its sway, collision or shadow.
CallbackNode* fallingCopy(const CallbackNode& tree, const TreeWork& work) {
    FallingTree falling;
    falling.tree = std::make_unique<CallbackNode>("fallingTree");
    CallbackNode* copy = falling.tree.get();
    copy->drawCallback = tree.drawCallback;
    copy->module = tree.module;
    copy->radius = tree.radius;
    copy->tag.code = tree.tag.code;
    // Half the height of the trunk's cylinder. For size 9 it is 1.5, so the cylinder is centred
    // 1.5 above the base and reaches from 0 to 3.
    const float half = tree.radius / 6;
    falling.trunk = std::make_unique<ShapeNode>("fallingTreeTrunk", skCylinder);
    falling.trunk->shape =
        CollisionShape::cylinder(qvVector(0, 0, half), qvVector(0, 0, 1), kFallingTrunkRadius, half);
    // The copy holds a plain pointer to the trunk, so both are kept together in one FallingTree.
    copy->proxy = falling.trunk.get();
    TreeWork& record = records()[copy];
    // The record starts in the working form, so the copy is never taken for a loaded tree and
    // makeWorking does not run on it.
    record.form = kTreeWorkingForm;
    record.crown = work.crown;
    record.leaf = work.leaf;
    record.falling = true;
    fallingTrees().push_back(std::move(falling));
    return copy;
}

void forgetFallingCopy(CallbackNode* copy) {
    // The record goes first, while the copy that is its key still exists. After this the copy is
    // destroyed and its pointer must not be used.
    records().erase(copy);
    auto& trees = fallingTrees();
    for (auto it = trees.begin(); it != trees.end(); ++it)
        if (it->tree.get() == copy) {
            trees.erase(it);
            return;
        }
}

}  // namespace

void treeCollision(const qvVector& impulse, qvNode* node, qvNode* other) {
    TreeWork* work = treeWork(node);
    if (!work || work->form != kTreeWorkingForm) return;
    // The push comes before the felling tests, so a hit too weak to fell still sways the tree. It
    // takes x and y, while the felling test uses the full length including z.
    pushTree(work->sway, node->radius, impulse.x, impulse.y);
    auto* tree = dynamic_cast<CallbackNode*>(node);
    // An impulse of exactly 5000 fells, for example (3000, 4000, 0). A tree already felled has
    // lost its collision pointer and stops here, as does a falling copy.
    if (!hitCallback || !tree || work->falling || !work->collision || length(impulse) < kTreeFellImpulse)
        return;
    qvMatrix world = identityMatrix;
    getNodeWorldMatrix(node, world);
    FellingTree felling;
    felling.standing = node;
    felling.collision = work->collision;
    felling.base = world.transformPoint(node->centre);
    CallbackNode* copy = fallingCopy(*tree, *work);
    felling.falling = copy;
    // The callback may reach the records; the work pointer is looked up
    // again afterwards.
    if (!hitCallback(felling, other)) {
        // A refusal destroys the copy again, so a callback that answers false must not have kept
        // felling.falling.
        forgetFallingCopy(copy);
        return;
    }
    TreeWork* fallen = treeWork(node);
    if (!fallen) return;
    // The null pointer marks the tree as felled for later hits. The node itself is not deleted
    // here; taking it out of the scene is left to the callback.
    fallen->collision = nullptr;
    if (fallen->shadow) fallen->shadow->setShown(false);
}

void setTreeHitCallback(TreeFellCallback callback) {
    hitCallback = callback;
}
TreeFellCallback treeHitCallback() {
    return hitCallback;
}

TreeWork* treeWork(const qvNode* node) {
    auto it = records().find(node);
    return it == records().end() ? nullptr : &it->second;
}

int treeDataForm(const qvNode* node) {
    // The record's form comes before the tag's word count, because a converted tree still counts
    // ten words. A node that is no callback node gives 0, which the draw refuses.
    if (const TreeWork* work = treeWork(node)) return work->form;
    const auto* tree = dynamic_cast<const CallbackNode*>(node);
    return tree ? tree->tag.wordCount : 0;
}

void defineTreeGenerator() {
    // The cast drops the function's signature, so the compiler will not notice here if the
    // parameters of drawTreesCallback change.
    NameTable::define(kTreeGeneratorName, reinterpret_cast<void*>(&drawTreesCallback));
}

int fallingTreeCount() {
    return static_cast<int>(fallingTrees().size());
}

void releaseTreeRecords() {
    // The records go before the copies whose addresses they are keyed by. Pointers from treeWork
    // end here, and a loaded tree drawn afterwards would be converted anew, with another shadow
    // and, if its bit is set, another collision node.
    records().clear();
    fallingTrees().clear();
}
