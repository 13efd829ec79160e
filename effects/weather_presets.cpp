// Reading ".\weather.ini" and the values of one preset.
#include "effects/weather_presets.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/ini.h"
#include "platform/profile.h"

// Reads the weather file into one shared table and computes a preset's colours and numbers from it
// for a given time and badness. readWeatherIni must run first, since until then the table holds
// only zeros. It looks up every key by joining a family name and a slot name, and stores the
// result under the same indices that the presetValue functions use later. Those functions do not
// check family or preset, so callers must keep both in range.
WeatherPresets weatherPresets;
const char kWeatherIniFile[] = ".\\weather.ini";

namespace {

// A name's position here is its enum value, so these tables, the enums and the defaults must be
// reordered together.
constexpr const char* kColourFamilies[kWeatherColourFamilies] = {"fog",    "sunenv", "sunsky", "suncld",
                                                                 "skyamb", "envamb", "moon"};
constexpr const char* kColourSlots[kWeatherColourSlots] = {"badnight",  "badsrise",  "badday",  "badsset",
                                                           "goodnight", "goodsrise", "goodday", "goodsset"};
constexpr const char* kNumberFamilies[kWeatherNumberFamilies] = {"frpl", "fogn", "fogf"};
constexpr const char* kNumberSlots[kWeatherNumberSlots] = {"badnight", "badday", "goodnight", "goodday"};
constexpr float kNumberDefaults[kWeatherNumberFamilies][kWeatherNumberSlots] = {
    {1, 1, 1, 1}, {20, 50, 500, 800}, {100, 250, 800, 1300}};
constexpr const char* kSwitchKeys[3] = {"rain", "sun", "thund"};
// Paired by index with kSwitchKeys.
constexpr uint32_t kSwitchBits[3] = {kWeatherRain, kWeatherSun, kWeatherThunder};
constexpr float kColourScale = 0.00392156862745098f;  // 1/255

// A decimal integer as the C library's atoi reads one (sign, digits up to the
// first other character), saturating instead of overflowing.
int decimal(const char*& p) {
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long v = 0;
    // The cap of INT_MAX + 1 keeps v × 10 within long long and still lets a minus sign reach
    // INT_MIN. The remaining digits are consumed even after the cap is hit, so p ends behind the
    // whole number.
    for (; *p >= '0' && *p <= '9'; ++p) v = std::min<long long>(v * 10 + (*p - '0'), INT_MAX + 1LL);
    v = negative ? -v : v;
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// One section's values, read in one look-up and found by key without case,
// as the profile reader finds them; each cut as into the 70-byte buffer.
class SectionValues {
public:
    SectionValues(const char* file, const char* section)
        : values_(platform::profileSectionValues(file, section)) {}

    std::string get(const std::string& key, const char* def) const {
        // If a key occurs twice, the first entry wins.
        for (const auto& [name, value] : values_) {
            if (sameKey(name, key)) return value.substr(0, kWeatherValueBuffer - 1);
        }
        return def;
    }

private:
    // The file's names may be spelt in any case; ours are plain ASCII.
    static bool sameKey(const std::string& a, const std::string& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            // The casts matter: toupper is undefined for a negative char, which a non-ASCII name
            // in the file can produce.
            if (std::toupper(static_cast<unsigned char>(a[i])) !=
                std::toupper(static_cast<unsigned char>(b[i])))
                return false;
        }
        return true;
    }

    std::vector<std::pair<std::string, std::string>> values_;
};

// One quality's colour: slots night, sunrise, day, sunset from `first`.
WeatherColour qualityColour(const WeatherColour* slots, double s, double d, int mode) {
    const double low = mode == 1 ? 0.0 : -0.2;
    const double high = mode == 1 ? 0.05 : 0.2;
    const WeatherColour& night = slots[0];
    // Sunrise and sunset swap at d = 0.5. The swap is invisible as long as the sun curve is above
    // the band at that time, because twilight is not used there.
    const WeatherColour& twilight = d <= 0.5 ? slots[1] : slots[3];
    const WeatherColour& day = slots[2];
    if (s > high) return day;
    if (s < low) return night;
    // Twilight is pure at the middle of the band and fades to day above it and to night below. In
    // mode 1 the middle is 0.025, so s = 0.04 gives 0.015 / 0.025 = 0.6, which is 60 % day and 40
    // % twilight. At the band's ends the mix reaches full day or night, so the colour does not
    // jump.
    const double mid = (low + high) / 2;
    if (s > mid) return mixValues(twilight, day, (s - mid) / (high - mid));
    return mixValues(twilight, night, (mid - s) / (mid - low));
}

}  // namespace

double mixValues(double a, double b, double t) {
    // This form returns exactly a at t = 0 and exactly b at t = 1 for finite values.
    return (1 - t) * a + t * b;
}

WeatherColour mixValues(const WeatherColour& a, const WeatherColour& b, double t) {
    return {static_cast<float>(mixValues(a.r, b.r, t)), static_cast<float>(mixValues(a.g, b.g, t)),
            static_cast<float>(mixValues(a.b, b.b, t))};
}

// An index out of range gives an empty string here and in the other name functions, so callers
// never get null.
const char* weatherColourFamilyName(int family) {
    return family >= 0 && family < kWeatherColourFamilies ? kColourFamilies[family] : "";
}
const char* weatherColourSlotName(int slot) {
    return slot >= 0 && slot < kWeatherColourSlots ? kColourSlots[slot] : "";
}
const char* weatherNumberFamilyName(int family) {
    return family >= 0 && family < kWeatherNumberFamilies ? kNumberFamilies[family] : "";
}
const char* weatherNumberSlotName(int slot) {
    return slot >= 0 && slot < kWeatherNumberSlots ? kNumberSlots[slot] : "";
}
float weatherNumberDefault(int family, int slot) {
    if (family < 0 || family >= kWeatherNumberFamilies || slot < 0 || slot >= kWeatherNumberSlots) return 0;
    return kNumberDefaults[family][slot];
}

WeatherColour parseWeatherColour(const char* text) {
    int components[3] = {0, 0, 0};
    const char* p = text;
    for (int& component : components) {
        while (*p == ' ' || *p == '\t') ++p;
        // Any other character below the blank ends the value.
        if (static_cast<unsigned char>(*p) < ' ') break;
        // A word without digits counts as 0 but still takes its place: "10 x 30" reads as 10, 0,
        // 30. Whatever follows the digits in a word is skipped, so "10,20,30" without blanks sets
        // only red.
        component = decimal(p);
        while (static_cast<unsigned char>(*p) > ' ') ++p;
    }
    return {static_cast<float>(components[0]) * kColourScale,
            static_cast<float>(components[1]) * kColourScale,
            static_cast<float>(components[2]) * kColourScale};
}

int readWeatherIni(const char* fileName) {
    const char* file = fileName ? fileName : "";
    int sections = 0;
    for (int preset = 0; preset < kWeatherPresets; ++preset) {
        char section[16];
        std::snprintf(section, sizeof section, "WEATHER%d", preset + 1);
        const SectionValues values(file, section);
        for (int family = 0; family < kWeatherColourFamilies; ++family) {
            for (int slot = 0; slot < kWeatherColourSlots; ++slot) {
                const std::string key = std::string(kColourFamilies[family]) + "_" + kColourSlots[slot];
                // A missing colour key goes through the same parser as "0 0 0" and comes out
                // black.
                weatherPresets.colours[family][preset][slot] =
                    parseWeatherColour(values.get(key, "0 0 0").c_str());
            }
        }
        for (int family = 0; family < kWeatherNumberFamilies; ++family) {
            for (int slot = 0; slot < kWeatherNumberSlots; ++slot) {
                const std::string key = std::string(kNumberFamilies[family]) + "_" + kNumberSlots[slot];
                weatherPresets.numbers[family][preset][slot] =
                    iniFloatValue(values.get(key, ""), kNumberDefaults[family][slot]);
            }
        }
        uint32_t switches = 0;
        for (int i = 0; i < 3; ++i) {
            // The key is matched without case but the value is not: "ON" leaves the bit clear.
            if (values.get(kSwitchKeys[i], "on") == "on") switches |= kSwitchBits[i];
        }
        // The whole word is assigned, so reading the file again leaves no bits from the earlier
        // reading.
        weatherPresets.switches[preset] = switches;
        ++sections;
    }
    return sections;
}

WeatherColour presetValue(int family, int preset, double sunHeight, double dayFraction, double badness,
                          int mode) {
    const WeatherColour* slots = weatherPresets.colours[family][preset];
    const double c = std::clamp(badness, 0.0, 1.0);
    // This relies on the enum placing each quality's four slots together in the order night,
    // sunrise, day, sunset.
    const WeatherColour bad = qualityColour(slots + kBadNight, sunHeight, dayFraction, mode);
    const WeatherColour good = qualityColour(slots + kGoodNight, sunHeight, dayFraction, mode);
    return mixValues(good, bad, c);
}

double presetValue(int family, int preset, double dayFraction, double badness) {
    const float* n = weatherPresets.numbers[family][preset];
    // Folds the day into a triangle that is 0 at both ends and 1 in the middle, so the fractions
    // 0.25 and 0.75 both give 0.5. With the default fog end and b = 0, either yields 0.5 × 800 +
    // 0.5 × 1300 = 1050.
    double e = 2 * dayFraction;
    if (e > 1) e = 2 - e;
    // Unlike the colour version, badness is used as given, so a value outside 0 … 1 extrapolates
    // beyond the good and bad numbers.
    const double b = badness;
    return (1 - e) * ((1 - b) * n[kNumberGoodNight] + b * n[kNumberBadNight]) +
           e * ((1 - b) * n[kNumberGoodDay] + b * n[kNumberBadDay]);
}
