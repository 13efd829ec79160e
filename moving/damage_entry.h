// DamageEntry: one damageable part of a moving box. The part's switch node
// shows the intact part at child 0 and ever worse damage up to `maxIndex`;
// `value` is the continuous damage behind the shown child. Vehicles and the
// roadside objects with damage nodes fill a table of them, move them by
// impacts and repairs and keep their values in their state vectors.
#pragma once

class qvNode;
class _MovingItem;

struct DamageEntry {
    qvNode* node = nullptr;  // the switch that shows the part (may be null)
    int index = 0;           // shown child: maxIndex × value, truncated toward zero
    int maxIndex = 0;        // the most damaged child
    float value = 0;         // 0..1 (−1..1 after a negative move)
    float factor = 0;        // damage per unit of impact; price per unit of a move

    // i within 0..maxIndex: shows child i, value i / maxIndex; else nothing.
    void setIndex(int i);
    // x within 0..1: value x and its child; else nothing.
    void setValue(float x);
    // value += a × factor, at most 1 (no lower limit); the new index.
    int addImpact(float a);
};

// Moves the entry's value against a budget at `price` per unit. A positive
// *amount repairs toward 0, a negative one damages away from 0 (a value of 0
// counts as the negative side). What is spent leaves *amount. 1 when the
// budget is used up, 0 when an end (0, or ±1) was reached first.
int moveControlRecord(DamageEntry& entry, float* amount, float price);

// The deformation an impact does, from the excess b of its velocity change
// over the 2 m/s that bodies take without harm: small knocks barely dent,
// hard ones grow fast, b × (1 − 0.96 e^−(0.04 (b − 10))²) × (15 b / (b + 5) + 1).
float impactDeformation(float excess);

// The item when it is still a moving body of the world, else null: for
// callers that remember a body across frames.
_MovingItem* validMovingItemRef(const void* item);
