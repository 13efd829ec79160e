// Where a vehicle's visual effects go: the smoke, dust, flame and steam
// spawners, the two ground shadows, the three deferred lamp drawings and
// the front lamps' light; and the little the lamp lights read back (hour,
// wet roads, cover). By default each goes straight to the effects; tests
// install a recording sink to see what a vehicle asked for, without the
// effects' pools, switches, weather and scene nodes behind it.
#pragma once

#include "engine/math.h"

class EffectVehicle;
class qvNode;
struct NodeQuery;

class VehicleEffectSink {
public:
    virtual ~VehicleEffectSink() = default;

    // ---- the spawners
    virtual void smokePuff(const qvVector& position, const qvVector& velocity);
    virtual void dust(const qvVector& position, const qvVector& velocity, float intensity);
    virtual void burning(const qvVector& position, const qvVector& direction, float intensity);
    virtual void vapour(const qvVector& position, float size);

    // ---- the shadows: the contacts (copied by the shadow node), the
    // footprint quad (four world corners) and the caster's height factor
    virtual void groundShadow(const NodeQuery* contacts, int count, const qvVector* quad, float factor);
    virtual void objectShadow(const NodeQuery* contacts, int count, const qvVector* quad, float factor);

    // ---- the lamp drawings of this frame; the contact is copied
    virtual void lampReflection(const qvVector& position, float phase, float size, const qvVector& direction,
                                int kind, qvNode* room, const NodeQuery* contact);
    virtual void lampGlowA(const qvVector& position, const qvVector& direction, float size,
                           const NodeQuery* contact, int kind);
    virtual void lampGlowB(EffectVehicle* vehicle, const qvVector& position, const qvVector& direction,
                           int index, int kind);

    // ---- the front lamps' light: "lamp" and "lamp1" (either may be null or
    // not a lamp node) at the lamp value 0, 1 or 2
    virtual void frontLamps(EffectVehicle* vehicle, qvNode* lamp, qvNode* lamp1, int value);

    // ---- what the lamp lights read of the weather: the hour (0 to 24) and
    // the roads' wetness (0 to 1), false while no weather runs; and whether
    // the game's cover flag hides the lamps' light
    virtual bool weather(double& hour, float& roadWetness);
    virtual bool underCover();
};

// The installed sink (the effects themselves when none is).
VehicleEffectSink& vehicleEffectSink();
// Installs a sink (null: the effects again); returns the previous one.
VehicleEffectSink* installVehicleEffectSink(VehicleEffectSink* sink);
