// Damage of the physical vehicle: collisions raise the channels, repairs
// and scripted damage move them against a budget, and each step turns their
// levels into wobbling or shrunken wheels, a steering pull, burst tyres and
// a shorter, slower gear box. Also the vehicle's state vector.
#include <cmath>

#include "physics/car_v.h"
#include "physics/physics_clock.h"
#include "physics/wheel_figures.h"
#include "platform/crt.h"

namespace {

constexpr float kWheelReach = 5.0f;        // squared distance within which a hit reaches a wheel
constexpr float kFrontal = 0.36f;          // |x| / y below this: a frontal hit
constexpr float kOblique = 1.75f;          // |x| / y below this: an oblique front hit
constexpr int kSteeringSideSplit = 16001;  // rand() below this pulls to the left

bool validChannel(int a) {
    return a >= 0 && a < MAX_CARV_DAMAGE;
}

bool isRim(int a) {
    return a >= DC_RIM && a < DC_RIM + MAX_W;
}

float clampUnit(float v) {
    return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
}

}  // namespace

void _Car_V::collisionDamage(const qvVector& p, const qvVector& d, float x) {
    if (!cmd.damageEnabled || !(x >= 2.0f)) return;
    if (std::fabs(p.y) < p.z && std::fabs(p.x) < p.z) return;  // a hit from above
    const float g = x - 1.0f;
    // Wheels suffer from blows that push them up.
    const qvVector up = pos.row[2];
    float f = dot(normalize(d), up);
    if (!(f > 0.0f)) f = 0.0f;
    const int wheels = record().wheelCount < MAX_W ? record().wheelCount : MAX_W;
    for (int i = 0; i < wheels; ++i) {
        const float q = lengthSquared(p - T.attach[i]);
        if (q < kWheelReach) wheelDamage(damage, i, 0.5f * g / (q + 0.5f) * f);
    }
    DamageChannel& engine = damage[DC_ENGINE];
    DamageChannel& box = damage[DC_GEAR_BOX];
    const float ax = std::fabs(p.x);
    if (ax < kFrontal * p.y) {
        // One engine level per hit at most.
        const int previous = engine.level;
        const int next = engine.level + 1 < engine.maxLevel ? engine.level + 1 : engine.maxLevel;
        float v = engine.value + g * engine.sensitivity;
        const float perHit = static_cast<float>(next) / static_cast<float>(engine.maxLevel) * 1.0001f;
        v = std::fmin(std::fmin(v, perHit), 1.0f);
        engine.value = v;
        engine.updateLevel();
        if (engine.level != previous && engine.level == 2) tech[TS_ENGINE].wear(0.5f);
        if (engine.level != previous && engine.level == 3) tech[TS_ENGINE].wear(0.8f);
        box.value = std::fmin(box.value + g * box.sensitivity, 1.0f);
    } else if (ax < kOblique * p.y) {
        engine.value = std::fmin(engine.value + 0.5f * g * engine.sensitivity, 1.0f);
        box.value = std::fmin(box.value + 0.25f * g * g * box.sensitivity, 1.0f);
    }
    engine.updateLevel();
    box.updateLevel();
}

void _Car_V::check_damage() {
    const int n = NUM_W < MAX_W ? NUM_W : MAX_W;

    // Rims: a bent rim wobbles with the wheel's turn, a destroyed one runs
    // on its small radius.
    for (int i = 0; i < n; ++i) {
        const DamageChannel& rim = damage[DC_RIM + i];
        const float r0 = T0.rw[i];
        const float r1 = T0.rw1[i];
        const float s = tableSin(f2pi(wheelAngle[i] + kPi * 0.5f, "_Car_V::check_damage") + kPi);
        if (rim.level == rim.maxLevel)
            T.rw[i] = r1;
        else if (rim.level == 2)
            T.rw[i] = (r0 + r1 + (r0 - r1) * s) * 0.5f;
        else if (rim.level == 1)
            T.rw[i] = 0.75f * r0 + 0.25f * (r1 + (r0 - r1) * s);
        else
            T.rw[i] = r0;
    }

    // Steering pull from bent front rims; once both are badly bent the pull
    // goes to its limit, to a random side when it had none.
    bool steers = false;
    for (int i = 0; i < n; ++i) steers = steers || T.steering[i] != 0;
    if (steers) {
        const DamageChannel& left = damage[DC_RIM + 0];
        const DamageChannel& right = damage[DC_RIM + 1];
        DamageChannel& pull = damage[DC_STEERING];
        const int a = left.level, b = right.level;
        if (a < left.maxLevel - 1 || b < right.maxLevel - 1) {
            pull.level = (a >= 2 && b >= 1) ? 1 : (b >= 2 && a >= 1) ? -1 : (a >= 2) ? 1 : (b >= 2) ? -1 : 0;
        } else if (std::abs(pull.level) != pull.maxLevel) {
            if (pull.level > 0)
                setDamageLevel(DC_STEERING, pull.maxLevel);
            else if (pull.level < 0)
                setDamageLevel(DC_STEERING, pull.minLevel);
            else
                setDamageLevel(DC_STEERING,
                               platform::crtRand() < kSteeringSideSplit ? -pull.maxLevel : pull.maxLevel);
        }
    }

    // Brakes: their condition, and a fifth on a burst tyre.
    for (int i = 0; i < n; ++i) {
        T.maxLoad[i] = tech[TS_BRAKES].value() * T0.maxLoad[i];
        if (damage[DC_TYRE + i].level != 0) T.maxLoad[i] *= 0.2f;
    }

    // Gear box: fewer gears and slower changes.
    const int box = damage[DC_GEAR_BOX].level;
    int lost = 0;
    float slower = 1.0f;
    if (box == 2) {
        lost = 3;
        slower = 5.0f;
    } else if (box == 1) {
        lost = 1;
        slower = 2.0f;
    }
    T.gearCount = T0.gearCount - lost < 1 ? 1 : T0.gearCount - lost;
    T.shiftTimeManual = T0.shiftTimeManual * slower;
    T.shiftTimeAuto = T0.shiftTimeAuto * slower;
    T.shiftTimeNeutral = T0.shiftTimeNeutral * slower;
}

int _Car_V::moveControl(int a, float* m, float c) {
    // Prices below 0 are refused.
    if (!m || !validChannel(a) || *m == 0.0f || !std::isfinite(*m) || !std::isfinite(c) || c < 0.0f) return 0;
    DamageChannel& ch = damage[a];
    if (c == 0.0f) {
        ch.value = 0.0f;
        ch.level = 0;
        return 1;
    }
    if (*m > 0.0f) {
        // Repair toward 0 at the price c per unit.
        const float cost = std::fabs(c * ch.value);
        if (*m >= cost) {
            ch.value = 0.0f;
            ch.level = 0;
            *m -= cost;
            return 0;
        }
        const float step = *m / c;
        ch.value = ch.value > 0.0f ? std::fmax(0.0f, ch.value - step) : std::fmin(0.0f, ch.value + step);
        *m = 0.0f;
        ch.updateLevel();
        return 1;
    }
    // Damage away from 0, on the side the channel leans to.
    const float side = ch.value < 0.0f ? -1.0f : 1.0f;
    const float cost = (1.0f - std::fabs(ch.value)) * c;
    if (std::fabs(*m) >= cost) {
        ch.value = side;
        ch.level = static_cast<int>(side) * ch.maxLevel;
        *m += cost;
        return 0;
    }
    ch.value = clampUnit(ch.value + side * std::fabs(*m) / c);
    *m = 0.0f;
    ch.updateLevel();
    // Damage bought by the unit leaves a rim at most slightly bent.
    if (isRim(a) && ch.level >= ch.maxLevel - 2) {
        ch.level = ch.maxLevel - 2;
        ch.value = static_cast<float>(ch.maxLevel - 2) / static_cast<float>(ch.maxLevel);
    }
    return 1;
}

int _Car_V::repairLevelFraction(int a, float* m, float c) {
    if (!m || !validChannel(a) || *m == 0.0f || !std::isfinite(*m) || !std::isfinite(c) || c < 0.0f) return 0;
    DamageChannel& ch = damage[a];
    if (ch.value < 0.0f) return 0;
    if (c == 0.0f) {
        ch.value = 0.0f;
        ch.level = 0;
        return 1;
    }
    // Down to the lower boundary of the level (of the level below the top).
    const int k = ch.level == ch.maxLevel ? ch.level - 1 : ch.level;
    const float l = ch.value - static_cast<float>(k) / static_cast<float>(ch.maxLevel);
    const float cost = c * std::fabs(l);
    if (*m >= cost) {
        *m -= cost;
        ch.value = std::fmax(0.0f, ch.value - l);
        ch.updateLevel();
        return 1;
    }
    ch.value = std::fmax(0.0f, ch.value - *m / c);
    ch.updateLevel();
    *m = 0.0f;
    return 0;
}

void _Car_V::setDamageValue(int a, float v) {
    if (!cmd.damageEnabled || !validChannel(a) || !(v >= 0.0f && v <= 1.0f)) return;
    damage[a].value = v;
    damage[a].updateLevel();
}

void _Car_V::setDamageLevel(int a, int l) {
    if (!cmd.damageEnabled || !validChannel(a)) return;
    DamageChannel& ch = damage[a];
    if (l < ch.minLevel || l > ch.maxLevel) return;
    ch.level = l;
    ch.value = static_cast<float>(l) / static_cast<float>(ch.maxLevel);
}

void _Car_V::raiseDamageLevel(int a) {
    if (!cmd.damageEnabled || !validChannel(a)) return;
    DamageChannel& ch = damage[a];
    ch.level = ch.level + 1 < ch.maxLevel ? ch.level + 1 : ch.maxLevel;
    ch.value = static_cast<float>(ch.level) / static_cast<float>(ch.maxLevel);
}

int _Car_V::getDamageValues(float values[MAX_CARV_DAMAGE]) const {
    for (int i = 0; i < MAX_CARV_DAMAGE; ++i) values[i] = damage[i].value;
    return MAX_CARV_DAMAGE;
}

int _Car_V::setDamageValues(const float values[MAX_CARV_DAMAGE]) {
    for (int i = 0; i < MAX_CARV_DAMAGE; ++i) setDamageValue(i, values[i]);
    return MAX_CARV_DAMAGE;
}

int _Car_V::get_state(float state[kCarStateSize]) const {
    getDamageValues(state);
    state[MAX_CARV_DAMAGE] = odometer;
    for (int i = 0; i < MAX_CARV_TECHSYS; ++i) state[MAX_CARV_DAMAGE + 1 + i] = tech[i].state();
    return kCarStateSize;
}

int _Car_V::set_state(const float state[kCarStateSize]) {
    setDamageValues(state);
    // A saved odometer that is not a distance leaves the vehicle's own.
    const float odo = state[MAX_CARV_DAMAGE];
    if (std::isfinite(odo) && odo >= 0.0f) odometer = odo;
    for (int i = 0; i < MAX_CARV_TECHSYS; ++i) tech[i].setState(state[MAX_CARV_DAMAGE + 1 + i]);
    return kCarStateSize;
}

float _Car_V::damageSpeedFactor() const {
    const int n = NUM_W < MAX_W ? NUM_W : MAX_W;
    float factor = 1.0f;
    for (int i = 0; i < n; ++i) {
        const DamageChannel& rim = damage[DC_RIM + i];
        const float k = (T.steering[i] || NUM_W < 4) ? 0.9f : (NUM_W == 4 ? 0.6f : 0.3f);
        factor =
            std::fmin(factor, 1.0f - k * static_cast<float>(rim.level) / static_cast<float>(rim.maxLevel));
    }
    const DamageChannel& box = damage[DC_GEAR_BOX];
    const DamageChannel& engine = damage[DC_ENGINE];
    factor =
        std::fmin(factor, 1.0f - 0.3f * static_cast<float>(box.level) / static_cast<float>(box.maxLevel));
    factor = std::fmin(factor,
                       1.0f - 0.7f * static_cast<float>(engine.level) / static_cast<float>(engine.maxLevel));
    return factor;
}
