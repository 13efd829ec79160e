// The weather presets file.
#include "testkit/weather_ini_writer.h"

#include <algorithm>
#include <cstdio>

namespace testkit {

namespace {

// Builds the text of a weather ini file with one section per preset. The sample text walks a table
// of eight presets, numbered from 1 as "WEATHER1" to "WEATHER8", and derives the other phases and
// the bad weather from each preset's good day by fixed factors. The typed setters turn values into
// text and pass through one function that stores them, each returning the writer so that calls
// chain. Two further functions list colour and number key names, spelled as the sample spells
// them.
std::string sectionName(int section) {
    return "WEATHER" + std::to_string(section);
}

// One preset of the sample world, described by how it looks on a good and on
// a bad day; the night, sunrise and sunset colours follow from the day's.
struct SamplePreset {
    int fogDay[3];
    int sunDay[3];
    int ambientDay[3];
    // Distances of the good day; the other three fog ranges are fractions of these.
    double fogStartDay, fogEndDay;
    bool rain, sun, thunder;
};

// Per preset: its good weather; the bad side is a greyer, darker copy.
const SamplePreset kSamplePresets[8] = {
    {{170, 190, 215}, {255, 245, 225}, {150, 150, 160}, 900, 1500, true, true, true},     // clear
    {{180, 185, 190}, {240, 230, 210}, {140, 140, 150}, 700, 1200, true, true, false},    // hazy
    {{140, 145, 150}, {200, 200, 200}, {120, 120, 130}, 500, 900, true, false, true},     // overcast
    {{100, 105, 115}, {170, 170, 180}, {100, 100, 115}, 300, 700, true, false, true},     // stormy
    {{190, 200, 220}, {255, 250, 235}, {160, 160, 165}, 1000, 1700, false, true, false},  // dry plain
    {{160, 180, 170}, {245, 240, 220}, {140, 150, 140}, 800, 1300, true, true, true},     // hills
    {{150, 170, 200}, {250, 240, 230}, {150, 155, 170}, 700, 1200, true, true, true},     // coast
    {{175, 175, 185}, {240, 235, 230}, {145, 145, 150}, 600, 1000, true, true, false},    // mountains
};

// The four phases of one quality: the day's colour, warmer and darker at
// sunrise and sunset, nearly black at night; `dim` darkens all of them.
void colourSet(WeatherIniWriter& w, int section, const std::string& family, const int day[3], bool bad,
               double dim) {
    // Red is multiplied and blue divided by `redShift`, so above 1 warms the colour and below 1
    // cools it. The clear preset's fog at a good sunrise goes from red 170 to 154 (170 × 0.7 ×
    // 1.3) and from blue 215 to 115 (215 × 0.7 / 1.3), fractions dropped. Only the upper end is
    // capped, so the inputs must not be negative.
    auto scaled = [&](const char* suffix, double k, double redShift) {
        const int r = static_cast<int>(day[0] * k * dim * redShift);
        const int g = static_cast<int>(day[1] * k * dim);
        const int b = static_cast<int>(day[2] * k * dim / redShift);
        w.colour(section, family + "_" + suffix, std::min(r, 255), std::min(g, 255), std::min(b, 255));
    };
    const std::string quality = bad ? "bad" : "good";
    // The joined name is a temporary that lives until the call ends, long enough because `scaled`
    // copies it into the key.
    scaled((quality + "day").c_str(), 1.0, 1.0);
    scaled((quality + "srise").c_str(), 0.7, 1.3);
    scaled((quality + "sset").c_str(), 0.65, 1.4);
    scaled((quality + "night").c_str(), 0.08, 0.8);
}

}  // namespace

WeatherIniWriter& WeatherIniWriter::colour(int section, const std::string& key, int r, int g, int b) {
    return set(section, key, std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b));
}

WeatherIniWriter& WeatherIniWriter::number(int section, const std::string& key, double value) {
    char text[64];
    // Nine significant digits without trailing zeros: 1.2 gives "1.2" and 1500 gives "1500", and
    // tiny rounding errors of the products below vanish.
    std::snprintf(text, sizeof text, "%.9g", value);
    return set(section, key, text);
}

WeatherIniWriter& WeatherIniWriter::toggle(int section, const std::string& key, bool on) {
    return set(section, key, on ? "on" : "off");
}

WeatherIniWriter& WeatherIniWriter::set(int section, const std::string& key, const std::string& value) {
    ini_.set(sectionName(section), key, value);
    return *this;
}

// Gives 7 × 2 × 4 = 56 names, such as "fog_badnight", with the phase changing fastest.
std::vector<std::string> weatherColourKeys() {
    std::vector<std::string> keys;
    for (const char* family : {"fog", "sunenv", "sunsky", "suncld", "skyamb", "envamb", "moon"}) {
        for (const char* quality : {"bad", "good"}) {
            for (const char* phase : {"night", "srise", "day", "sset"})
                keys.push_back(std::string(family) + "_" + quality + phase);
        }
    }
    return keys;
}

// Numbers have only a night and a day half, giving 3 × 2 × 2 = 12 names.
std::vector<std::string> weatherNumberKeys() {
    std::vector<std::string> keys;
    for (const char* family : {"frpl", "fogn", "fogf"}) {
        for (const char* quality : {"bad", "good"}) {
            for (const char* half : {"night", "day"})
                keys.push_back(std::string(family) + "_" + quality + half);
        }
    }
    return keys;
}

std::string sampleWeatherText() {
    WeatherIniWriter w;
    for (int i = 0; i < 8; ++i) {
        const SamplePreset& p = kSamplePresets[i];
        const int section = i + 1;
        for (bool bad : {false, true}) {
            // Bad weather multiplies into the families' own factors, so the bad "sunsky" colours
            // use 0.55 × 0.8 = 0.44.
            const double dim = bad ? 0.55 : 1.0;
            colourSet(w, section, "fog", p.fogDay, bad, dim);
            colourSet(w, section, "sunenv", p.sunDay, bad, dim);
            colourSet(w, section, "sunsky", p.sunDay, bad, dim * 0.8);
            // Clouds take the fog's colour rather than the sun's, a little darker.
            colourSet(w, section, "suncld", p.fogDay, bad, dim * 0.9);
            colourSet(w, section, "skyamb", p.ambientDay, bad, dim);
            colourSet(w, section, "envamb", p.ambientDay, bad, dim * 0.9);
        }
        // The moon shines at night only.
        w.colour(section, "moon_goodnight", 60, 70, 95).colour(section, "moon_badnight", 25, 28, 35);
        w.number(section, "frpl_goodday", 1.2).number(section, "frpl_goodnight", 1.1);
        w.number(section, "fogn_goodday", p.fogStartDay).number(section, "fogf_goodday", p.fogEndDay);
        // In each range the start shrinks more than the end, which keeps start below end. For the
        // clear preset, 900 to 1500 becomes 450 to 900 here, 135 to 450 on a bad day and 72 to 225
        // on a bad night.
        w.number(section, "fogn_goodnight", p.fogStartDay * 0.5)
            .number(section, "fogf_goodnight", p.fogEndDay * 0.6);
        w.number(section, "fogn_badday", p.fogStartDay * 0.15)
            .number(section, "fogf_badday", p.fogEndDay * 0.3);
        w.number(section, "fogn_badnight", p.fogStartDay * 0.08)
            .number(section, "fogf_badnight", p.fogEndDay * 0.15);
        w.toggle(section, "rain", p.rain).toggle(section, "sun", p.sun).toggle(section, "thund", p.thunder);
    }
    return w.text();
}

}  // namespace testkit
