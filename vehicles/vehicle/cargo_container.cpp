// The vehicle's cargo container.
#include "vehicles/vehicle/cargo_container.h"

#include <algorithm>
#include <cfloat>

#include "physics/car_tech.h"

namespace {

// The share k of an offer taken, and its code, from the volume ratio rv and
// the mass ratio rm (free room over offer).
int limitOf(float rv, float rm, float* k) {
    if (rv >= 1 && rm >= 1) {
        *k = 1;
        return CargoContainer::kAllTaken;
    }
    if (rv < rm) {
        *k = rv;
        return CargoContainer::kVolumeLimited;
    }
    *k = rm;
    return CargoContainer::kMassLimited;
}

}  // namespace

void CargoContainer::init(int techIndex) {
    const _Car_V_STR& rec = vehicleTech[techIndex];
    point = rec.centerOfCargoBottom;
    capacity = rec.cargoAndBodyPickLoad;
    payloadLimit = capacity;
    loadMass = minimumMass = fillerMass = loadVolume = volumeLimit = 0;
    spareValue = 0;
    configured = 0;
    bodyMass = bodyHeight = bodySquare = 0;
}

void CargoContainer::setParameters(float mass, float height, float square) {
    if (configured) clear();
    bodyMass = mass;
    configured = 1;
    payloadLimit = capacity - mass;
    bodyHeight = height;
    bodySquare = square;
    loadMass = 0;
    fillerMass = minimumMass;
    loadVolume = 0;
    volumeLimit = height * square;
}

void CargoContainer::clear() {
    if (loadMass > 0) empty();
    configured = 0;
    bodyMass = bodyHeight = bodySquare = 0;
    volumeLimit = payloadLimit = 0;
}

int CargoContainer::fill(float* volume, float* mass) {
    if (!(*volume > 0 && *mass > 0)) {
        loadVolume = loadMass = 0;
        fillerMass = minimumMass;
        return kAllTaken;
    }
    fillerMass = *mass < minimumMass ? minimumMass - *mass : 0;
    const float rv = volumeLimit / *volume;
    const float rm = payloadLimit / (*mass + fillerMass);
    float k = 1;
    const int code = limitOf(rv, rm, &k);
    loadVolume = std::min(*volume * k, volumeLimit);
    // A hard volume limit on a large filler would leave less than nothing
    // on board and hand back more than was offered.
    loadMass = std::clamp((*mass + fillerMass) * k - fillerMass, 0.0f, std::max(payloadLimit, 0.0f));
    *volume -= loadVolume;
    *mass -= loadMass;
    spareValue = 0;
    return code;
}

int CargoContainer::add(float* volume, float* mass) {
    if (!(*volume > 0 && *mass > 0)) return kAllTaken;
    if (*mass > fillerMass) {
        loadMass += fillerMass;
        *mass -= fillerMass;
        fillerMass = 0;
    } else {
        fillerMass -= *mass;
        loadMass += *mass;
        *mass = 0;
    }
    const float rv = (volumeLimit - loadVolume) / *volume;
    // With nothing of the offered mass left, mass sets no limit.
    const float rm = *mass > 0 ? (payloadLimit - loadMass) / *mass : FLT_MAX;
    float k = 1;
    const int code = limitOf(rv, rm, &k);
    loadVolume = std::min(loadVolume + k * *volume, volumeLimit);
    loadMass = std::min(loadMass + k * *mass, payloadLimit);
    spareValue = 0;
    *volume *= 1 - k;
    *mass *= 1 - k;
    return code;
}

void CargoContainer::take(float fraction, float* volumeOut, float* massOut) {
    if (!(fraction > 0)) return;
    const float f = std::min(fraction, 1.0f);
    *volumeOut = f * loadVolume;
    *massOut = f * loadMass;
    loadVolume -= *volumeOut;
    loadMass -= *massOut;
    if (loadMass < minimumMass) fillerMass = minimumMass - loadMass;
}

void CargoContainer::empty() {
    loadMass = spareValue = loadVolume = fillerMass = 0;
}
