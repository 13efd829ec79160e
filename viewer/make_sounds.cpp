// The vehicle's sounds and the driving forces of one frame, in the order
// the frame plays them: radar beep, gear, creak and air, neighbours, start,
// engine, skid, the wheel's forces, gravel and off-road rumble, horn, hits,
// air brakes.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "physics/fatal_report.h"
#include "physics/physics_clock.h"
#include "physics/scaled_sound.h"
#include "physics/stereo_sound.h"
#include "platform/crt.h"
#include "render/node.h"
#include "sound/sound_source.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/ffb_effects.h"
#include "viewer/game_action.h"
#include "viewer/input_config.h"
#include "viewer/joystick.h"
#include "viewer/vehicle_sounds.h"
#include "viewer/viewer.h"
#include "viewer/viewer_link.h"
#include "viewer/viewer_settings.h"

namespace {

// Reference distances of the positional sounds.
constexpr float kNearRef = 5.0f;
constexpr float kEngineRef = 6.0f;
// The running engine's idle and full voices use this distance; its start and stop sounds use
// kEngineRef.
constexpr float kVoiceRef = 10.0f;
constexpr float kHornRef = 15.0f;
constexpr float kHitRef = 4.0f;
constexpr float kDamageRef = 15.0f;

constexpr float kStopSeconds = 2.98f;  // the engine's stop lasts this long
constexpr float kLightVehicle = 3000.0f;
constexpr float kAirBrakeVehicle = 5000.0f;
// Both gaps are seconds of game time, compared with f.roomTime.
constexpr double kStartSoundGap = 6.0;
constexpr double kStandingAirGap = 1.0;
constexpr float kHitHold = 0.5f;
constexpr int kOffRoadDraws = 64;  // a frequency is drawn at most this often a frame

// In the vehicle's own coordinates; makeSoundsFrom takes it through the world matrix and then the
// camera's inverse.
const qvVector kEnginePoint(0, 1, -1);

float limit(float x, float lo, float hi) {
    return std::min(std::max(x, lo), hi);
}

// Both ends, 0 and 1, can be drawn.
float randUnit() {
    return static_cast<float>(platform::crtRand()) / static_cast<float>(platform::kCrtRandMax);
}

// Inside the vehicle the sound has no position, so r0 and at count only for the outside view.
void play(const SoundFrame& f, SoundSource* s, float v, float r0, const qvVector& at) {
    if (f.outside)
        playEngineScaledAt(s, r0, v, at);
    else
        playEngineScaled(s, v);
}

// The force lines of [ENV] prn_joy.
void ffbLog(const SoundFrame& f, const char* format, double a = 0, double b = 0, double c = 0) {
    if (!f.prnJoy) return;
    char text[96];
    // Formats with fewer than three conversions simply ignore the spare arguments, and a text
    // longer than the buffer is cut off.
    std::snprintf(text, sizeof text, format, a, b, c);
    warnPrint(text);
}

// An effect may be null; then nothing is stopped and nothing is logged. The text goes through
// ffbLog as a format, so it must not contain a percent sign.
void stopEffect(const SoundFrame& f, FfbEffect* effect, const char* text) {
    if (!effect) return;
    stopFFBEffect(effect);
    ffbLog(f, text);
}

}  // namespace

// One set of latches and time stamps for the whole program, made at the first call. Every viewer
// and vehicle that passes through makeSoundsFrom shares it.
VehicleSoundGlobals& vehicleSoundGlobals() {
    static VehicleSoundGlobals g;
    return g;
}

// The blink period in frames: 1 / (5L + 2) seconds divided by the step, cut to a whole number.
// With a step of 0.01 s, level 0 gives 0.5 s or 50 frames, and level 1 gives 1/7 s or 14 frames.
int radarBeepFrames(float level, float physicsStep) {
    const float L = limit(level, 0, 1);
    if (!(physicsStep > 0)) return 0;  // a zero step keeps the period as it is
    return static_cast<int>((1.0f / (5.0f * L + 2.0f)) / physicsStep);
}

// Thirds of the level choose lamp 1, 2 or 3: 0.2 gives 1, 0.5 gives 2, 0.7 gives 3. Level 1 would
// come out as 4, which the clamp brings back to 3. Index 0, the dark lamp, is set by the caller.
int radarLampIndex(float level) {
    const float L = limit(level, 0, 1);
    return std::clamp(1 + static_cast<int>(3.0f * L), 1, 3);
}

// Mixes the idle and full voices from throttle and relative engine speed, and crossfades them into
// the stop sound. A state that is neither running nor stopping returns the defaults, with both
// play flags as EngineVoices sets them.
EngineVoices engineVoices(int state, int stopFrames, double dt, float engineSpeed, float engineRange,
                          float throttle) {
    EngineVoices out;
    float k = 1, t = 1;
    if (state == kEngineSoundStopping) {
        // During the first half of the stop, the stop sound rises from 0 to 0.4 while k takes the
        // engine voices from 1 to 0. At t = 0.25 the stop volume is 0.2 and k is 0.5. From t = 0.5
        // (1.49 s) on, only the stop sound is left, steady at 0.4.
        t = static_cast<float>(stopFrames * dt / kStopSeconds);
        if (t < 0.5f) {
            out.stopVolume = t * 0.8f;
            k = (0.5f - t) * 2;
        } else {
            out.stopVolume = 0.4f;
            k = 0;
        }
        out.stopPlays = true;
    }
    if (state != kEngineSoundRunning && !(state == kEngineSoundStopping && t < 0.5f)) return out;
    out.enginePlays = true;
    // A zero range would divide by zero, so it counts as a standing engine.
    const float x = engineRange != 0 ? engineSpeed / engineRange : 0.0f;
    // m is the blend from idle towards full load. With throttle 0 and x = 0.25, m is 0.25 and sm
    // 0.5; at k = 1 the idle voice gets volume 0.1625 and pitch 0.7375, the full voice 0.175 and
    // 0.3. Only the volumes carry k, so the pitch does not drop with the stop fade.
    const float m = std::min(throttle + x, 1.0f);
    const float sm = std::sqrt(std::max(m, 0.0f));
    out.idleVolume =
        (1 - m) * (throttle * 0.4f + 0.2f) * k + m * std::min(std::sqrt(std::max(x, 0.0f)) * k * 0.1f, 1.0f);
    out.idlePitch = (1 - m) * (x * 0.2f + 0.8f) + m * (x * 0.8f + 0.2f);
    out.fullVolume = sm * (throttle * 0.3f + 0.7f) * k * 0.5f;
    out.fullPitch = sm * x * 0.8f + 0.2f;
    return out;
}

// The steering pull of the front wheels, from how far each contact moved since the last frame. It
// needs previousM and worldM of the same vehicle, one frame apart; equal matrices give no movement
// and so no force.
float aligningForce(const VehicleSoundInput& in, double dt, float a) {
    if (!(dt > 0)) return 0;
    const float invDt = static_cast<float>(1.0 / dt);
    float S = 0;
    for (int i = 0; i < 2; ++i) {
        if (!in.wheels[i].onGround || in.frontFlag[i]) continue;
        const SoundFrontWheel& w = in.front[i];
        // The reference load is a divisor below, so a wheel without one is left out.
        if (!(w.referenceLoad != 0)) continue;
        const qvVector now = in.worldM.transformPoint(w.position);
        const qvVector before = in.previousM.transformPoint(w.position);
        qvVector g = (now - before) * invDt;
        // Takes out the part along the normal, so that only sliding along the ground counts and
        // not the wheel's rise and fall.
        g = g - w.normal * dot(g, w.normal);
        S += length(g) * std::sin(w.steerAngle) * 2 * w.load / w.referenceLoad;
    }
    // The shaped curve saturates: S = 0.15 gives 0.5, and larger sums approach 1 without reaching
    // it. The other branch is linear, where S = 1 gives 0.03.
    const bool shaped = in.typeWord != 0 && !(in.typeWord & 0x20);
    float A = shaped ? S / (std::fabs(S) + 0.15f) : S * 0.03f;
    A *= a;
    // The mean load a scales the force and also bounds it, so lightly loaded wheels can't pull
    // harder than their load. The last limit keeps the result in -1 to 1 when a is larger than 1.
    A = limit(A, -std::fabs(a), std::fabs(a));
    return limit(A, -1, 1);
}

// Collects one frame's input and hands it to makeSoundsFrom. Nothing is played without a live
// vehicle or an installed reader.
void _Viewer::make_sounds() {
    _Vehicle* vehicle = liveVehicle();
    if (!vehicle) return;
    VehicleSoundReader& reader = vehicleSoundReader();
    if (!reader.read) return;
    // The aligning force needs last frame's matrix of the same vehicle.
    const qvMatrix before = sound_input.worldM;
    // Overwrites worldM, which is why the old matrix is copied first.
    reader.read(vehicle, sound_input);
    // After a change of vehicle the old matrix belongs to another body. Using the new one for both
    // makes the movement zero instead of a jump across the map that would jerk the wheel.
    sound_input.previousM = vehicle == sound_vehicle ? before : sound_input.worldM;
    sound_vehicle = vehicle;

    ViewerLink& link = viewerLink();
    SoundFrame f;
    f.dt = link.frameLength();
    f.roomTime = link.gameTime();
    f.frameCount = link.frameNumber();
    f.physicsStep = physicsDt();
    f.physicsTime = physicsTime();
    f.viewerRuns = runCount();
    f.outside = outside_mode != 0;
    f.joystick = joystickActive != 0;
    f.prnJoy = viewerSettings.prnJoy != 0;
    f.horn = getActionState(currentInputConfig, VVK_HORN) != 0;
    f.camInv = cam_invM;
    f.forces = link.drivingForces();
    makeSoundsFrom(sound_input, f);
    // Runs after the sounds because makeSoundsFrom changes the input: it clears the radar level
    // and the flags of the hits it has dealt with.
    if (reader.consumed) reader.consumed(vehicle, sound_input);
}

// Plays one frame from the collected input. Steps 1 to 8 run for any vehicle, the later ones only
// with a physical model. The order matters in places: the bounce reads the hit flags before the
// hit sounds clear them, and the air brakes come last because they can return early.
void _Viewer::makeSoundsFrom(VehicleSoundInput& in, const SoundFrame& f) {
    const ViewerSoundSet& S = viewerSounds();
    VehicleSoundGlobals& G = vehicleSoundGlobals();
    const DrivingForces& ff = f.forces;

    // 1. Radar detector.
    if (!in.hasRadarDetector) {
        setSwitchIndex(rd_key, 0);
    } else {
        setSwitchIndex(rd_key, 1);
        if (in.radarLevel <= 0) {
            setSwitchIndex(rd_lamp_key, 0);
        } else {
            const int lamp = radarLampIndex(in.radarLevel);
            // Starts a new period once the old one has run out; the level is only looked at here,
            // so a change of level alters the rhythm from the next period on.
            if (f.frameCount >= rd_blink_frame + rd_blink_frames) {
                rd_blink_frame = f.frameCount;
                // A zero step keeps the period it had.
                if (f.physicsStep > 0) rd_blink_frames = radarBeepFrames(in.radarLevel, f.physicsStep);
            }
            const int half = rd_blink_frames / 2;
            const int into = f.frameCount - rd_blink_frame;
            // The lit part takes the odd frame: a period of 14 is 7 lit and 7 dark, a period of 15
            // is 8 lit and 7 dark. A period of 0 never lights the lamp.
            const bool first = rd_blink_frames % 2 == 0 ? into < half : into <= half;
            if (first) {
                setSoundVolumeScaled(S[VehicleSound::Antiradar], f.outside ? 0.5f : 1.0f);
                setSwitchIndex(rd_lamp_key, lamp);
            } else {
                setSwitchIndex(rd_lamp_key, 0);
            }
        }
    }
    // The level is used up each frame, so the lamp goes dark unless a new level arrives before the
    // next one.
    in.radarLevel = 0;

    // 2. Positions in the listener's frame.
    const qvVector enginePos = f.camInv.transformPoint(in.worldM.transformPoint(kEnginePoint));
    // Row 3 of the matrix is the vehicle's origin in the world.
    const qvVector vehiclePos = f.camInv.transformPoint(in.worldM.row[3]);
    const float dt = static_cast<float>(f.dt);
    const float* w = in.events;

    // 3. Gear change.
    if (w[kSoundGearChange] != 0) {
        // The latch lets a change sound once, however many frames the event stays set; it opens
        // again only when the event returns to zero.
        if (!G.gearLatch) {
            play(f, S[VehicleSound::Gear], w[kSoundQuietGear] != 0 ? 0.3f : 0.5f, kNearRef, enginePos);
            G.gearLatch = 1;
        }
    } else {
        G.gearLatch = 0;
    }

    // 4. Air and creak events.
    if (w[kSoundAir] != 0) play(f, S[VehicleSound::Air], 1.0f, kNearRef, enginePos);
    if (w[kSoundCreak] != 0) play(f, S[VehicleSound::Kriak], 2.0f, kNearRef, enginePos);

    // 5. Neighbours: a helicopter, and the weighted engines of two cars.
    {
        bool copter = false;
        int cars = 0;
        qvVector pA, pB;
        float wA = 0, wB = 0;
        int kindB = -1;
        const int n = std::clamp(in.neighbourCount, 0, kSoundNeighbours);
        for (int i = 0; i < n; ++i) {
            const SoundNeighbour& e = in.neighbours[i];
            // Both state words must be 2 for a neighbour to be heard.
            if (e.state[0] != 2 || e.state[1] != 2) continue;
            const qvVector p = f.camInv.transformPoint(e.origin);
            // Only the first helicopter in the list sounds, at its own place and outside the count
            // of cars.
            if (e.kind == kNeighbourHelicopter && !copter) {
                setSoundVolumeScaledAt(S[VehicleSound::Helicopter], kNearRef, 2.0f, p);
                copter = true;
                continue;
            }
            // At most two cars are taken, in list order and not by distance.
            if (e.kind == 3 || e.kind == 4 || cars >= 2) continue;
            const float d2 = dot(p, p);
            // A neighbour at the listener's own place weighs nothing.
            const float weight = d2 > 0 && e.kind >= 0 && e.kind <= 2 ? 16.0f / d2 * e.mass * 0.00025f : 0.0f;
            if (cars == 0) {
                pA = p;
                wA = weight;
            } else {
                pB = p;
                wB = weight;
                kindB = e.kind;
            }
            ++cars;
        }
        if (cars > 0) {
            qvVector at = pA;
            float weight = wA;
            // Two cars share one sound, placed between them by weight: with weights 1 and 3 it
            // lies three quarters of the way to the second. If the second car is of another kind
            // than 0 or 1, the first is heard alone.
            if (cars == 2 && (kindB == 0 || kindB == 1) && wA + wB > 0) {
                at = (pA * wA + pB * wB) * (1.0f / (wA + wB));
                weight = wA + wB;
            }
            // The weight places the sound and decides whether it plays, but the volume stays 1. A
            // mass of 4000 at distance 4 weighs 16 / 16 * 4000 * 0.00025 = 1.
            if (weight > 0.001f) setSoundVolumeScaledAt(S[VehicleSound::Extcar], kNearRef, 1.0f, at);
        }
    }

    // 6. Start.
    const int state = static_cast<int>(w[kSoundEngineState]);
    if (state == kEngineSoundStarting && f.viewerRuns > 1) {
        SoundSource* s = w[kSoundStartState] == 0 ? S[VehicleSound::Startgloch] : S[VehicleSound::Start0];
        // The starting state lasts many frames, so the time stamp keeps the sound from being
        // started again within six seconds.
        if (s && f.roomTime - G.lastStartSound > kStartSoundGap) {
            play(f, s, 1.0f, kEngineRef, enginePos);
            G.lastStartSound = f.roomTime;
        }
        // Rewinds the stop fade, so that the next stop after this start begins at t = 0.
        G.stopCounter = 0;
    }

    // 7. Engine: the stop fade and the idle and full voices. The stop
    // counter is a plain integer so that the fade runs to its end at any
    // frame rate.
    if (state == kEngineSoundRunning || state == kEngineSoundStopping) {
        // Counted after use: the first stopping frame passes 0, where the stop sound is silent and
        // the engine voices are still at full strength.
        const int frames = state == kEngineSoundStopping ? G.stopCounter++ : 0;
        const EngineVoices v =
            engineVoices(state, frames, f.dt, w[kSoundEngineSpeed], w[kSoundEngineRange], w[kSoundThrottle]);
        if (v.stopPlays) {
            if (f.outside)
                loopEngineScaledAt(S[VehicleSound::StopEng], kEngineRef, v.stopVolume, enginePos);
            else
                loopEngineScaled(S[VehicleSound::StopEng], v.stopVolume);
        }
        if (v.enginePlays) {
            // Light vehicles, up to and including 3000, have their own pair of engine voices.
            const bool light = in.mass <= kLightVehicle;
            SoundSource* idle = light ? S[VehicleSound::Jidle] : S[VehicleSound::Idle];
            SoundSource* full = light ? S[VehicleSound::Jfull] : S[VehicleSound::Full];
            if (f.outside) {
                loopEngineScaledAtPitch(idle, kVoiceRef, v.idleVolume, v.idlePitch, enginePos);
                loopEngineScaledAtPitch(full, kVoiceRef, v.fullVolume, v.fullPitch, enginePos);
            } else {
                loopEngineScaledPitch(idle, v.idleVolume, v.idlePitch);
                loopEngineScaledPitch(full, v.fullVolume, v.fullPitch);
            }
        }
    }

    // 8. Skid.
    if (w[kSoundSkid] != 0) loopSkidScaled(S[VehicleSound::Break], w[kSoundSkid], vehiclePos);

    // 9. The physical vehicle's part.
    if (!in.hasModel) return;
    // Printing the forces also switches them on, even when the vehicle's own setting is off.
    const bool F = in.ffbEnabled == 1 || f.prnJoy;

    // 10. Pause and continue.
    const bool lifted = in.frontFlag[0] && in.frontFlag[1];
    // ffb_running remembers the last command, so continue and pause are sent once at each change
    // and not in every frame.
    if (!lifted && ffb_running == 0) {
        joySendFFBCommand(kFfbContinue);
        ffb_running = 1;
    } else if (lifted && ffb_running == 1) {
        stopEffect(f, static_cast<FfbEffect*>(ff.centre), "dief_Center 0 0");
        stopEffect(f, static_cast<FfbEffect*>(ff.resist), "dief_Resist 0 ");
        stopEffect(f, static_cast<FfbEffect*>(ff.drift), "dief_Driftage 0 ");
        stopEffect(f, static_cast<FfbEffect*>(ff.steerDamage), "dief_SteerDamage 0 ");
        stopEffect(f, static_cast<FfbEffect*>(ff.offRoad), "dief_offRoad 0 0 0 ");
        stopEffect(f, static_cast<FfbEffect*>(ff.bounce), "dief_Bounce 0 0 ");
        // The pause goes out after the single effects have been stopped, so none of them is still
        // set when the forces continue.
        joySendFFBCommand(kFfbPause);
        ffb_running = 0;
    }
    const bool driving = f.joystick && ffb_running == 1;

    // 11. Steering forces.
    if (driving && F) {
        // The mean front load scales the spring, the damper and the aligning force.
        const float a = (in.frontLoad[0] + in.frontLoad[1]) * 0.5f;
        const float v = in.forwardSpeed;

        // Centring spring.
        const float g = std::min(std::min(v * a * 0.1f, a), 1.0f);
        float offset = 0;
        // Damage moves the spring's centre by 0.2 to its side; the full amount, tested afterwards,
        // overrides that with 0.5.
        if (in.steerDamage > 0) offset = 0.2f;
        if (in.steerDamage < 0) offset = -0.2f;
        if (in.steerDamage != 0 && in.steerDamage == in.steerDamageMax) offset = 0.5f;
        if (in.steerDamage != 0 && in.steerDamage == -in.steerDamageMax) offset = -0.5f;
        if (ff.centre) {
            if (g <= 0.025f) {
                stopEffect(f, static_cast<FfbEffect*>(ff.centre), "dief_Center 0 0");
            } else {
                ff.centre->set(g, offset);
                ffbLog(f, "dief_Center %f %f", g, offset);
            }
        }

        // Damper, fading out towards 10 m/s.
        const float r = std::min(std::min((10.0f - v) * a * 0.1f, a), 1.0f);
        if (ff.resist) {
            if (r <= 0.05f) {
                stopEffect(f, static_cast<FfbEffect*>(ff.resist), "dief_Resist 0 ");
            } else {
                ff.resist->set(r);
                ffbLog(f, "dief_Resist %f ", r);
            }
        }

        // Drift: aligning force, steering kick and road bumps.
        const float A = aligningForce(in, f.dt, a);
        // The filter is fed in every driving frame, zeros included, so its history stays
        // continuous; its value is used only while there is a kick.
        steer_force_filter.addval(static_cast<float>(in.steerKick),
                                  "_Viewer::make_sounds: filterSteerBach#1");
        const float D = in.steerKick != 0 ? limit(steer_force_filter.value(), -1, 1) : 0.0f;
        float B = 0;
        bool bumpy = false;
        for (int i = 0; i < 2; ++i)
            if (in.wheels[i].onGround && in.wheels[i].contactKind == kContactRoad &&
                in.wheels[i].surface == kSurfaceBumpy && !in.frontFlag[i])
                bumpy = true;
        if (bumpy) {
            // The fourth root of speed plus one stretches the distances between bumps gently: 15
            // m/s gives 2. The lower bound of zero keeps the root real for a negative speed.
            const float fq = std::sqrt(std::sqrt(std::max(in.speed, 0.0f) + 1));
            constexpr float kSpans[4] = {3, 5, 20, 50};
            constexpr float kGaps[4] = {1, 15, 10, 10};
            for (int i = 0; i < 4; ++i) {
                // The phase is distance travelled, not time, so a standing vehicle meets no new
                // bumps.
                bump[i].phase += dt * in.speed;
                bump[i].span = kSpans[i] * fq;
                bump[i].gap = kGaps[i] * fq;
            }
            for (int i = 0; i < 2; ++i) {
                if (!(bump[i].phase > bump[i].next)) continue;
                bump[i].phase = 0;
                // Faster driving shortens the random part. At 15 m/s the first bump has span 6 and
                // gap 2, and T lies between 1/3 and 2/3, so the next one comes after 4 to 6 m.
                // Near standstill the fixed 10 avoids dividing by zero.
                const float T = in.speed > 0.01f ? (randUnit() + 1) * 0.5f / (in.speed * 0.1f) : 10.0f;
                bump[i].next = bump[i].span * T + bump[i].gap;
                float u = randUnit() - 0.5f;
                // Pushes the draw away from zero, to -1.5 to -1 or 1 to 1.5, so that each bump can
                // be felt in either direction.
                u = u <= 0 ? u - 1 : u + 1;
                B += bump[i].base * u;
            }
        }
        // The three parts share one effect, so they are summed and bounded before being set; a
        // total within 0.02 of zero stops it.
        const float total = limit(A + D + B, -1, 1);
        if (ff.drift) {
            if (std::fabs(total) <= 0.02f) {
                stopEffect(f, static_cast<FfbEffect*>(ff.drift), "dief_Driftage 0 ");
            } else {
                ff.drift->set(total);
                ffbLog(f, "dief_Driftage %f ", total);
            }
        }

        // Steering damage pulls to one side with speed.
        float sd = 0;
        // A maximum of 1 would make the divisor zero. With damage 1, maximum 5 and 10 m/s the pull
        // is 1 / 4 * 10 * 0.1 = 0.25; it is capped at 0.5.
        if (in.steerDamage != 0 && in.steerDamageMax != 1)
            sd = std::min(
                static_cast<float>(in.steerDamage) / static_cast<float>(in.steerDamageMax - 1) * v * 0.1f,
                0.5f);
        if (ff.steerDamage) {
            if (sd <= 0.05f) {
                stopEffect(f, static_cast<FfbEffect*>(ff.steerDamage), "dief_SteerDamage 0 ");
            } else {
                ff.steerDamage->set(sd);
                ffbLog(f, "dief_SteerDamage %f ", sd);
            }
        }
    }

    // 12. Gravel and the off-road rumble.
    bool offRoadSet = false;
    if (!in.exploded && !in.auxFlag) {
        float n = 0;
        for (const SoundWheel& wh : in.wheels)
            if (wh.onGround && wh.contactKind == kContactRoad &&
                (wh.surface == kSurfaceGravel || wh.surface == kSurfaceDirt))
                n += 0.25f;
        if (n > 0 && in.speed > 1.0f && !in.frontFlag[0] && !in.frontFlag[1]) {
            // The square root reaches 1 at 8 m/s: two wheels on loose ground then give 0.5, four
            // give 1. The speed test above keeps its argument positive.
            const float g = std::min(n * std::sqrt((in.speed - 1.0f) / 7.0f), 1.0f);
            setSoundVolumeScaledAt(S[VehicleSound::Stones], kNearRef, g, vehiclePos);
            if (F && driving && ff.offRoad) {
                const float sp = std::fabs(in.speed);
                // Rises with speed but stays below 15: at 15 m/s it is 7.5. A new frequency is
                // then due after 0.5 / 7.5, about 0.067 s, and is drawn between 3.75 and 15.
                const float q = sp * 15.0f / (sp + 15.0f);
                if (f.roomTime - attach_time > 0.5 / q) {
                    attach_time = static_cast<float>(f.roomTime);
                    const float current = G.offRoadFrequency;
                    float next = current;
                    // Redrawn while too close to the current one; the draws
                    // are bounded so that a narrow band cannot hang the frame.
                    for (int draw = 0; draw < kOffRoadDraws; ++draw) {
                        next = (randUnit() * 1.5f + 0.5f) * q;
                        // A draw must differ from the current frequency by at least 40 percent.
                        // With a current value of 0 the first draw passes; if all draws fail, the
                        // last one is used.
                        if (!(std::fabs(next - current) < 0.4f * std::fabs(current))) break;
                    }
                    G.offRoadFrequency = next;
                }
                float magnitude = 0.2f;
                float frequency = G.offRoadFrequency;
                // Only the front wheels shape the rumble. When both are on loose ground, the
                // second one's magnitude is kept.
                for (int i = 0; i < 2; ++i) {
                    const SoundWheel& wh = in.wheels[i];
                    if (wh.contactKind != kContactRoad) continue;
                    if (wh.surface == kSurfaceGravel) {
                        magnitude = g * 0.4f;
                        frequency = G.offRoadFrequency * 1.1f;
                    } else if (wh.surface == kSurfaceDirt) {
                        magnitude = g * 0.5f;
                    }
                }
                ff.offRoad->set(magnitude, 0, frequency);
                ffbLog(f, "dief_offRoad %f %f %f ", magnitude, 0.0, frequency);
                offRoadSet = true;
            }
        }
    }
    if (F && driving && !offRoadSet)
        stopEffect(f, static_cast<FfbEffect*>(ff.offRoad), "dief_offRoad 0 0 0 ");

    // 13. Horn.
    if (f.horn && !in.exploded && in.horn) {
        // Outside, the horn sounds from the vehicle's origin; inside, it loops without a position.
        if (f.outside)
            SoundPlay2DAt(in.horn, kHornRef, 1.0f, vehiclePos);
        else
            soundPlayLoopedSafe(in.horn, 1.0f, 0.5f, 0);
    }

    // 14. Hits and the bounce. A record younger than half a second is
    // dropped (the stamps are never written, so after the first half second
    // of physics time every record lives).
    bool H = false;
    for (SoundHit& h : in.hits) {
        if (h.flag && f.physicsTime - h.stamp < kHitHold) h.flag = 0;
        if (h.flag) H = true;
    }
    // Must stay ahead of the hit sounds, which clear the flags read here.
    if (driving && F && ff.bounce && H) {
        qvVector V;
        float m = 0;
        for (const SoundHit& h : in.hits) {
            if (!h.flag) continue;
            // The sum of hit points weighted by magnitude serves only for the side of the push,
            // through the sign of V.x; the strength is that of the last flagged record.
            V = V + in.secondM.transformPoint(h.point) * h.magnitude;
            m = h.magnitude;
        }
        if (m > 0.1f) {
            m = std::min(m, 1.0f);
            if (V.x > 0) m = -m;
            // The second argument follows the strength: 0.4 goes with 0.9, and the greatest is
            // 1.5.
            ff.bounce->fire(m, std::fabs(m) + 0.5f);
            ffbLog(f, "dief_Bounce %f %f ", m, std::fabs(m) + 0.5f);
        } else {
            ffbLog(f, "dief_Bounce 0 0 ");
        }
    }

    // 15. Hit sounds.
    auto hitAt = [&](const qvVector& point) {
        // Hit points are in the vehicle's coordinates and pass through the world to the listener's
        // frame.
        return f.camInv.transformPoint(in.worldM.transformPoint(point));
    };
    struct HitSound {
        int record;
        VehicleSound sound;
    };
    constexpr HitSound kHits[] = {{kHitLight, VehicleSound::Hit},
                                  {kHitMedium, VehicleSound::Crash2},
                                  {kHitStrong, VehicleSound::Crash4a}};
    for (const HitSound& hs : kHits) {
        SoundHit& h = in.hits[hs.record];
        if (!h.flag) continue;
        // Clearing the flag makes each hit sound once.
        h.flag = 0;
        playSound3DScaled(S[hs.sound], kHitRef, h.magnitude, hitAt(h.point));
    }
    if (SoundHit& h = in.hits[kHitDamage]; h.flag) {
        h.flag = 0;
        SoundSource* crash = S[VehicleSound::Crash9];
        // A weak hit does not restart a crash that is still playing; one above 0.1 does. Either
        // way the record is used up.
        if ((crash && !crash->playing) || h.magnitude > 0.1f)
            playSound3DScaled(crash, kDamageRef, 2 * h.magnitude, hitAt(h.point));
    }
    if (SoundHit& h = in.hits[kHitBullet]; h.flag) {
        h.flag = 0;
        // This point takes only the camera's inverse, so it must already be in world coordinates,
        // unlike those of the other hits.
        playSound3DScaled(S[VehicleSound::Hitme], kHitRef, 1.0f, f.camInv.transformPoint(h.point));
    }

    // 16. Air brakes of a heavy vehicle.
    if (in.mass > kAirBrakeVehicle) {
        const int s = in.brakePressure > 0.1f || in.brakeHeld != 0 ? 1 : 0;
        // Only a change of the brake state sounds, Pss2 on applying and Pss on release. The return
        // keeps the standing sound below out of the same frame.
        if (s != engine_was_on) {
            play(f, s ? S[VehicleSound::Pss2] : S[VehicleSound::Pss], 1.0f, kNearRef, enginePos);
            engine_was_on = s;
            return;
        }
        if (s == 0 && in.bodySpeed < 0.1f) {
            if (f.roomTime - G.lastStandingAir > kStandingAirGap)
                play(f, S[VehicleSound::Pss2], 1.0f, kNearRef, enginePos);
            // Stamped in every standing frame, not just when the sound plays, so a vehicle that
            // stays still sounds once. It must be away from this state for more than a second
            // before it can sound again.
            G.lastStandingAir = f.roomTime;
        }
        engine_was_on = s;
    }
}
