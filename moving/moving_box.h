// _MovingBox: the moving item whose collision shape is a box, given by a
// set of collision points and a set of collision planes in the body frame.
// Every vehicle and every roadside object that can be knocked over is one.
//
// A box collides at one of four details: 0 none, 1 a segment test of the
// body's motion, 2 as a ball (its sphere), 3 as a box (its points and
// planes). It starts at 3. Details 0 and 1 are set at once; a request for 2
// or 3 waits in `try_set_box` until check_box_modes finds the body free
// (no overlapping neighbour for 2; box points out of the world for 3).
//
// The owner sets a box up after construction in this order: `boxKind`, the
// points (add_col_point), the node-frame planes (`nodeColPlanes[i].set`,
// `nColPlanes`), updateCollisionPlanes, then the point set, the mode bits
// and the detail it wants.
#pragma once

#include "moving/damage_entry.h"
#include "moving/moving_item.h"

// One collision plane: n·x + d = 0, n the unit outward normal; `foot` is
// the point of the plane nearest the frame origin, −d·n.
struct ColPlane {
    qvVector n;
    float d = 0;
    qvVector foot;

    // The owner passes a unit normal.
    void set(float a, float b, float c, float dist);
};

// A plane the vehicles fill and the point sweep reads: a slab of
// half-thickness `halfThickness` about the plane through `point` with unit
// normal `normal` (both sides of it when `twoSided`), and a height above
// which, measured along normal × `second`, nothing is looked for.
struct BoxAuxPlane {
    float halfThickness = 0;
    float height = 0;
    qvVector point;
    qvVector normal;
    qvVector second;
    int twoSided = 0;
};

class _MovingBox : public _MovingItem {
public:
    static constexpr int kMaxBoxPoints = 20;
    static constexpr int kMaxBallPoints = 4;
    static constexpr int kMaxColPlanes = 20;
    // Collision details.
    static constexpr int kDetailNone = 0;
    static constexpr int kDetailSegment = 1;
    static constexpr int MOVE_BOX_AS_BALL = 2;
    static constexpr int MOVE_BOX_AS_BOX = 3;
    // boxKind.
    static constexpr int kPlainBox = 0;
    static constexpr int kRoadsideObject = 1;
    static constexpr int kVehicle = 2;
    static constexpr int kTree = 3;
    // modeWord bits the box adds to the item's.
    static constexpr int kModeViewerDetail = 1;
    static constexpr int kModeHelicopter = 0x100;
    // pointContactFlags.
    static constexpr int kPointTouching = 1;
    static constexpr int kPointTouched = 2;

    // The item's two forms (owner and guest copy), with the body's initial
    // restitution and friction against walls.
    _MovingBox(qvNetWorld* world, qvNode* room, qvNode* node, const qvMatrix& nodeMatrix,
               const qvMatrix& bodyMatrix, float radius, int mode, float restitution, float friction);
    _MovingBox(qvNetWorld* world, qvNode* room, qvNode* node, const qvMatrix& nodeMatrix,
               const qvMatrix& bodyMatrix, float radius, int netId, int mode, float restitution,
               float friction);
    // Frees an owned damage table.
    ~_MovingBox() override;

    // ---- the item's seams
    int collisionDetail() const override { return boxCollisionDetail; }
    int activeCollisionPoints(qvVector* out) const override;
    // Switches every ball point on; the number of ball points.
    void enableBallPoints() override { (void)enableAllBallPoints(); }
    // The render operation of the body's node: the damage table shown, the
    // item's render operation, then at road-trace level 2 the collision
    // view (box_collision_view.cpp).
    int renderNode(int flags, RenderContext* context) override;
    // The collision of a try by the detail: none, the segment test, the
    // sphere, or the box points (box_collision.cpp).
    int pointCollision(const qvMatrix& tried, float* ts, float* depth, NodeQuery* query, int flags) override;

    // ---- the box's motion (box_motion.cpp)
    using _MovingItem::make_new_Pos;
    // Gravity with resting contacts: tipping about a contact point, sliding
    // along the contact plane, or the fall to the ground timed to the step;
    // `blend` mixes the time of fall (0) with the whole step (1).
    void make_new_Pos(float blend);
    // Detail 0 moves at once without collision (0); the others iterate (1),
    // detail 1 with move flag 4 and detail 2 with move flag 2.
    int Move_1(float dt, int* flags) override;
    // Each try: the tried matrix corrected against the last contacts.
    int MoveItem_2_1_3(int flags) override;
    // The commit: upright settling at detail 2, resting, damping on three
    // resting points.
    void Move_3(int unused) override;
    // The tried matrix rested on the plane (n, P): lifted so that no face or
    // point lies in it, and a face lying nearly flat turned flat.
    qvMatrix fitToPlane(const qvMatrix& tried, const qvMatrix& triedInverse, const qvVector& normal,
                        const qvVector& point) override;
    // Lifted so that the active points not left out lie 0.01 above the plane.
    qvMatrix liftOffPlane(const qvMatrix& tried, const qvMatrix& triedInverse, const qvVector& normal,
                          const qvVector& point, const int* leaveOut);
    // Places the box on the plane (point P, normal n).
    virtual void placeOnPlane(const qvVector& P, const qvVector& n);
    // Onto the surface below (up to 95 m); 1 when placed.
    int dropToGround();
    // Plane fits of the current move.
    int fitCount = 0;

    // ---- operations the box adds
    // Forgets the damage table without freeing it (the owner keeps it).
    virtual void clearDamageTable();
    // Shows every entry's index on its switch node; the number of entries.
    virtual int applyDamageTable();

    // ---- points
    // Appends a box point (which 0) with its kind, or an enabled ball point
    // (which non-zero); the new count, 0 when that set is full.
    int add_col_point(int which, const qvVector& point, int kind);
    int enableAllBallPoints();
    // Switches the active point set. 1 at once; 0 only once the box points
    // can be pushed out of the world with at most two pushes, else the body
    // goes back to where it was and the ball points stay active.
    void setPointSet(int set);

    // Iterators: the next item and its 1-based index; after the last one 0,
    // and the next call starts again. A caller that stops early drains the
    // iterator (calls until 0) before the next walk.
    int nextPoint(qvVector& point);  // the active set
    int nextBoxPoint(qvVector& point);
    int nextBallPoint(qvVector& point);  // enabled ball points only
    int nextColPlane(ColPlane& plane);
    // Plane `index` of the body-frame planes; 0 when there is none.
    int get_col_plane(ColPlane& plane, int index) const;

    // The body-frame planes from the node-frame ones, the least distance of
    // a plane from the body origin and the bounds of all points.
    void updateCollisionPlanes();

    // ---- modes and detail
    void setModeBit(int bit);    // 1, 2 or 8
    void clearModeBit(int bit);  // 1, 2, 4 or 8
    // 0 or 1 at once; 2 or 3 as a request; anything else stops the program.
    void set_Box_Collision_Detail(int flag);
    // 0..3 at once; any value clears the request.
    void reset_Box_Collision_Detail(int flag);
    // Once per frame before the move: raises the detail near the viewer
    // and grants a pending request when the body is free.
    void check_box_modes();
    // The first neighbour whose sphere overlaps this body's, or null.
    _MovingItem* findSphereOverlap() const;
    // The six nearest moving items, leaving out the coupled body.
    void findNeighbours() override { collectNeighbours(coupledBody); }

    // ---- damage
    // Adds an impact to entry i; 1 (and the counts raised) when its shown
    // child changed, 0 otherwise or for a bad index.
    int setDamageState(int i, float amount, int* changed, int* finished);
    // The burst of pieces an impact at `point` (world; `local` in the body
    // frame) throws when it changed `changed` entries, `finished` of them to
    // their end: 4, 7 or 10 pieces, twice as many and larger, and thrown
    // faster, when something broke off. Nothing when nothing changed.
    void throwCarParts(const qvVector& point, const qvVector& local, int changed, int finished, int flag);

    // ---- the box
    int boxKind = kPlainBox;
    int nBoxPoints = 0;
    int nBallPoints = 0;
    int boxPointCursor = 0;
    int ballPointCursor = 0;
    int pointSet = 0;  // 0 box points, 1 ball points
    qvVector boxPoints[kMaxBoxPoints];
    qvVector ballPoints[kMaxBallPoints];
    int ballPointOn[kMaxBallPoints] = {};
    int boxPointKind[kMaxBoxPoints] = {};
    int boxCollisionDetail = MOVE_BOX_AS_BOX;
    int try_set_box = 0;
    ColPlane colPlanes[kMaxColPlanes];      // body frame
    ColPlane nodeColPlanes[kMaxColPlanes];  // node frame, set by the owner
    // Least x, greatest x, greatest y, least y, greatest z, least z.
    float pointBounds[6] = {};
    int nColPlanes = 0;
    int colPlaneCursor = 0;
    float planeRadius = 0;
    BoxAuxPlane auxPlane;
    int pointContactFlags[kMaxBoxPoints] = {};
    NodeQuery pointContacts[kMaxBoxPoints];
    // The tractor or semitrailer coupled to this vehicle (not owned): the
    // two never collide with each other.
    _MovingBox* coupledBody = nullptr;
    int nDamageEntries = 0;
    DamageEntry* damageTable = nullptr;  // owned when nDamageEntries != 0
    // A box without planes has no inside; the contact tests say so once.
    int warnedWithoutPlanes = 0;

private:
    void constructBox(float restitution, float friction);
};

// The box of a moving item, or null when it is not one.
_MovingBox* asMovingBox(_MovingItem* item);
const _MovingBox* asMovingBox(const _MovingItem* item);
