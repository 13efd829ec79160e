// A writer for ".\weather.ini", the eight weather presets: sections
// "WEATHER1" … "WEATHER8", each with colour keys named
// "<family>_<quality><phase>" ("fog_badnight", "sunenv_goodsrise"), number
// keys ("fogn_goodday") and the switches "rain", "sun" and "thund". Keys
// left out take the game's defaults.
#pragma once

#include <string>
#include <vector>

#include "testkit/tech_file_writer.h"

namespace testkit {

class WeatherIniWriter {
public:
    // `section` is 1 … 8; a colour is three integers, 0 … 255 in a sound file.
    WeatherIniWriter& colour(int section, const std::string& key, int r, int g, int b);
    WeatherIniWriter& number(int section, const std::string& key, double value);
    WeatherIniWriter& toggle(int section, const std::string& key, bool on);
    // Any value as it stands.
    WeatherIniWriter& set(int section, const std::string& key, const std::string& value);
    std::string text() const { return ini_.text(); }

private:
    IniWriter ini_;
};

// The colour keys (7 families × 8 quality and phase suffixes) and the number
// keys (3 families × 4), each in the order the game reads them.
std::vector<std::string> weatherColourKeys();
std::vector<std::string> weatherNumberKeys();

// The sample world's weather: four presets for the daily cycle (clear,
// hazy, overcast, stormy) and four regional ones (0-based 4 … 7).
std::string sampleWeatherText();

}  // namespace testkit
