// Packing and unpacking of the vehicle's replicated record.
#include "vehicles/vehicle/net_veh_in.h"

#include <cmath>
#include <cstdio>

#include "engine/warning_log.h"
#include "physics/fatal_report.h"
#include "physics/physics_clock.h"
#include "platform/byte_reader.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kSpinSteps = 2047.0f;  // steps of the 10-bit spin field per half turn
constexpr float kHeightPerUnit = 255.0f / kPi;
constexpr float kLargestDepth = 3.14159f;
constexpr float kLargestWheelValue = 0.7f;
constexpr int kFireStates = 5;  // 0..4 travel; anything else reads as no fire
constexpr float kFireTimeStep = 4.0f;

// The fixed buffer is written in place: the record is packed every frame.
class FixedWriter {
public:
    explicit FixedWriter(uint8_t* out) : out_(out) {}
    // The position advances even past the end of the buffer, where nothing is stored, so the
    // length checks in put see the true size of an oversized record.
    void u8(int v) {
        if (pos_ < _NetVehIn::NETVAR_SIZE) out_[pos_] = static_cast<uint8_t>(v);
        ++pos_;
    }
    // Low byte first, the same order in which put patches the length into buffer[0] and buffer[1].
    void u16(int v) {
        u8(v);
        u8(v >> 8);
    }
    void i32(int32_t v) {
        const uint32_t u = static_cast<uint32_t>(v);
        u16(static_cast<int>(u & 0xFFFF));
        u16(static_cast<int>(u >> 16));
    }
    int position() const { return pos_; }

private:
    uint8_t* out_;
    int pos_ = 0;
};

}  // namespace

// The limit a must not be negative. A NaN fails both comparisons and comes back unchanged.
float clampSym(float x, float a) {
    if (x > a) return a;
    if (x < -a) return -a;
    return x;
}

_NetVehIn::_NetVehIn() {
    for (qvVector& p : cornerPoints) p = qvVector();
    for (qvVector& n : cornerNormals) n = qvVector();
}

// The sizes must match what put writes byte for byte: 24 fixed bytes and 3 per wheel, then 10 more
// for the VIP instruments. Four wheels give 36 and 46. A field added to put and get needs its
// bytes counted here too, or put ends in a fatal error.
void _NetVehIn::setWheelCount(int wheels) {
    if (wheels < 0) wheels = 0;
    if (wheels > kMaxWheels) wheels = kMaxWheels;
    wheelCount = wheels;
    shortSize = 3 * (wheels + 8);
    fullSize = shortSize + 10;
}

// Packs the members into the buffer and returns the number of bytes used. get reads the fields
// back in exactly this order and with these widths, so the two must change together.
int _NetVehIn::put() {
    FixedWriter w(buffer);
    w.u16(fullSize);
    w.u16(format);
    if (detailLevel > 7) detailLevel = 7;
    // The detail level has no byte of its own: it travels inside the signal word, whose other bits
    // are kept.
    signal = (signal & ~kSignalDetailMask) | (static_cast<int32_t>(detailLevel) << kSignalDetailShift);
    w.i32(signal);
    const int state = fireState >= 0 && fireState < kFireStates ? fireState : 0;
    // The state takes the low three bits and the time the upper five, in steps of 4. State 2 at
    // time 50 packs as 12 * 8 + 2 = 98 and reads back as state 2 at time 48.
    w.u8(state | (static_cast<int>(fireTime / kFireTimeStep) << 3));
    w.u8(steering);
    for (int i = 0; i < wheelCount; ++i) {
        w.u8(compression[i]);
        const float angle = clampSym(f2pi(spinAngle[i], "_NetVehIn:put 1"), kPi);
        const uint32_t spin = static_cast<uint32_t>(static_cast<int>(angle * kSpinSteps / kPi)) & 0x3FF;
        const int value = static_cast<int>(clampSym(wheelValue[i], kLargestWheelValue) * 10.0f);
        // Spin fills bits 0 to 9 and the wheel value starts at bit 10, so each wheel costs three
        // bytes with its compression.
        w.u16(static_cast<int>(spin | (static_cast<uint32_t>(value) << 10)));
    }
    int flags = 0;
    for (int j = 0; j < kCorners; ++j)
        if (cornerFlags[j]) flags |= 1 << j;
    w.u8(flags);
    for (int j = 0; j < kCorners; ++j) {
        // Depth below the reference height is sent, not the height itself. A depth of 0.5 becomes
        // byte 40 and reads back as about 0.493.
        float d = clampSym(f2pi(referenceHeight - cornerPoints[j].z, "_NetVehIn:put 6"), kLargestDepth);
        // A corner above the reference has no depth to show: its negative
        // byte would read back as the deepest contact.
        if (d < 0) d = 0;
        w.u8(static_cast<int>(d * kHeightPerUnit));
    }
    // Only x and y are sent, as signed bytes with 127 standing for 1; get derives z from them.
    for (int j = 0; j < kCorners; ++j) {
        w.u8(static_cast<int>(clampSym(cornerNormals[j].x, 1) * 127.0f));
        w.u8(static_cast<int>(clampSym(cornerNormals[j].y, 1) * 127.0f));
    }
    w.u8((contactMask & 0xF) | ((gearNibble & 0xF) << 4));
    char text[160];
    // The header was written with the full size, so a record without instruments has its length
    // replaced by the short one before it ends here.
    if (!isVip()) {
        buffer[0] = static_cast<uint8_t>(shortSize);
        buffer[1] = static_cast<uint8_t>(shortSize >> 8);
        if (w.position() != shortSize) {
            std::snprintf(text, sizeof text, "_NetVehIn::put() : c(%d)>comsize(%d)", w.position(), shortSize);
            fatalDynamicError(text);
        }
        return w.position();
    }
    // The engine state has three bits in the switch byte below; a larger value would spill into
    // the bits of S3 and S4.
    if (engineState < 0 || engineState > 7)
        fatalDynamicError("_NetVehIn::put(): nr.engine_state<0||nr.engine_state>7");
    w.u8(static_cast<int>(clampSym(I1, 100) * 2.55f));
    // Sent in whole hundreds: 2350 goes out as 23 and comes back as 2300.
    w.u16(static_cast<int>(I2 * 0.01f));
    w.u8(static_cast<int>(clampSym(I3, 100) * 2.55f));
    w.u8(static_cast<int>(clampSym(I4, 1) * 255.0f));
    w.u8(static_cast<int>(I5 * 255.0f));
    // Bit 0 is S1, bit 1 S2, bits 2 to 4 the engine state, bit 5 S3 and bits 6 and 7 S4. With S1
    // and S3 set, S2 clear, engine state 3 and S4 at 2 the byte is 1 + 12 + 32 + 128 = 173.
    w.u8((S1 ? 1 : 0) | (S2 ? 2 : 0) | (engineState << 2) | (S3 ? 0x20 : 0) | ((S4 & 3) << 6));
    w.u8(S5 ? 1 : 0);
    w.u8(static_cast<int>(clampSym(I6, 1) * 255.0f));
    w.u8(static_cast<int>(clampSym(I7, 1) * 255.0f));
    if (w.position() > NETVAR_SIZE || w.position() != fullSize) {
        std::snprintf(text, sizeof text, "_NetVehIn::put() : c(%d)>NETVAR_SIZE(%d) || != vipsize(%d)",
                      w.position(), NETVAR_SIZE, fullSize);
        fatalDynamicError(text);
    }
    return w.position();
}

// Warns once per record object, since a mismatched sender would otherwise repeat the warning with
// each message. The result is always false, so get can return it directly.
bool _NetVehIn::refuse(int parsed, int lengthField, int receivedFormat) {
    if (!versionWarned_) {
        versionWarned_ = true;
        char text[256];
        std::snprintf(text, sizeof text,
                      "This version is incompatible with saved replay files \nor with others older versions "
                      "in net game \n : (%d,%d,%d) (%d,%d)",
                      parsed, lengthField, isVip() ? fullSize : shortSize, format, receivedFormat);
        warning(text, channelId);
    }
    return false;
}

// Header and length are checked on local copies first, so a refused message leaves the replicated
// values as they were. setWheelCount must have run before, with the sender's wheel count, or the
// lengths disagree.
bool _NetVehIn::get(const uint8_t* data, size_t received) {
    platform::ByteReader r(data, received);
    const int lengthField = r.u16();
    const int receivedFormat = r.u16();
    const int32_t receivedSignal = r.i32();
    if (!r.ok()) return refuse(0, lengthField, receivedFormat);
    // The received signal decides which length to expect, because this side's own signal may still
    // hold the previous state.
    const bool vip = (receivedSignal & kSignalVip) != 0;
    const int expected = vip ? fullSize : shortSize;
    if (shortSize == 0 || lengthField != expected || received < static_cast<size_t>(expected) ||
        expected > NETVAR_SIZE)
        return refuse(static_cast<int>(received), lengthField, receivedFormat);

    // The length is known to fit: from here on every read is within the
    // record, so the values are unpacked in place.
    _NetVehIn& v = *this;
    v.signal = receivedSignal;
    v.detailLevel = static_cast<uint8_t>((receivedSignal & kSignalDetailMask) >> kSignalDetailShift);
    const int fire = r.u8();
    v.fireState = (fire & 7) < kFireStates ? (fire & 7) : 0;
    v.fireTime = kFireTimeStep * static_cast<float>(fire >> 3);
    // Steering is read as a signed byte, which restores the sign that put's cast to an unsigned
    // byte hides.
    v.steering = r.i8();
    for (int i = 0; i < wheelCount; ++i) {
        v.compression[i] = r.u8();
        const int word = r.u16();
        v.spinAngle[i] = static_cast<float>(word & 0x3FF) * kPi / kSpinSteps;
        v.wheelValue[i] = static_cast<float>((word >> 10) & 7) / 7.0f;
    }
    const int flags = r.u8();
    for (int j = 0; j < kCorners; ++j) v.cornerFlags[j] = (flags >> j) & 1;
    // Only z is replaced; x and y of the corner points are not in the record and keep their
    // values. referenceHeight must equal the sender's for the heights to agree.
    for (int j = 0; j < kCorners; ++j)
        v.cornerPoints[j].z = referenceHeight - static_cast<float>(r.u8()) * kPi / 255.0f;
    for (int j = 0; j < kCorners; ++j) {
        const float x = static_cast<float>(r.i8()) / 127.0f;
        const float y = static_cast<float>(r.i8()) / 127.0f;
        v.cornerNormals[j] = qvVector(x, y, 1.0f - std::sqrt(x * x + y * y));
    }
    const int mask = r.u8();
    v.contactMask = static_cast<uint8_t>(mask & 0xF);
    v.gearNibble = static_cast<uint8_t>(mask >> 4);
    // Without the VIP bit the record ends here and the instrument members keep their last values.
    if (vip) {
        v.I1 = static_cast<float>(r.u8()) * 100.0f / 255.0f;
        v.I2 = 100.0f * static_cast<float>(r.u16());
        v.I3 = static_cast<float>(r.u8()) * 100.0f / 255.0f;
        v.I4 = static_cast<float>(r.u8()) / 255.0f;
        v.I5 = static_cast<float>(r.u8()) / 255.0f;
        const int switches = r.u8();
        v.S1 = switches & 1;
        v.S2 = (switches >> 1) & 1;
        v.engineState = (switches >> 2) & 7;
        v.S3 = (switches >> 5) & 1;
        v.S4 = (switches >> 6) & 3;
        v.S5 = r.u8() & 1;
        v.I6 = static_cast<float>(r.u8()) / 255.0f;
        v.I7 = static_cast<float>(r.u8()) / 255.0f;
    }
    return true;
}
