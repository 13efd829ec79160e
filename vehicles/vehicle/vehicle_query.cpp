// The vehicle's swept-sphere query: the body's sphere from the start of the
// step to where it is now, in the room it started in. An overturned
// vehicle, or one without a physical model, asks as any moving body does.
#include "physics/collision_query.h"
#include "render/node.h"
#include "vehicles/vehicle/model_view.h"
#include "vehicles/vehicle/vehicle.h"

int _Vehicle::fillQuery(NodeQuery& query) {
    if (!model || modelOverturned(*model)) return _MovingBox::fillQuery(query);
    NodeQuery q;
    q.matrix = identityMatrix;
    q.start = prevM.row[3];
    q.end = M.row[3];
    q.radius = radius;
    q.selfOwner = queryOwner();
    int r = 0;
    if (prevRoom) {
        r = prevRoom->collide(kSphereQuery, q);
        // Through a portal into no room: the vehicle has left the world and
        // is released; the query keeps the room it started in.
        if ((r & kCollidePortal) && !q.reachedNode) {
            q.reachedNode = prevRoom;
            releaseLater(1);
        }
        if (r & kCollideHit) queryToWorld(q);
    }
    query = q;
    return r;
}
