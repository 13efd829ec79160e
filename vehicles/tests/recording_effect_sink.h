// The vehicles' effect sink in tests: every request recorded, the weather
// and cover set by the test. Installs itself for its lifetime.
#pragma once

#include <vector>

#include "render/node_query.h"
#include "vehicles/visuals/vehicle_effect_sink.h"

namespace vehicletest {

// Turns the effect requests of vehicle code into plain lists that a test can inspect, and answers
// the weather and cover questions from public fields. Requests are appended in call order and
// nothing is drawn or passed on to the sink that was installed before. Lamp requests of three
// sorts share one list and are told apart by a letter, which count() uses. Pointed-to contacts and
// quads are copied during the call, but room, lamp and vehicle pointers are kept as they are, so
// they are good only while those objects live.
class RecordingEffectSink : public VehicleEffectSink {
public:
    // One shape serves four lists, so the second vector is a velocity for smoke and dust, a
    // direction for flames and zero for steam.
    struct Puff {
        qvVector position, velocity;
        float value = 0;  // intensity or size
    };
    struct Shadow {
        std::vector<NodeQuery> contacts;
        qvVector quad[4];
        float factor = 0;
    };
    struct Light {
        char what = 0;  // 'R' reflection, 'A' first glow, 'B' second glow
        qvVector position, direction;
        float size = 0, phase = 0;
        int kind = 0, index = 0;
        qvNode* room = nullptr;
        NodeQuery contact;
        EffectVehicle* vehicle = nullptr;
    };
    struct FrontLamps {
        qvNode* lamp = nullptr;
        qvNode* lamp1 = nullptr;
        int value = 0;
    };

    // Sinks form a chain through previous_, so nested ones must be destroyed in reverse order of
    // construction. A copy would restore the same predecessor a second time, hence the deleted
    // copy operations.
    RecordingEffectSink() { previous_ = installVehicleEffectSink(this); }
    ~RecordingEffectSink() override { installVehicleEffectSink(previous_); }
    RecordingEffectSink(const RecordingEffectSink&) = delete;
    RecordingEffectSink& operator=(const RecordingEffectSink&) = delete;

    // Smoke carries no strength of its own, so a constant 1 is stored as its value.
    void smokePuff(const qvVector& p, const qvVector& v) override { smoke.push_back({p, v, 1}); }
    void dust(const qvVector& p, const qvVector& v, float intensity) override {
        dusts.push_back({p, v, intensity});
    }
    void burning(const qvVector& p, const qvVector& d, float intensity) override {
        flames.push_back({p, d, intensity});
    }
    void vapour(const qvVector& p, float size) override { steam.push_back({p, qvVector(), size}); }
    void groundShadow(const NodeQuery* c, int n, const qvVector* quad, float factor) override {
        groundShadows.push_back(shadow(c, n, quad, factor));
    }
    void objectShadow(const NodeQuery* c, int n, const qvVector* quad, float factor) override {
        objectShadows.push_back(shadow(c, n, quad, factor));
    }
    void lampReflection(const qvVector& p, float phase, float size, const qvVector& d, int kind, qvNode* room,
                        const NodeQuery* contact) override {
        // The initialiser follows the field order of Light, where size comes before phase, while
        // the parameters arrive the other way round. A null contact is recorded as a default
        // NodeQuery.
        Light l{'R', p, d, size, phase, kind, 0, room, contact ? *contact : NodeQuery(), nullptr};
        lights.push_back(l);
    }
    void lampGlowA(const qvVector& p, const qvVector& d, float size, const NodeQuery* contact,
                   int kind) override {
        Light l{'A', p, d, size, 0, kind, 0, nullptr, contact ? *contact : NodeQuery(), nullptr};
        lights.push_back(l);
    }
    void lampGlowB(EffectVehicle* vehicle, const qvVector& p, const qvVector& d, int index,
                   int kind) override {
        // This glow comes without size or contact, so those stay at zero and default; the vehicle
        // and index identify the lamp instead.
        Light l{'B', p, d, 0, 0, kind, index, nullptr, NodeQuery(), vehicle};
        lights.push_back(l);
    }
    void frontLamps(EffectVehicle*, qvNode* lamp, qvNode* lamp1, int value) override {
        fronts.push_back({lamp, lamp1, value});
    }
    bool weather(double& h, float& w) override {
        // Hour and wetness are written even when hasWeather is false, so a caller has to go by the
        // return value.
        h = hour;
        w = wetness;
        return hasWeather;
    }
    bool underCover() override { return cover; }

    int count(char what) const {
        int n = 0;
        for (const Light& l : lights) n += l.what == what ? 1 : 0;
        return n;
    }
    // Only the recorded requests are dropped; the hour, wetness, weather and cover settings stay
    // for the next part of a test.
    void clear() {
        smoke.clear();
        dusts.clear();
        flames.clear();
        steam.clear();
        groundShadows.clear();
        objectShadows.clear();
        lights.clear();
        fronts.clear();
    }

    double hour = 14.0;
    float wetness = 0;
    bool hasWeather = true;
    bool cover = false;
    std::vector<Puff> smoke, dusts, flames, steam;
    std::vector<Shadow> groundShadows, objectShadows;
    std::vector<Light> lights;
    std::vector<FrontLamps> fronts;

private:
    // The n contacts are copied, so n = 0 gives an empty list, but quad must always point to four
    // corners.
    static Shadow shadow(const NodeQuery* c, int n, const qvVector* quad, float factor) {
        Shadow s;
        s.contacts.assign(c, c + n);
        for (int k = 0; k < 4; ++k) s.quad[k] = quad[k];
        s.factor = factor;
        return s;
    }
    VehicleEffectSink* previous_ = nullptr;
};

}  // namespace vehicletest
