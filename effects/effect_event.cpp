// Writing, reading and replaying effect event records.
#include "effects/effect_event.h"

#include <algorithm>
#include <cmath>

#include "effects/effects_link.h"
#include "effects/spawners.h"
#include "net/event_packet.h"
#include "platform/byte_reader.h"
#include "platform/byte_writer.h"

namespace {

// Turns effect events into little byte records for other stations and the recording, and turns
// received records back into running effects. On the way out, announceEffect checks that somebody
// wants the event, encodes it and appends it to the outgoing packet. On the way in,
// replayEffectEvent sorts out the kind, has the record decoded and checked, then calls the
// matching spawner. Both directions share one length table and must handle the fields in the same
// order.
constexpr int kRecordingMode = 1;

void putVector(platform::ByteWriter& out, const qvVector& v) {
    out.f32(v.x);
    out.f32(v.y);
    out.f32(v.z);
}

qvVector getVector(platform::ByteReader& in) {
    // Separate statements fix the read order at x, y, z, the order putVector writes.
    const float x = in.f32();
    const float y = in.f32();
    const float z = in.f32();
    return {x, y, z};
}

bool finite(const qvVector& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// Each length is the 4-byte head plus the fields: car parts take 4 + 3 × 12 for the vectors + 3 ×
// 4 for speed, count and size = 52. A field added to a kind must be added here, in the encoder and
// in the decoder together.
int effectEventLength(int kind) {
    switch (kind) {
        case kEffectSparks:
        case kEffectSparks2:
        case kEffectFireBurst:
            return 28;
        case kEffectCarParts:
            return 52;
        case kEffectBurning:
        case kEffectSmokeCloud:
            return 32;
        case kEffectSteam:
            return 20;
        case kEffectExplosion:
            return 16;
        default:
            return -1;
    }
}

std::vector<uint8_t> encodeEffectEvent(const EffectEvent& e) {
    // Turning away kinds without a layout first also keeps the cast to one byte lossless, as the
    // remaining kinds lie between 1 and 10.
    if (effectEventLength(e.kind) < 0) return {};
    platform::ByteWriter out;
    out.u8(static_cast<uint8_t>(e.kind));
    out.u8(0);
    out.u16(0);
    putVector(out, e.position);
    switch (e.kind) {
        case kEffectSparks:
        case kEffectSparks2:
        case kEffectFireBurst:
            putVector(out, e.direction);
            break;
        case kEffectCarParts:
            putVector(out, e.direction);
            putVector(out, e.velocity);
            out.f32(e.speed);
            out.i32(e.count);
            out.f32(e.size);
            break;
        case kEffectBurning:
            putVector(out, e.direction);
            out.f32(e.intensity);
            break;
        case kEffectSmokeCloud:
            putVector(out, e.direction);
            out.u32(e.word);
            break;
        case kEffectSteam:
            out.f32(e.size);
            break;
        default:
            break;
    }
    return out.take();
}

bool decodeEffectEvent(const uint8_t* record, int length, EffectEvent& out) {
    if (!record || length < 1) return false;
    const int kind = record[0];
    const int need = effectEventLength(kind);
    if (need < 0 || length < need) return false;
    // The reader is given the kind's own length, not the received one, so surplus bytes stay out
    // of its reach.
    platform::ByteReader in(record, static_cast<size_t>(need));
    in.skip(4);
    // Decoding fills a local event, so the caller's `out` is untouched on failure. Fields the kind
    // lacks stay zero and pass the finite checks below.
    EffectEvent e;
    e.kind = kind;
    e.position = getVector(in);
    switch (kind) {
        case kEffectSparks:
        case kEffectSparks2:
        case kEffectFireBurst:
            e.direction = getVector(in);
            break;
        case kEffectCarParts:
            e.direction = getVector(in);
            e.velocity = getVector(in);
            e.speed = in.f32();
            e.count = in.i32();
            e.size = in.f32();
            break;
        case kEffectBurning:
            e.direction = getVector(in);
            e.intensity = in.f32();
            break;
        case kEffectSmokeCloud:
            e.direction = getVector(in);
            e.word = in.u32();
            break;
        case kEffectSteam:
            e.size = in.f32();
            break;
        default:
            break;
    }
    // One test after all the reads covers the whole record. The integers `count` and `word` are
    // not judged here; replay limits the count itself.
    if (!in.ok() || !finite(e.position) || !finite(e.direction) || !finite(e.velocity) ||
        !std::isfinite(e.speed) || !std::isfinite(e.size) || !std::isfinite(e.intensity))
        return false;
    out = e;
    return true;
}

bool effectEventsWanted() {
    EffectsLink& link = effectsLink();
    return link.recordingMode() == kRecordingMode || link.networkRole() != 0;
}

void announceEffect(const EffectEvent& event) {
    // Asked first, so that a game with neither recording nor network does no encoding work.
    if (!effectEventsWanted()) return;
    EventPacket* packet = effectsLink().outgoingEventPacket();
    if (!packet) return;
    const std::vector<uint8_t> record = encodeEffectEvent(event);
    if (record.empty()) return;
    packet->addData(kEffectEventMessage, record.data(), static_cast<int>(record.size()));
}

int replayEffectEvent(int message, const void* record, int length) {
    if (message != kEffectEventMessage || !record || length < 1) return 0;
    const auto* bytes = static_cast<const uint8_t*>(record);
    const int kind = bytes[0];
    // The reserved kinds need their own answer before the length lookup, which gives -1 for them
    // and would report the message as not handled.
    if (kind == kEffectReserved7 || kind == kEffectReserved8) return 1;
    if (effectEventLength(kind) < 0) return 0;
    EffectEvent e;
    // A malformed record of a known kind still answers 1: the message belongs here even though
    // nothing is spawned.
    if (!decodeEffectEvent(bytes, length, e)) return 1;
    switch (kind) {
        case kEffectSparks:
            // The closing false goes to the spawners of kinds 1, 2, 3 and 9, the very kinds this
            // program sends. A replay must not announce its effect again, or stations would echo
            // it to each other.
            spawnSparks(e.position, e.direction, false);
            break;
        case kEffectSparks2:
            spawnSparks2(e.position, e.direction, false);
            break;
        case kEffectCarParts:
            // The count comes straight from the record, so it is limited before any piece is made:
            // -5 becomes 0 and 2000 becomes 500.
            spawnCarParts(e.position, e.direction, e.velocity, e.speed,
                          std::clamp<int32_t>(e.count, 0, kMaxReplayedCarParts), e.size, false);
            break;
        case kEffectBurning:
            spawnBurning(e.position, e.direction, e.intensity);
            break;
        case kEffectSmokeCloud:
            spawnSmokePuff(e.position, e.direction);
            break;
        case kEffectSteam:
            spawnVapour(e.position, e.size);
            break;
        case kEffectFireBurst:
            spawnFireBurst(e.position, e.direction, false);
            break;
        case kEffectExplosion:
            spawnBlow(e.position);
            break;
        default:
            break;
    }
    return 1;
}
