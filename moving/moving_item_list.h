// The global list of moving items: every moving body of the world, newest
// first. A body links itself in when it is built and out when it is
// destroyed; the neighbour search, the message router and the destructors
// walk it from its head.
//
// The links are a small intrusive pair kept inside each body. When the
// engine's intrusive lists land, MovingListLink becomes their self-linking
// item (put first into the list head) and the four functions below keep
// their names; nothing else walks the links.
#pragma once

#include <cstdint>

class _MovingItem;

struct MovingListLink {
    MovingListLink* prev = nullptr;
    MovingListLink* next = nullptr;
    _MovingItem* item = nullptr;
    // Rises with every link: the larger, the newer the body.
    uint64_t order = 0;
};

// The head word of the list: the newest body's link, or null.
extern MovingListLink* movingItems;

// Links the body's link in front of the head: it becomes the newest.
void linkMovingItem(MovingListLink& link, _MovingItem* item);
// Unlinks the body; the head moves on when it named it.
void unlinkMovingItem(MovingListLink& link);

// The bodies in list order (newest first) as one array, for the searches
// that walk the whole list many times a frame; kept until the list changes.
struct MovingItemArray {
    _MovingItem* const* items;
    int count;
};
MovingItemArray movingItemArray();

inline _MovingItem* firstMovingItem() {
    return movingItems ? movingItems->item : nullptr;
}
inline _MovingItem* nextMovingItem(const MovingListLink& link) {
    return link.next ? link.next->item : nullptr;
}
