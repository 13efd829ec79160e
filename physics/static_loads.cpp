// Static wheel loads, spring rates and the load changes of the semitrailer
// coupling.
//
// At rest every wheel carries a share of the weight; the shares sum to 1
// and their moments about the centre of mass cancel. For three to six
// wheels on axles (pairs 0/1, 2/3, 4/5, Y forward, the centre of mass at
// Y = 0) that fixes them in closed form; seven or eight wheels share the
// weight in inverse proportion to their levers. Each spring is then made
// stiff enough that its wheel sits at three quarters of its travel under
// its share, so the stiffness always follows the load, never the record.
#include <cmath>
#include <cstdio>
#include <string>

#include "physics/car_v.h"
#include "physics/fatal_report.h"
#include "physics/tech_values.h"
#include "physics/wheel_figures.h"

namespace {

constexpr float kRestPointDrop = 0.4f;  // rest point below the mount point
constexpr float kKingpinLift = 0.9f;    // coupled kingpin above the wheel mounts
constexpr int kReleasedForBraking = 4;  // coupling role of a released vehicle to be braked

// A wheel layout the closed forms cannot solve, reported as an error of the
// vehicle's tech data.
void reportLayout(const _Car_V_STR& rec, const char* what) {
    std::string text = std::string(rec.techFile) + "-[" + rec.sectionName + "]:\n " + what;
    techError(text.c_str());
}

// share = numerator / denominator for the closed forms; false when the
// layout makes the denominator vanish.
bool solvable(float denominator) {
    return std::isfinite(denominator) && denominator != 0.0f;
}

// The closed forms of the wheels' shares of the weight at rest, by the wheel
// points' y (forward) coordinates; false when the wheels stand on one axle.
bool staticShares3(const qvVector* a, float* share) {
    const float d = a[2].y - a[0].y;
    if (!solvable(d)) return false;
    share[0] = share[1] = 0.5f * a[2].y / d;
    share[2] = a[0].y / (a[0].y - a[2].y);
    return true;
}

bool staticShares4(const qvVector* a, float* share) {
    const float d = a[2].y - a[0].y;
    if (!solvable(d)) return false;
    share[0] = share[1] = 0.5f * a[2].y / d;
    share[2] = share[3] = 0.5f * a[0].y / (a[0].y - a[2].y);
    return true;
}

// Two axles and a support.
bool staticShares5(const qvVector* a, float* share) {
    const float b = a[0].y + a[2].y;
    const float d = b - 2.0f * a[4].y;
    if (!solvable(d)) return false;
    const float c = 1.0f / d;
    for (int i = 0; i < 4; ++i) share[i] = -0.5f * a[4].y * c;
    share[4] = b * c;
    return true;
}

// A front axle and a tandem.
bool staticShares6(const qvVector* a, float* share) {
    const float s = a[2].y + a[4].y;
    const float d = s - 2.0f * a[0].y;
    if (!solvable(d)) return false;
    const float c = 1.0f / d;
    share[0] = share[1] = 0.5f * s * c;
    for (int i = 2; i < 6; ++i) share[i] = -0.5f * a[0].y * c;
    return true;
}

// Levers about the vertical `down` (in body axes) through the centre of
// mass: each share is the product of the other wheels' levers over the sum
// of all such products. Wheels on that vertical (lever 0) take the whole
// weight between them.
void staticSharesN(int n, const qvVector& down, const qvVector* restPoint, float* share) {
    float lever[MAX_W];
    int onVertical = 0;
    for (int i = 0; i < n; ++i) {
        lever[i] = length(cross(down, restPoint[i]));
        if (lever[i] == 0.0f) ++onVertical;
    }
    if (onVertical > 0) {
        for (int i = 0; i < n; ++i)
            share[i] = lever[i] == 0.0f ? 1.0f / static_cast<float>(onVertical) : 0.0f;
        return;
    }
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        float product = 1.0f;
        for (int j = 0; j < n; ++j)
            if (j != i) product *= lever[j];
        share[i] = product;
        sum += product;
    }
    for (int i = 0; i < n; ++i) share[i] /= sum;
}

}  // namespace

void _Car_V::made_fsm() {
    if (NUM_W < 3) {
        const _Car_V_STR& rec = record();
        char head[96];
        std::snprintf(head, sizeof head, "made_fsm: NUM_W=%d(<3) numberTech=%d \ntechfile=", NUM_W, numtech);
        std::string text = std::string(head) + rec.techFile + " section=" + rec.typeName +
                           " section_tech=" + rec.sectionName + " \nnode=" + rec.prefixCopy;
        fatalDynamicError(text.c_str());
    }
    const int n = NUM_W < MAX_W ? NUM_W : MAX_W;
    float share[MAX_W] = {};
    bool solved = true;
    switch (n) {
        case 3:
            solved = staticShares3(T.attach, share);
            break;
        case 4:
            solved = staticShares4(T.attach, share);
            break;
        case 5:
            solved = staticShares5(T.attach, share);
            break;
        case 6:
            solved = staticShares6(T.attach, share);
            break;
        default:
            staticSharesN(n, rotate(qvVector(0, 0, -1), invPos), restPoint, share);
            break;
    }
    if (!solved) {
        reportLayout(record(), "the wheels stand on one axle: no static loads (check the wheel points)");
        for (int i = 0; i < n; ++i) share[i] = 1.0f / static_cast<float>(n);
    }
    for (int i = 0; i < MAX_W; ++i) loadShare[i] = i < n ? share[i] : 0.0f;
}

// Spring stiffness, rest load and brake limit of every wheel from its share
// of the weight, wheels 2 and up carrying `extra` in equal parts.
static void springsFromLoads(_Car_V& car, float extra) {
    const int n = car.NUM_W < MAX_W ? car.NUM_W : MAX_W;
    bool reported = false;
    for (int i = 0; i < n; ++i) {
        float f = std::fabs(car.loadShare[i] * car.weight.z);
        if (i >= 2) f += extra / static_cast<float>(n - 2);
        // The travel left above the rest compression.
        const float b = car.suspSoft[i] - kRestTravelShare * car.susp[i];
        if (car.susp[i] > 0.0f && car.suspSoft[i] > 0.0f && b > 0.0f) {
            car.ks[i] = f / (b * (b / car.suspSoft[i] + 1.0f));
        } else if (!reported) {
            // No travel would need an infinite spring: the record's stays.
            reportLayout(car.record(), "suspension travel of a wheel is not above 0");
            reported = true;
        }
        car.T.restLoad[i] = f;
        car.T.maxLoad[i] = kBrakeLimitFactor * f;
    }
}

void _Car_V::setStaticLoads(float extra) {
    made_fsm();
    cmd.extraLoad = extra;
    weight = unitZ * (-mass * kGravity);
    springsFromLoads(*this, extra);
}

void _Car_V::requestStaticLoads(float extra) {
    cmd.couplingRole = 1;
    setStaticLoads(extra);
}

void _Car_V::setMassAndInertia(float newMass, const qvMatrix& bodyNodeFrame, const qvVector& inertia) {
    mass = newMass;
    I = inertia;
    invI = divComponents(qvVector(1, 1, 1), I);
    cmd.modelToBody = inverse(bodyNodeFrame);
    const _Car_V_STR& rec = record();
    const int n = NUM_W < MAX_W ? NUM_W : MAX_W;
    for (int i = 0; i < n; ++i) {
        T.attach[i] = cmd.modelToBody.transformPoint(rec.wheelPoints[i]);
        if (i == n - 1 && cmd.couplingRole == 2) placeSaddleSupport(false);
        T.attachLen[i] = length(T.attach[i]);
        shownAttach[i] = T.attach[i];
        shownAttachLen[i] = T.attachLen[i];
        restPoint[i] = T.attach[i] - unitZ * kRestPointDrop;
    }
    frontAxleY = std::fabs(T.attach[0].y);
    rearAxleY = std::fabs(T.attach[n == 6 ? 4 : 2].y);
    rideHeight = T.rwheel - T.attach[0].z + kRestTravelShare * susp[0];
    shownMass = mass;
    shownI = I;
    made_fsm();
    weight = unitZ * (-mass * kGravity);
    springsFromLoads(*this, 0.0f);
    if (cmd.couplingRole == 1) setStaticLoads(cmd.extraLoad);
}

void _Car_V::attachSemiTrailer() {
    cmd.couplingRole = 2;
    const int count = record().wheelCount;
    NUM_W = count + 1;
    shownNumW = NUM_W;
    if (NUM_W > MAX_W - 1) {
        char text[96];
        std::snprintf(text, sizeof text, "Attempt attach SemiTrailer with %d wheels when MAX_W=%d", count,
                      MAX_W);
        fatalDynamicError(text);
    }
    placeSaddleSupport(false);
}

int _Car_V::placeSaddleSupport(bool released) {
    if (cmd.couplingRole != 2 || NUM_W < 1 || NUM_W > MAX_W) return 0;
    const int k = NUM_W - 1;
    if (!released) {
        qvVector kingpin = cmd.modelToBody.transformPoint(record().topSaddle);
        kingpin.z = T.attach[0].z + kKingpinLift;
        T0.attach[k] = kingpin;
        T.attach[k] = kingpin;
    } else {
        // A released semitrailer stands on its support at wheel height.
        T0.attach[k].z = T.attach[0].z;
        T.attach[k].z = T.attach[0].z;
    }
    return 1;
}

int _Car_V::applyLoadRequest() {
    const int role = cmd.couplingRole;
    cmd.extraLoad = 0.0f;
    switch (role) {
        case 1:
            setStaticLoads(0.0f);
            break;
        case 2:
            placeSaddleSupport(true);
            cmd.brakeKey = 1;  // a parked semitrailer holds its brakes
            cmd.analogBrake = 1.0f;
            break;
        case kReleasedForBraking:
            cmd.brakeKey = 1;
            cmd.analogBrake = 1.0f;
            break;
        default:
            break;
    }
    cmd.couplingRole = 0;
    cmd.modelToBody = qvMatrix();
    return role;
}

float _Car_V::getSemiTrailerSaddleLoad(const qvVector&) {
    // The kingpin carries what the axles do not: moments about the axle(s).
    const float load = mass * kGravity;
    const float y0 = T.attach[0].y;
    float d = 0.0f, numerator = 0.0f;
    if (NUM_W == 3) {
        const float ys = cmd.modelToBody.transformPoint(record().topSaddle).y;
        numerator = y0;
        d = y0 - ys;
    } else if (NUM_W == 5) {
        const float b = y0 + T.attach[2].y;
        numerator = b;
        d = b - 2.0f * T.attach[4].y;
    } else {
        char text[96];
        std::snprintf(text, sizeof text, "_Car_V::getSemiTrailerSaddleLoad():\n NUM_W==%d %s", NUM_W - 1,
                      " but not 1 or 3");
        fatalDynamicError(text);
    }
    // A kingpin over the axle carries nothing that a moment could tell.
    return solvable(d) ? numerator / d * load : 0.0f;
}
