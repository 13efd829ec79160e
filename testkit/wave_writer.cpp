// RIFF WAVE fixtures written through the little-endian writer.
#include "testkit/wave_writer.h"

#include "platform/byte_writer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace testkit {

namespace {

// Generates PCM samples and wraps them in RIFF WAVE bytes held in memory. The tone functions scale
// doubles into interleaved samples here, and both file functions pass those bytes to one builder
// with a set of field overrides, so a damaged file differs from a whole one only where a field
// says so. Levels are clamped first: in 8 bits -1, 0 and 1 become 1, 128 and 255, while 16-bit
// samples span -32767 to 32767, low byte first.
void putSample(std::vector<uint8_t>& out, const WaveSpec& spec, double v) {
    v = std::clamp(v, -1.0, 1.0);
    if (spec.bits == 8) {
        out.push_back(static_cast<uint8_t>(std::lround(128.0 + v * 127.0)));
    } else {
        auto s = static_cast<int16_t>(std::lround(v * 32767.0));
        out.push_back(static_cast<uint8_t>(s & 0xFF));
        out.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
    }
}

// The defaults describe an undamaged file; each override changes what a header claims or which
// chunks are written.
struct WaveFields {
    uint32_t riffSizeDelta = 0;
    bool riffSizeSet = false;
    uint32_t riffSize = 0;
    const char* form = "WAVE";
    bool fmt = true;
    uint32_t fmtSizeOverride = 0;
    bool fmtShort = false;
    uint16_t formatTag = 1;
    bool data = true;
    bool dataSizeSet = false;
    uint32_t dataSize = 0;
};

std::vector<uint8_t> build(const WaveSpec& spec, const std::vector<uint8_t>& pcm, const WaveLayout& layout,
                           const WaveFields& f) {
    platform::ByteWriter w;
    w.zeros(layout.leadingBytes);
    // Taken after the leading zeros, so the size and its patch position count from "RIFF" itself.
    size_t riffStart = w.size();
    w.text("RIFF");
    w.u32(0);
    w.text(f.form);
    if (layout.extraChunkBeforeFmt) {
        w.text("LIST");
        // The size counts the five text bytes but not the pad byte that follows them.
        w.u32(5);
        w.text("INFOx");
        w.u8(0);  // pad to even
    }
    if (f.fmt) {
        w.text("fmt ");
        size_t fmtSizeAt = w.size();
        // The short form stops after tag, channels and rate, 2 + 2 + 4 = 8 bytes, so its size
        // matches its body.
        w.u32(f.fmtShort ? 8 : 16);
        uint16_t align = static_cast<uint16_t>(spec.channels * spec.bits / 8);
        w.u16(f.formatTag);
        w.u16(spec.channels);
        w.u32(spec.rate);
        if (!f.fmtShort) {
            w.u32(spec.rate * align);
            w.u16(align);
            w.u16(spec.bits);
        }
        // Only the claimed size changes; the body keeps its length and the next chunk follows it
        // directly.
        if (f.fmtSizeOverride) w.patchU32(fmtSizeAt, f.fmtSizeOverride);
    }
    if (layout.extraChunkBeforeData) {
        w.text("fact");
        w.u32(4);
        w.u32(static_cast<uint32_t>(pcm.size()));
    }
    if (f.data) {
        w.text("data");
        w.u32(f.dataSizeSet ? f.dataSize : static_cast<uint32_t>(pcm.size()));
        w.bytes(pcm.data(), pcm.size());
        if (pcm.size() % 2) w.u8(0);
    }
    // Measured before the trailing zeros, which therefore lie outside the RIFF chunk. With no
    // extra chunks and 4 PCM bytes, 48 bytes are written and the size is 40.
    uint32_t riffSize = static_cast<uint32_t>(w.size() - riffStart - 8);
    w.patchU32(riffStart + 4, f.riffSizeSet ? f.riffSize : riffSize + f.riffSizeDelta);
    w.zeros(layout.trailingBytes);
    return w.take();
}

}  // namespace

std::vector<uint8_t> sinePcm(const WaveSpec& spec, double hz, double amplitude, size_t frames,
                             double rightAmplitude) {
    if (rightAmplitude < 0) rightAmplitude = amplitude;
    std::vector<uint8_t> out;
    out.reserve(frames * spec.channels * (spec.bits / 8));
    for (size_t i = 0; i < frames; ++i) {
        // The phase comes from the frame index, so no error accumulates; at rate 22050, 441 Hz
        // repeats every 50 frames.
        double s = std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / spec.rate);
        putSample(out, spec, s * amplitude);
        if (spec.channels == 2) putSample(out, spec, s * rightAmplitude);
    }
    return out;
}

std::vector<uint8_t> constantPcm(const WaveSpec& spec, double level, size_t frames) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < frames * spec.channels; ++i) putSample(out, spec, level);
    return out;
}

std::vector<uint8_t> waveFile(const WaveSpec& spec, const std::vector<uint8_t>& pcm,
                              const WaveLayout& layout) {
    WaveFields f;
    f.formatTag = spec.formatTag;
    return build(spec, pcm, layout, f);
}

std::vector<uint8_t> damagedWaveFile(const WaveSpec& spec, const std::vector<uint8_t>& pcm,
                                     WaveDamage damage) {
    WaveFields f;
    f.formatTag = spec.formatTag;
    switch (damage) {
        case WaveDamage::RiffSizeTooLarge:
            f.riffSizeDelta = 64;
            break;
        case WaveDamage::FmtSizeTooLarge:
            f.fmtSizeOverride = 0x7FFFFF00u;
            break;
        case WaveDamage::FmtTooShort:
            f.fmtShort = true;
            break;
        case WaveDamage::DataSizeTooLarge:
            f.dataSizeSet = true;
            // The RIFF size still reflects the real bytes, so only this chunk's claim is wrong.
            f.dataSize = static_cast<uint32_t>(pcm.size() + 100);
            break;
        case WaveDamage::DataSizeHuge:
            f.dataSizeSet = true;
            f.dataSize = 0xFFFFFFF0u;
            break;
        case WaveDamage::NoData:
            f.data = false;
            break;
        case WaveDamage::NoFmt:
            f.fmt = false;
            break;
        case WaveDamage::NotPcm:
            f.formatTag = 2;
            break;
        case WaveDamage::RiffNotWave:
            f.form = "AVI ";
            break;
        case WaveDamage::Truncated: {
            std::vector<uint8_t> whole = build(spec, pcm, {}, f);
            // 24 bytes keep the 12-byte RIFF header, the 8-byte "fmt " header, the tag and the
            // channels; the rate is cut off, and the sizes still claim the whole file.
            whole.resize(std::min<size_t>(whole.size(), 24));
            return whole;
        }
    }
    return build(spec, pcm, {}, f);
}

}  // namespace testkit
