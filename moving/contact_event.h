// Contact events of sharp objects. Roadside things that a body can knock
// over or damage (sign posts, traffic lights, radars, street lamps, trees,
// the pumps of filling stations) carry sharp objects with an event. When a
// body touches one, the collision hands the event to the body
// (_MovingItem::receiveEvent), which keeps it until the contact is answered
// later in the same try (_MovingItem::processContactEvent): a pump blows up
// at once, a tree sways, a post tilts or falls and the fall goes to every
// station as a "node fallen" message.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/math.h"

class qvNode;

// Subtypes of the events of type 2.
namespace contact_event {
constexpr int kType = 2;
constexpr int kPost = 1;
constexpr int kTree = 2;
constexpr int kPump = 3;
constexpr int kTrafficLight = 4;
constexpr int kRadar = 5;
constexpr int kStreetLamp = 6;

// Impulses (mass × speed): below the threshold nothing falls; at the limit
// a node falls by the largest angle.
constexpr float kThreshold = 5000;
constexpr float kLimitLight = 20000;  // posts, traffic lights
constexpr float kLimitHeavy = 40000;  // radars, lamps
// A body faster than this blows a pump up.
constexpr float kPumpSpeed = 5;
// The event record of a station: kind 32, its number in the second word.
constexpr int kStationEventKind = 32;
}  // namespace contact_event

// One contact of a body with a sharp object that carries an event; built
// by the collision, not stored.
struct Event {
    int type = 0;
    int subtype = 0;
    int flag = 1;
    qvNode* node = nullptr;         // the node that falls
    qvNode* sharpObject = nullptr;  // the sharp object touched
    qvVector point;                 // the last contact point of the try
    // The event's data after its first word: a pump number, a radar's
    // object id, two node names.
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    qvNode* treeNode = nullptr;  // a tree's event: the tree
};

struct TagRecord;
// The node callback of the station search: a node whose event record has
// kind 32 stores its number into *(int*)data.
void findEventNumber(TagRecord* record, void* data);
