// The effects' road of polygons.
#include "testkit/effect_road.h"

#include <vector>

#include "render/group_nodes.h"

namespace testkit {

// Lays the road in rows along y, 2 tiles across and 55 along (220 m / 4 m), which makes 110
// separate polygons under one road group.
EffectRoad::EffectRoad() : room(scene.cluster("room0001")) {
    qvGroupNode* road = scene.road(room);
    for (float y = kStart; y < kEnd; y += kTile)
        for (float x = -kHalfWidth; x < kHalfWidth; x += kTile)
            scene.addPolygon(road,
                             {{x, y, 0}, {x + kTile, y, 0}, {x + kTile, y + kTile, 0}, {x, y + kTile, 0}});
}

}  // namespace testkit
