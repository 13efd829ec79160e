// The sample world's sounds: 8-bit mono at 11025 Hz, so that a hundred of
// them stay small in the resource set.
#include "testkit/sample_sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "testkit/wave_writer.h"

namespace testkit {

namespace {

constexpr uint32_t kRate = 11025;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kLevel = 0.35;

struct Note {
    double hz;  // 0: a rest
    int ms;
};

class Pcm {
public:
    // A note with short ramps at both ends, so notes join without clicks.
    Pcm& note(double hz, int ms, double level = kLevel) { return sweep(hz, hz, ms, level); }
    Pcm& notes(const std::vector<Note>& list, double level = kLevel) {
        for (const Note& n : list) note(n.hz, n.ms, level);
        return *this;
    }
    // A tone gliding from one pitch to another.
    Pcm& sweep(double fromHz, double toHz, int ms, double level = kLevel) {
        const size_t n = frames(ms);
        const size_t ramp = std::min<size_t>(n / 4, kRate / 200);
        for (size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / static_cast<double>(n);
            phase_ += kTwoPi * (fromHz + (toHz - fromHz) * t) / kRate;
            double v = fromHz > 0 ? std::sin(phase_) : 0.0;
            v *= level * envelope(i, n, ramp);
            push(v);
        }
        return *this;
    }
    // A burst of noise that fades out over its length (crashes, shots,
    // splashes) or holds (rain, wind) when `fade` is false.
    Pcm& noise(int ms, double level = kLevel, bool fade = true) {
        const size_t n = frames(ms);
        for (size_t i = 0; i < n; ++i) {
            seed_ = seed_ * 1103515245u + 12345u;
            const double r = static_cast<double>((seed_ >> 16) & 0x7fff) / 16383.5 - 1.0;
            const double f = fade ? 1.0 - static_cast<double>(i) / static_cast<double>(n) : 1.0;
            push(r * level * f * envelope(i, n, std::min<size_t>(n / 4, kRate / 200)));
        }
        return *this;
    }
    std::vector<uint8_t> wave() const {
        const WaveSpec spec{kRate, 8, 1, 1};
        return waveFile(spec, bytes_);
    }

private:
    static size_t frames(int ms) {
        return static_cast<size_t>(kRate) * static_cast<size_t>(std::max(ms, 1)) / 1000;
    }
    static double envelope(size_t i, size_t n, size_t ramp) {
        if (ramp == 0) return 1.0;
        if (i < ramp) return static_cast<double>(i) / static_cast<double>(ramp);
        if (n - i <= ramp) return static_cast<double>(n - i) / static_cast<double>(ramp);
        return 1.0;
    }
    void push(double v) {
        const double clamped = std::clamp(v, -1.0, 1.0);
        bytes_.push_back(static_cast<uint8_t>(std::lround(128.0 + clamped * 127.0)));
    }
    std::vector<uint8_t> bytes_;
    double phase_ = 0;
    uint32_t seed_ = 12345;
};

SampleSound sound(const std::string& name, const Pcm& pcm) {
    return {name, pcm.wave()};
}

// A short melody: the notes of the scale from `root` by the given steps.
std::vector<Note> melody(double root, const std::vector<int>& steps, int ms) {
    std::vector<Note> out;
    for (int s : steps) out.push_back({root * std::pow(2.0, s / 12.0), ms});
    return out;
}

}  // namespace

std::vector<SampleSound> sampleGameSounds() {
    std::vector<SampleSound> out;
    // The engine: a low hum at idle, higher at full, the same an octave up
    // for the cars ("j").
    out.push_back(sound("idleSound", Pcm().note(55, 400)));
    out.push_back(sound("fullSound", Pcm().note(110, 400)));
    out.push_back(sound("jidleSound", Pcm().note(110, 400)));
    out.push_back(sound("jfullSound", Pcm().note(220, 400)));
    out.push_back(sound("startSound", Pcm().sweep(40, 90, 600)));
    out.push_back(sound("start0Sound", Pcm().sweep(40, 60, 300).note(0, 100).sweep(40, 60, 300)));
    out.push_back(sound("startglochSound", Pcm().sweep(50, 30, 500)));
    out.push_back(sound("stop_engSound", Pcm().sweep(90, 30, 500)));
    out.push_back(sound("gearSound", Pcm().noise(60, 0.2)));
    out.push_back(sound("pssSound", Pcm().noise(250, 0.15)));
    out.push_back(sound("pss2Sound", Pcm().noise(400, 0.15)));
    out.push_back(sound("kriakSound", Pcm().sweep(300, 200, 150)));
    out.push_back(sound("squeakSound", Pcm().sweep(1200, 1500, 250, 0.2)));
    out.push_back(sound("shakeSound", Pcm().noise(120, 0.25)));
    // Horns.
    out.push_back(sound("hornSound", Pcm().notes({{392, 500}})));
    out.push_back(sound("bighornSound", Pcm().notes({{196, 700}})));
    out.push_back(sound("hornupgrSound", Pcm().notes(melody(392, {0, 4, 7}, 200))));
    out.push_back(sound("carhornSound", Pcm().notes({{523, 300}})));
    out.push_back(sound("extcarSound", Pcm().note(130, 400, 0.2)));
    // Knocks and crashes: noise bursts of different lengths.
    for (const char* name :
         {"hitSound", "hitmeSound", "hitgrndSound", "breakSound", "hit_gluh_fSound", "hit_gluh_mSound",
          "hit_gluh_rSound", "hit_def1Sound", "hit_def2Sound", "hit_def_faraSound", "hit_suspensionSound",
          "hit_signSound", "hit_ironpillarSound", "hit_bulletSound"})
        out.push_back(sound(name, Pcm().noise(150)));
    out.push_back(sound("hit_gluh_squeakSound", Pcm().noise(100).sweep(900, 600, 150, 0.2)));
    out.push_back(sound("crash2Sound", Pcm().noise(400)));
    out.push_back(sound("crash4aSound", Pcm().noise(600)));
    out.push_back(sound("crash9Sound", Pcm().noise(900)));
    out.push_back(sound("explosSound", Pcm().noise(1200, 0.5)));
    out.push_back(sound("stonesSound", Pcm().noise(300, 0.15, false)));
    out.push_back(sound("waterSound", Pcm().noise(300, 0.1, false)));
    // The world: weather, wipers, fire, the mine, shots, the helicopter.
    out.push_back(sound("splashSound", Pcm().noise(350, 0.3)));
    out.push_back(sound("wipersSound", Pcm().sweep(150, 250, 300, 0.15).sweep(250, 150, 300, 0.15)));
    out.push_back(sound("windSound", Pcm().noise(600, 0.08, false)));
    out.push_back(sound("rainSound", Pcm().noise(600, 0.12, false)));
    out.push_back(sound("snowSound", Pcm().noise(600, 0.04, false)));
    out.push_back(sound("thunderSound", Pcm().noise(1500, 0.5)));
    for (int k = 0; k < 4; ++k) {
        out.push_back(sound("blowkapot" + std::to_string(k) + "Sound", Pcm().noise(500 + 200 * k, 0.4)));
        out.push_back(sound("blowgazstation" + std::to_string(k) + "Sound", Pcm().noise(900 + 200 * k, 0.5)));
    }
    out.push_back(sound("burning0Sound", Pcm().noise(500, 0.12, false)));
    out.push_back(sound("burning1Sound", Pcm().noise(500, 0.2, false)));
    out.push_back(sound("mineSound", Pcm().noise(800, 0.5)));
    out.push_back(sound("shootSound", Pcm().noise(80, 0.4)));
    out.push_back(sound("shieldSound", Pcm().sweep(800, 1600, 200, 0.2)));
    out.push_back(sound("helicopterSound", Pcm().note(25, 100, 0.3).note(0, 40).note(25, 100, 0.3)));
    out.push_back(sound("alarmSound", Pcm().notes({{880, 200}, {660, 200}, {880, 200}, {660, 200}})));
    // The player's services and the game's signals.
    out.push_back(sound("pagerSound", Pcm().notes({{1320, 80}, {0, 40}, {1320, 80}}, 0.25)));
    out.push_back(sound("emptytankSound", Pcm().notes({{440, 150}, {0, 150}}, 0.25)));
    out.push_back(sound("antiradarSound", Pcm().notes({{1760, 60}, {0, 60}, {1760, 60}}, 0.2)));
    out.push_back(sound("orderSound", Pcm().notes(melody(523, {0, 4, 7}, 120))));
    // The cargo sold (the sell key) and a race's time run out.
    out.push_back(sound("order1Sound", Pcm().notes(melody(523, {7, 4, 0}, 120))));
    out.push_back(sound("timeoutSound", Pcm().notes({{880, 150}, {0, 80}, {880, 150}, {0, 80}, {440, 400}})));
    out.push_back(sound("refuelSound", Pcm().notes(melody(440, {0, 5}, 150))));
    out.push_back(sound("repairSound", Pcm().notes(melody(330, {0, 7, 12}, 120))));
    out.push_back(sound("photoSound", Pcm().noise(40, 0.3).note(0, 60).noise(40, 0.3)));
    out.push_back(sound("police_01Sound", Pcm().sweep(600, 900, 400).sweep(900, 600, 400)));
    out.push_back(sound("police_02Sound", Pcm().notes({{660, 300}, {880, 300}, {660, 300}, {880, 300}})));
    out.push_back(sound("applauseSound", Pcm().noise(900, 0.2, false)));
    out.push_back(sound("ovationSound", Pcm().noise(1200, 0.25, false)));
    // The crowd's cheer at a goal of the ball game.
    out.push_back(sound("ovation1Sound", Pcm().noise(1500, 0.3, false)));
    out.push_back(sound("youwinSound", Pcm().notes(melody(523, {0, 4, 7, 12}, 180))));
    out.push_back(sound("youlostSound", Pcm().notes(melody(392, {0, -3, -7, -12}, 220))));
    return out;
}

std::vector<SampleSound> sampleTalkVoices() {
    std::vector<SampleSound> out;
    // A voice "speaks" a little melody: men an octave below women; each
    // partner kind has its own key, each line one more syllable.
    struct Kind {
        const char* prefix;
        double root;
    };
    const Kind kinds[] = {{"police", 220}, {"mafia", 165}, {"oponent", 196}, {"driver", 247}};
    char name[48];
    for (const Kind& k : kinds)
        for (int line = 1; line <= 5; ++line)
            for (char letter : {'m', 'f'}) {
                std::vector<int> steps;
                for (int s = 0; s < line + 2; ++s) steps.push_back((s * 5 + line * 2) % 9);
                const double root = letter == 'm' ? k.root : k.root * 2;
                std::snprintf(name, sizeof name, "%s%d_%cSound", k.prefix, line, letter);
                out.push_back(sound(name, Pcm().notes(melody(root, steps, 110))));
            }
    // The player's lines 1 to 24: two to four syllables on a rising or
    // falling line by the number.
    for (int number = 1; number <= 24; ++number)
        for (char letter : {'m', 'f'}) {
            std::vector<int> steps;
            for (int s = 0; s < 2 + number % 3; ++s) steps.push_back(number % 2 ? s * 3 : 6 - s * 3);
            const double root = letter == 'm' ? 196 : 392;
            std::snprintf(name, sizeof name, "%02d%cSound", number, letter);
            out.push_back(sound(name, Pcm().notes(melody(root, steps, 120))));
        }
    return out;
}

}  // namespace testkit
