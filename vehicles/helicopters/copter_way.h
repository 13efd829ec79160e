// _Way: the route stack on which a police helicopter remembers the road
// nodes it has flown over, so that it can fly back along them. A road whose
// direction is not yet known is kept as a pair of its two end nodes (the
// pair flag on the lower entry); the stack grows as the helicopter enters
// new roads and unwinds when it flies back onto a road already on it.
#pragma once

#include <cstdint>

class CopterWorld;
struct qvVector;

class _Way {
public:
    static constexpr int kCapacity = 1000;

    // Results of PushPos.
    static constexpr int kAlreadyOnTop = 0;
    static constexpr int kUnwound = 1;
    static constexpr int kPushedPair = 2;
    static constexpr int kPushedA = 3;
    static constexpr int kPushedB = 4;
    static constexpr int kNoRoom = -1;
    static constexpr int kNoRoad = -2;
    static constexpr int kFullPair = -3;
    static constexpr int kFullSingle = -4;

    void clear() { top_ = -1; }
    // The pair (a, b) alone.
    void init(int a, int b);
    // The node i entries below the top (0 the top); 0 above the stack.
    int node(int depth) const;
    // The entry just below the top; -1 while the stack holds two or fewer.
    int below() const;
    // Removes the top entry (a pair whole) unless that would leave less than
    // one road; the new top node.
    int pop();
    // The new top index, or 0 when there is no room.
    int push(int a);
    int pushPair(int a, int b);
    // Swaps the two top entries, their pair flags with them.
    void swapTop();
    // Drops n entries when the stack holds more; the top node. A pull that
    // would split a pair ends the program.
    int PullNode(int n);
    // Records the road at a point of the named room (see the results
    // above). A full stack restarts from that road with a warning.
    int PushPos(CopterWorld& world, const char* roomName, const qvVector& p);

    int top() const { return top_; }
    bool pairAt(int index) const { return index >= 0 && index <= top_ && pair_[index] != 0; }
    int entry(int index) const { return index >= 0 && index <= top_ ? nodes_[index] : 0; }

private:
    int32_t nodes_[kCapacity] = {};
    uint8_t pair_[kCapacity] = {};
    int top_ = -1;
};
