// Damage entries of moving boxes.
#include "moving/damage_entry.h"

#include <algorithm>
#include <cmath>

#include "moving/moving_item.h"

namespace {

// Keeps a part's continuous damage and its shown child in step. Value changes derive the index
// here by truncation, while setIndex derives the value from the child. With maxIndex 4, a value of
// 0.99 still gives child 3.
int indexOf(const DamageEntry& e, float value) {
    return static_cast<int>(static_cast<float>(e.maxIndex) * value);
}

}  // namespace

void DamageEntry::setIndex(int i) {
    if (i < 0 || i > maxIndex) return;
    index = i;
    // A switch with a single child has nothing but its intact state.
    value = maxIndex > 0 ? static_cast<float>(i) / static_cast<float>(maxIndex) : 0.0f;
}

void DamageEntry::setValue(float x) {
    // Written as a negated test so that NaN, which fails both comparisons, is turned away too.
    if (!(x >= 0 && x <= 1)) return;
    value = x;
    index = indexOf(*this, x);
}

int DamageEntry::addImpact(float a) {
    value = std::min(1.0f, value + a * factor);
    index = indexOf(*this, value);
    return index;
}

int moveControlRecord(DamageEntry& e, float* amount, float price) {
    if (*amount == 0) return 0;
    // Must come before the steps below, which divide by price.
    if (price == 0) {
        e.value = 0;
        e.index = 0;
        return 1;
    }
    const float m = price * e.value;
    if (*amount > 0) {
        // A repair: toward 0, never past it.
        if (std::fabs(m) <= *amount) {
            e.value = 0;
            e.index = 0;
            *amount -= std::fabs(m);
            return 0;
        }
        // With price 100, value 0.5 and a budget of 20, the step is 0.2 and 0.3 remains.
        const float step = *amount / price;
        e.value = e.value > 0 ? std::max(0.0f, e.value - step) : std::min(0.0f, e.value + step);
        e.index = indexOf(e, e.value);
        *amount = 0;
        return 1;
    }
    // Damage: away from 0 on the entry's side; 0 counts as the negative one.
    const bool negative = e.value <= 0;
    // Cost of the way left to the end: value 0.5 at price 100 leaves 50, so a budget of −80 ends
    // at −30.
    const float k = (1 - std::fabs(e.value)) * price;
    if (std::fabs(*amount) < k) {
        const float step = std::fabs(*amount) / price;
        e.value = std::clamp(negative ? e.value - step : e.value + step, -1.0f, 1.0f);
        e.index = indexOf(e, e.value);
        *amount = 0;
        return 1;
    }
    *amount += std::fabs(k);
    e.index = e.maxIndex;
    e.value = negative ? -1.0f : 1.0f;
    return 0;
}

float impactDeformation(float b) {
    // The dip is deepest at b = 10, which gives 10 × 0.04 × 11 = 4.4.
    const float bell = 0.04f * (b - 10);
    return b * (1 - 0.96f * std::exp(-bell * bell)) * (15 * b / (b + 5) + 1);
}

_MovingItem* validMovingItemRef(const void* item) {
    return validMovingItem(item);
}
