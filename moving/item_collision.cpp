// Collision responses of moving items.
#include "moving/item_collision.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "moving/moving_item.h"
#include "moving/moving_trace.h"
#include "net/net_hooks.h"
#include "physics/collision_response.h"
#include "physics/fatal_report.h"
#include "physics/geometry.h"
#include "physics/physics_clock.h"
#include "render/node_query.h"

namespace {

// The wall answer keeps the body this far off the surface beyond the
// query's radius.
constexpr float kStandOff = 0.001f;
// A rolling ball loses this share of its normal speed change as friction;
// its other spin decays by 0.7, a sliding ball's by 0.8, per tenth second.
constexpr float kBallFriction = 0.1f;
constexpr float kRollDecay = 0.7f;
constexpr float kSlideDecay = 0.8f;
// The move step lifts a body that touched a plane to this height above it
// before its next try; a rebound slower than a fall through that height
// gains is the lift's own, and a ball with no more than that settles.
constexpr float kContactLift = 0.01f;
// Two bodies: input speeds above 100 count as 50, input spins above 30 as
// 10 (for the checks); the exchange is damped to a fifth; at most 1 % more
// energy after the hit.
constexpr float kItemFastSpeed = 100, kItemSpeedTaken = 50;
constexpr float kItemFastSpin = 30, kItemSpinTaken = 10;
constexpr float kImpulseShare = 0.2f;
constexpr float kEnergyRise = 1.01f;
constexpr float kEnergyDamp = 0.1f;
constexpr float kAxisSine = 0.001f;
constexpr float kInertiaShare = 0.33f;

bool hasInertia(const _MovingItem* item) {
    const qvVector& I = item->out.inertia;
    return I.x > 0 && I.y > 0 && I.z > 0;
}

// A body without inertia meets a wall as a point mass: its normal speed
// leaves the surface scaled by e, its spin is kept.
void pointMassBounce(_MovingItem* item, const qvVector& normal, float e, const char* text) {
    const qvVector v = item->V;
    const float vn = dot(v, normal);
    if (vn >= 0) return;
    item->set_V(v - normal * vn + normal * (e * -vn), text);
}

qvVector limitLength(const qvVector& v, float above, float taken) {
    const float l = length(v);
    return l > above ? v * (taken / l) : v;
}

float energy(float m, const qvVector& I, const qvVector& v, const qvVector& w) {
    return 0.5f * (m * lengthSquared(v) + dot(w, mulComponents(I, w)));
}

bool outside(const qvVector& v, float limit) {
    return std::fabs(v.x) > limit || std::fabs(v.y) > limit || std::fabs(v.z) > limit;
}

}  // namespace

void perform_wall_collision(_MovingItem* item, const NodeQuery& contact, qvMatrix& matrix) {
    const qvVector& n = contact.hitNormal;
    const qvVector c = contact.hitPoint + n * (contact.radius + kStandOff);
    matrix = item->outM;
    const qvVector p = matrix.row[3];
    matrix.row[3] = p - n * dot(p - c, n);
    const qvVector v = item->out.V;
    const float vn = dot(v, n);
    const qvVector newV = (v - n * vn) + n * (item->wallRestitution * std::fabs(vn));
    Check_V(newV, "perform_wall_collision", _MovingItem::kMaxSpeed);
    item->set_V(newV, "perform_wall_collision");
}

void perform_bwc(_MovingItem* item, const NodeQuery& contact, const qvMatrix& matrix) {
    const qvVector& n = contact.hitNormal;
    const qvVector v = item->V;
    const float vn = dot(v, n);
    const qvVector vt = v - n * vn;
    const qvVector t = normalize(vt);
    const float dt = physicsDt();
    const float e = item->wallRestitution;
    float s = length(vt) - kBallFriction * std::fabs(-vn - e * vn);
    qvVector w;
    if (s > 0) {
        // Rolling: the spin about the rolling axis follows the speed.
        const qvVector axis = normalize(rotate(cross(n, t), inverse(matrix)));
        const qvVector rest = item->iW - axis * dot(item->iW, axis);
        const float r = item->out.innerRadius;
        w = rest * std::pow(kRollDecay, 10 * dt);
        if (r > 0) w += axis * (s / r);
    } else {
        s = 0;
        w = item->iW * std::pow(kSlideDecay, 10 * dt);
    }
    float rebound = -e * vn;
    if (vn < 0 && rebound * rebound < 2 * std::fabs(item->gravity.z) * kContactLift) rebound = 0;
    const qvVector newV = t * s + n * rebound;
    Check_V(newV, "perform_bwc #1", _MovingItem::kMaxSpeed);
    item->set_V(newV, "perform_bwc #2");
    item->set_iW(w, "perform_bwc #3");
}

void perform_mi_wall_rough_collision(_MovingItem* item, const qvVector& point, const qvVector& normal) {
    if (!hasInertia(item)) {
        pointMassBounce(item, normal, item->wallRestitution, "perform_mi_wall_rough_collision#1");
        return;
    }
    qvVector v, w;
    const qvMatrix& m = item->outM;
    perform_rough_collisionM(m, inverse(m), item->V, item->iW, item->out.inertia, point, normal,
                             item->out.mass, item->wallRestitution, 0, v, w);
    item->set_V(v, "perform_mi_wall_rough_collision#1");
    item->set_iW(w, "box_wall_mi_col#2");
}

void perform_mi_wall_smooth_collision(_MovingItem* item, const qvVector& point, const qvVector& normal) {
    if (!hasInertia(item)) {
        pointMassBounce(item, normal, item->wallFriction, "perform_mi_wall_smooth_collision#1");
        return;
    }
    qvVector v, w;
    const qvMatrix& m = item->outM;
    perform_smooth_collisionM(point, normal, m, inverse(m), item->out.mass, item->wallFriction, 1, item->V,
                              item->iW, item->out.inertia, v, w);
    // Friction on the sliding: twice the normal speed change.
    const float d = 2 * std::fabs(dot(v - item->V, normal));
    const float vn = dot(v, normal);
    const qvVector vt = v - normal * vn;
    const float s = std::max(0.0f, length(vt) - d);
    item->set_V(normalize(vt) * s + normal * vn, "perform_mi_wall_smooth_collision#1");
    item->set_iW(w, "mi_wall_smooth_col#2");
}

namespace {

// One body's side of a hit of two bodies.
struct HitSide {
    _MovingItem* item;
    qvMatrix m, mInv;
    qvVector r, rHat;
    float rLength;
    float mass;
    qvVector I;
    qvVector V;       // after the speed limit; the centre-of-mass frame from step 4 on
    qvVector checkW;  // iW after the spin limit, for the checks and the report
    qvVector omega;   // world angular velocity
    // Decompositions about the contact.
    qvVector Vt, omegaR, omegaP, omegaTP, S, SHat;
    float sigma, w, u, J, g, gOverR;
    // Results.
    qvVector newV, newW;

    HitSide(_MovingItem* i, const qvVector& p) : item(i) {
        m = i->outM;
        mInv = inverse(m);
        r = p - m.row[3];
        rLength = length(r);
        rHat = normalize(r);
        mass = i->out.mass;
        I = i->out.inertia;
        omega = rotate(i->iW, m);
        V = limitLength(i->V, kItemFastSpeed, kItemSpeedTaken);
        checkW = limitLength(i->iW, kItemFastSpin, kItemSpinTaken);
    }

    void decompose(const qvVector& n) {
        Vt = V - n * dot(V, n);
        omegaR = rHat * dot(omega, rHat);
        omegaP = omega - omegaR;
        const qvVector omegaT = omega - n * dot(omega, n);
        omegaTP = omegaT - rHat * dot(omegaT, rHat);
        S = cross(n, rHat);
        sigma = length(S);
        w = (dot(S, omegaTP) > 0 ? 1.0f : -1.0f) * length(omegaTP);
        u = -dot(V, n);
        if (sigma > kAxisSine) {
            SHat = S / sigma;
            const qvVector s = rotate(SHat, mInv);
            J = std::fabs(dot(s, mulComponents(I, s)));
        } else {
            SHat = S;
            J = kInertiaShare * (I.x + I.y + I.z);
        }
        // Without inertia the body takes the hit as a point mass.
        gOverR = J > 0 ? sigma * mass / J : 0;
        g = gOverR * rLength;
    }
};

void appendBody(char* text, size_t size, const HitSide& s, int index) {
    const size_t used = std::strlen(text);
    if (used >= size) return;
    const char* fmt = index == 1
                          ? "\n%s \nV1=%f %f %f iW1=%f %f %f \nI1=%f %f %f\nout.V1=%f %f %f out.iW1=%f %f %f "
                            "\nM1=%f %f %f \n%f %f %f \n%f %f %f \n%f %f %f "
                          : "\n%s \nV2=%f %f %f iW2=%f %f %f \nI2=%f %f %f\nout.V2 =%f %f %f out.iW2=%f %f "
                            "%f \nM2=%f %f %f \n%f %f %f \n%f %f %f \n%f %f %f ";
    const _MovingItem& i = *s.item;
    auto d = [](float f) { return static_cast<double>(f); };
    std::snprintf(text + used, size - used, fmt, itemName(i), d(s.V.x), d(s.V.y), d(s.V.z), d(s.checkW.x),
                  d(s.checkW.y), d(s.checkW.z), d(s.I.x), d(s.I.y), d(s.I.z), d(i.out.V.x), d(i.out.V.y),
                  d(i.out.V.z), d(i.out.iW.x), d(i.out.iW.y), d(i.out.iW.z), d(s.m.row[0].x), d(s.m.row[0].y),
                  d(s.m.row[0].z), d(s.m.row[1].x), d(s.m.row[1].y), d(s.m.row[1].z), d(s.m.row[2].x),
                  d(s.m.row[2].y), d(s.m.row[2].z), d(s.m.row[3].x), d(s.m.row[3].y), d(s.m.row[3].z));
}

[[noreturn]] void reportWildHit(const HitSide& a, const HitSide& b, const qvVector& p, const qvVector& n,
                                float k) {
    auto d = [](float f) { return static_cast<double>(f); };
    char bodies[2048] = "";
    appendBody(bodies, sizeof bodies, a, 1);
    appendBody(bodies, sizeof bodies, b, 2);
    char contact[512];
    std::snprintf(contact, sizeof contact, "col.p=%f %f %f col.n=%f %f %f \nk=%f m1=%f m2=%f", d(p.x), d(p.y),
                  d(p.z), d(n.x), d(n.y), d(n.z), d(k), d(a.mass), d(b.mass));
    char text[4096];
    std::snprintf(text, sizeof text,
                  "item_item_col#5 \nV1_=%f %f %f iW1_=%f %f %f \nV2_=%f %f %f iW2_=%f %f %f \n%s%s%s",
                  d(a.newV.x), d(a.newV.y), d(a.newV.z), d(a.newW.x), d(a.newW.y), d(a.newW.z), d(b.newV.x),
                  d(b.newV.y), d(b.newV.z), d(b.newW.x), d(b.newW.y), d(b.newW.z), contact, bodies, "");
    fatalDynamicError(text);
}

}  // namespace

void item_item_col(_MovingItem* item1, const NodeQuery& contact, _MovingItem* item2) {
    const qvVector p = contact.hitPoint;
    qvVector n = contact.hitNormal;
    const float k = kItemRestitution;
    HitSide a(item1, p), b(item2, p);

    Check_V(a.V, "item_item_col V1 #-1 \n", _MovingItem::kMaxSpeed);
    Check_V(b.V, "item_item_col V2 #-2 \n", _MovingItem::kMaxSpeed);
    Check_V(a.checkW, "item_item_col iW1 #-1 \n", kItemFastSpin);
    Check_V(b.checkW, "item_item_col iW2 #-2 \n", kItemFastSpin);

    // In the frame of the centre of mass; n points from the contact to body 1.
    const qvVector Vcm = (a.V * a.mass + b.V * b.mass) / (a.mass + b.mass);
    a.V -= Vcm;
    b.V -= Vcm;
    if (dot(a.r, n) > 0) n = -n;
    a.decompose(n);
    b.decompose(n);

    const float bb = a.mass * (b.sigma * b.g + 1) / b.mass + a.sigma * a.g;
    const float X =
        kImpulseShare *
        ((b.rLength * b.sigma * b.w + b.u) * (k + 1) - a.rLength * a.sigma * (k + 1) * a.w + (bb - k) * a.u) /
        (bb + 1);
    const float delta1 = X - a.u;
    const float u2 = b.u - (a.mass / b.mass) * delta1;

    a.newV = a.Vt + n * std::fabs(X) + Vcm;
    b.newV = b.Vt - n * std::fabs(u2) + Vcm;
    const qvVector omega1 = a.omegaR + (a.omegaP - a.omegaTP) + a.SHat * (a.gOverR * delta1 + a.w);
    const qvVector omega2 = b.omegaR + (b.omegaP - b.omegaTP) + b.SHat * ((u2 - b.u) * b.gOverR + b.w);
    a.newW = rotate(omega1, a.mInv);
    b.newW = rotate(omega2, b.mInv);

    // No hit gives energy.
    const float before =
        energy(a.mass, a.I, item1->out.V, item1->out.iW) + energy(b.mass, b.I, item2->out.V, item2->out.iW);
    const float after = energy(a.mass, a.I, a.newV, a.newW) + energy(b.mass, b.I, b.newV, b.newW);
    if (before > 0) {
        const float ratio = after / before;
        if (ratio > kEnergyRise) {
            const float f = 1 / (ratio + kEnergyDamp);
            a.newV *= f;
            b.newV *= f;
            a.newW *= f;
            b.newW *= f;
        }
    }
    a.newW = softLimitSpeed(a.newW);
    b.newW = softLimitSpeed(b.newW);
    if (outside(a.newV, _MovingItem::kMaxSpeed) || outside(b.newV, _MovingItem::kMaxSpeed)) {
        // A guest copy's pose and velocities are another station's: a hit
        // that they make absurd is refused (the bodies keep what they had),
        // so that no peer's record ends this station's game.
        if (item1->isReplica || item2->isReplica) {
            net::netWarning("Hit of a guest copy with impossible velocities refused",
                            item1->isReplica ? item1->netId : item2->netId);
            return;
        }
        reportWildHit(a, b, p, n, k);
    }

    item1->set_V(a.newV, "item_item_col #1");
    item1->set_iW(a.newW, "item_item_col #3");
    item2->set_V(b.newV, "item_item_col #2");
    item2->set_iW(b.newW, "item_item_col #4");
}
