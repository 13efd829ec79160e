// The installed effects link and its harmless default.
#include "effects/effects_link.h"

#include <cmath>

namespace {

EffectsLink defaultLink;
EffectsLink* installed = nullptr;

}  // namespace

EffectsLink& effectsLink() {
    return installed ? *installed : defaultLink;
}

void installEffectsLink(EffectsLink* link) {
    installed = link;
}

qvVector viewerHeadingDirection() {
    const double a = effectsLink().viewerHeading();
    return qvVector(static_cast<float>(-std::sin(a)), static_cast<float>(std::cos(a)), 0);
}
