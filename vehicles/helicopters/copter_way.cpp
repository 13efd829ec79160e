// The helicopter's route stack.
#include "vehicles/helicopters/copter_way.h"

#include "engine/warning_log.h"
#include "physics/fatal_report.h"
#include "vehicles/helicopters/copter_world.h"

void _Way::init(int a, int b) {
    nodes_[0] = a;
    nodes_[1] = b;
    pair_[0] = 1;
    pair_[1] = 0;
    top_ = 1;
}

int _Way::node(int depth) const {
    if (depth < 0 || depth > top_) return 0;
    return nodes_[top_ - depth];
}

int _Way::below() const {
    return top_ <= 1 ? -1 : nodes_[top_ - 1];
}

// A pair goes whole: with a flag on entry 3 and the top at 4, the top becomes 2. A pair on entries
// 1 and 2 stays, as only node 0 would be left.
int _Way::pop() {
    if (top_ > 1) {
        if (pair_[top_ - 1] && top_ == 2) return nodes_[top_];
        --top_;
        if (pair_[top_]) --top_;
    }
    return top_ >= 0 ? nodes_[top_] : 0;
}

int _Way::push(int a) {
    if (top_ + 1 >= kCapacity) return 0;
    ++top_;
    nodes_[top_] = a;
    pair_[top_] = 0;
    return top_;
}

int _Way::pushPair(int a, int b) {
    // Room for both is checked first, so a full stack never keeps half a pair.
    if (top_ + 2 >= kCapacity) return 0;
    push(a);
    pair_[top_] = 1;
    return push(b);
}

void _Way::swapTop() {
    if (top_ < 1) return;
    const int32_t n = nodes_[top_];
    nodes_[top_] = nodes_[top_ - 1];
    nodes_[top_ - 1] = n;
    const uint8_t f = pair_[top_];
    pair_[top_] = pair_[top_ - 1];
    pair_[top_ - 1] = f;
}

int _Way::PullNode(int n) {
    if (top_ > n) {
        top_ -= n;
        if (pair_[top_]) fatalDynamicError("_Way::PullNode");
    }
    return top_ >= 0 ? nodes_[top_] : 0;
}

int _Way::PushPos(CopterWorld& world, const char* roomName, const qvVector& p) {
    const int roomId = world.findRoomId(roomName);
    if (roomId < 0) return kNoRoom;
    CopterRoad road;
    if (!world.roadAt(roomId, p, road)) return kNoRoad;
    const int A = road.nodeA, B = road.nodeB;
    auto isRoad = [&](int x, int y) { return (x == A && y == B) || (x == B && y == A); };

    // Already on the stack: unwind to it. The search stays within the
    // stack, so a road at node 0 is found like any other.
    for (int i = 0; i + 1 <= top_; ++i) {
        if (isRoad(node(i), node(i + 1))) {
            // PullNode ends the program if the new top carries a pair flag, so the flag is cleared
            // before unwinding.
            pair_[top_ - i] = 0;
            PullNode(i);
            return i > 0 ? kUnwound : kAlreadyOnTop;
        }
    }

    // A new road. When it leaves the top pair through the lower node, that
    // node becomes the top before it is taken off.
    const int s0 = node(0), t = node(1);
    const bool topIsPair = top_ >= 1 && pair_[top_ - 1];
    // The swap carries the flag to the top, so PullNode(1) does not stop at a flagged entry. From
    // init(4, 7), a road 4-9 swaps to 7, 4; nothing is pulled from so short a stack, and pushing 9
    // gives 7, 4, 9.
    if (topIsPair && A != s0 && B != s0 && (A == t || B == t)) swapTop();
    if (A == t || B == t) PullNode(1);

    // Read again, because the swap or the pull may have changed the top.
    const int s = node(0);
    int result;
    int pushed;
    if (A != s && B != s) {
        result = kPushedPair;
        pushed = pushPair(A, B);
        if (!pushed) result = kFullPair;
    } else {
        result = B == s ? kPushedA : kPushedB;
        pushed = push(B == s ? A : B);
        if (!pushed) result = kFullSingle;
    }
    if (!pushed) {
        warning("_Way::PushPos: the way is full; it starts again from this road", kCapacity);
        // The caller still gets the full result, although the stack now holds this road.
        init(A, B);
    }
    return result;
}
