// The messages of the moving items: the events that replication does not
// carry. A local body hitting a guest copy hands the hit to the body's host
// (type 1), a body woken by a hit or put to rest says so (types 3 and 4),
// and a roadside node knocked over moves on every station (type 12). All
// travel on one channel (a data record whose id is movingItemChannelId,
// 980), each alone in a packet sent to every station and recorded.
//
// Every message starts with the message id of the body that must handle it
// and the message type (little-endian int32 each). A received message is
// checked against its length before anything of it is used; a message that
// is too short, names a node without its end, carries values no body may
// take, or would move a node that is not a falling roadside node is refused
// with a warning, never applied.
#pragma once

#include <cstdint>

namespace item_message {

constexpr int kHit = 1;
constexpr int kWoken = 3;
constexpr int kAtRest = 4;
constexpr int kNodeFallen = 12;
// The roadside objects' own: a score of the ovation item, and the model
// variant of a roadside object.
constexpr int kScore = 10;
constexpr int kClusterVariant = 13;
constexpr int kEvent = 2;  // the first word of the unused event record

constexpr int kHeaderSize = 8;
// Type 1: the hitter's id, a 208-byte contact block of which only the point
// (message offset 64) and the normal (76) mean anything, the step, the hit
// body's matrix, V and iW as the sender sees them.
constexpr int kHitSize = 296;
constexpr int kHitterOffset = 8;
constexpr int kContactOffset = 12;
constexpr int kContactSize = 208;
constexpr int kContactPointOffset = 64;
constexpr int kContactNormalOffset = 76;
constexpr int kStepOffset = 220;
constexpr int kMatrixOffset = 224;
constexpr int kVOffset = 272;
constexpr int kIWOffset = 284;
// Type 12: the node's name with its zero (shorter than 100 characters),
// then its new local matrix, unaligned.
constexpr int kNameOffset = 8;
constexpr int kMaxNameLength = 99;
constexpr int kMatrixSize = 48;
constexpr int nodeFallenSize(int nameLength) {
    return nameLength + 57;
}
constexpr int kEventSize = 16;

}  // namespace item_message

// The handler of the world's chain of received data records: a record on
// the moving items' channel goes to the body whose message id it names.
// 1 when a body took it; 0 for another channel or an id no body has.
int routeNetMessage(int channelId, const void* data, int length);
