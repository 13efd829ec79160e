// The preview's camera flight.
#include "game/preview_flight.h"

#include <algorithm>
#include <cmath>

#include "terrain/terrain.h"

namespace {

// How fast the steering turns (radians a second) and climbs.
constexpr float kSteerTurnRate = 0.6f;
constexpr float kClimbRate = 30.0f;
constexpr float kMostExtraHeight = 400.0f;
// How fast the height follows the ground (a share of the gap a second).
constexpr float kHeightFollow = 1.5f;
// The camera looks down by this much (radians).
constexpr float kLookDown = 0.22f;
// The points ahead whose ground the flight keeps clear of.
constexpr float kLookAhead[] = {0, 40, 90, 160, 250};
// The longest step taken at once; longer ones are cut into such steps.
constexpr double kLongestStep = 0.1;

float wrapAngle(float a) {
    constexpr float kTwoPi = 6.2831853f;
    a = std::fmod(a, kTwoPi);
    return a < 0 ? a + kTwoPi : a;
}

}  // namespace

PreviewFlight::PreviewFlight(const Terrain* terrain) : terrain_(terrain) {
    if (terrain_) {
        centre_ = qvVector(terrain_->origin().x, terrain_->origin().y, 0);
        reach_ = 0.4f * std::min(terrain_->sizeX(), terrain_->sizeY());
    } else {
        centre_ = qvVector(0, 0, 0);
        reach_ = kCircleRadius * 1.5f;
    }
    const float radius = std::min(kCircleRadius, reach_ * 0.8f);
    position_ = centre_ + qvVector(radius, 0, 0);
    heading_ = 1.5707963f;  // along the circle, counter-clockwise
    const qvVector ahead(std::cos(heading_), std::sin(heading_), 0);
    position_.z = wantedHeight(position_.x, position_.y, ahead);
}

void PreviewFlight::steer(int turn, int climb) {
    turn_ = std::clamp(turn, -1, 1);
    climb_ = std::clamp(climb, -1, 1);
}

float PreviewFlight::groundAt(float x, float y) const {
    return terrain_ ? terrain_->terrainHeight(x, y) : 0.0f;
}

float PreviewFlight::wantedHeight(float x, float y, const qvVector& ahead) const {
    float highest = groundAt(x, y);
    for (float d : kLookAhead) highest = std::max(highest, groundAt(x + ahead.x * d, y + ahead.y * d));
    return highest + kClearance + extraHeight_;
}

void PreviewFlight::advance(double seconds) {
    if (!(seconds > 0) || !std::isfinite(seconds)) return;
    // A long pause (a slow first frame) is flown as a run of short steps,
    // each checked against the ground.
    seconds = std::min(seconds, 10.0);
    while (seconds > 0) {
        const float dt = static_cast<float>(std::min(seconds, kLongestStep));
        seconds -= kLongestStep;

        // The circle's own turn with the keys' on top.
        float turnRate = kSpeed / kCircleRadius - static_cast<float>(turn_) * kSteerTurnRate;
        const qvVector out(position_.x - centre_.x, position_.y - centre_.y, 0);
        if (length(out) > reach_) {
            // Past the reach the way back wins over the keys.
            const float toMiddle = std::atan2(-out.y, -out.x);
            float gap = wrapAngle(toMiddle - heading_);
            if (gap > 3.1415927f) gap -= 6.2831853f;
            turnRate = std::clamp(gap, -1.0f, 1.0f) * kSteerTurnRate;
        }
        heading_ = wrapAngle(heading_ + turnRate * dt);
        extraHeight_ =
            std::clamp(extraHeight_ + static_cast<float>(climb_) * kClimbRate * dt, 0.0f, kMostExtraHeight);

        const qvVector ahead(std::cos(heading_), std::sin(heading_), 0);
        position_.x += ahead.x * kSpeed * dt;
        position_.y += ahead.y * kSpeed * dt;
        const float wanted = wantedHeight(position_.x, position_.y, ahead);
        position_.z += (wanted - position_.z) * std::min(1.0f, kHeightFollow * dt);
        position_.z = std::max(position_.z, groundAt(position_.x, position_.y) + kLeastClearance);
    }
}

qvMatrix PreviewFlight::placement() const {
    const float c = std::cos(kLookDown), s = std::sin(kLookDown);
    const qvVector forward(std::cos(heading_) * c, std::sin(heading_) * c, -s);
    const qvVector right = normalize(cross(forward, unitZ));
    const qvVector up = cross(right, forward);
    return qvMatrix(right, forward, up, position_);
}
