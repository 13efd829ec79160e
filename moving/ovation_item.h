// The free-rolling roadside item (CartMovingItem, a sphere) and its scoring
// form, the ovation item: when a vehicle has touched it and it then touches
// a scoring node of the scene (an event of type 2, subtype 2, with a flag
// and a data block: the points as an int, then the name of the node that
// shows the score), the vehicle's player scores, the crowd cheers, the named
// node shows the score for two seconds of world clock, every station is told
// (message 10) and the item jumps back to its start, 10 above it.
#pragma once

#include "moving/moving_item.h"
#include "moving/roadside_kinds.h"

class qvNetWorld;

class CartMovingItem : public _MovingItem {
public:
    CartMovingItem(qvNetWorld* world, qvNode* anmObject, const RoadsidePlacement& at, int kind, int subtype,
                   int mode);
    CartMovingItem(qvNetWorld* world, qvNode* anmObject, const RoadsidePlacement& at, int kind, int subtype,
                   int mode, int netId);
    // Stores the record (when the registry holds the id).
    ~CartMovingItem() override;

    void run() override;

    int kind;
    int subtype;

private:
    void configure();
};

class _OvationItem : public CartMovingItem {
public:
    static constexpr int kIdle = 0;
    static constexpr int kScored = 1;
    static constexpr int kJumped = 2;
    static constexpr int kMaxNameLength = 100;
    static constexpr const char* cheerSound = "ovation1Sound";

    _OvationItem(qvNetWorld* world, qvNode* anmObject, const RoadsidePlacement& at, int kind, int subtype,
                 int mode);
    _OvationItem(qvNetWorld* world, qvNode* anmObject, const RoadsidePlacement& at, int kind, int subtype,
                 int mode, int netId);

    void run() override;
    // Hits reported by other stations are ignored while a score is pending.
    void receiveHitMessage(const uint8_t* body, int length) override;
    // Each contact of the host's step and each hit it takes, reported by
    // another station too: a vehicle's touch, or a scoring node.
    void emptyHandler(const NodeQuery* contact) override;
    void onHit(const NodeQuery& contact);
    // The moving-item messages, then the score (10) from the item's host.
    int receiveNetMessage(const uint8_t* message, int length) override;
    // The score on this station: the vehicle's player (when the vehicle is
    // hosted here), the cheer and the shown node.
    void ovation(int vehicleId, int points, const char* name);

    int lastToucher = -1;  // vehicle id, -1 for none
    qvNode* homeRoom = nullptr;
    qvMatrix homeMatrix;
    int scoreState = kIdle;
    qvNode* shownNode = nullptr;
    double shownTime = 0;

private:
    void setup();
    void sendScore(int vehicleId, int points, const char* name, size_t nameLength);
};
