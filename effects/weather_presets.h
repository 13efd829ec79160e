// The eight weather presets of ".\weather.ini" and the values one preset
// gives for the time of day.
//
// The file has the sections "WEATHER1" … "WEATHER8" (presets 0 … 7). Each
// holds, for seven colour families, a colour per weather quality (bad,
// good) and phase of the day (night, sunrise, day, sunset); for three
// number families a number per quality and half of the day (night, day);
// and three switches:
//
//   [WEATHER1]
//   fog_badnight=10 10 20        ; red green blue, 0..255 (not clamped)
//   …                            ; fog sunenv sunsky suncld skyamb envamb moon
//   frpl_goodday=1.5             ; far plane as a multiple of the fog end
//   fogn_badnight=20             ; fog start (fogn) and end (fogf)
//   rain=on                      ; rain, sun glare and thunder allowed
//   sun=on                       ; (on exactly for "on"; missing: on)
//   thund=off
//
// A missing file, section or key gives the key's default.
#pragma once

#include <cstdint>

constexpr int kWeatherPresets = 8;

// The colour families, in the file's order.
enum WeatherColourFamily {
    kWeatherFog,         // "fog": the fog colour
    kWeatherSunLamp,     // "sunenv": the sun lamp
    kWeatherSkyLamp,     // "sunsky": the first sky lamp
    kWeatherCloudLamp,   // "suncld": the second sky lamp (clouds)
    kWeatherSkyAmbient,  // "skyamb": ambient light of the sky dome
    kWeatherAmbient,     // "envamb": ambient light of the world
    kWeatherMoonLamp,    // "moon": the moon lamp
    kWeatherColourFamilies
};
// The colour slots of a family, in the suffixes' order.
enum WeatherColourSlot {
    kBadNight,
    kBadSunrise,
    kBadDay,
    kBadSunset,
    kGoodNight,
    kGoodSunrise,
    kGoodDay,
    kGoodSunset,
    kWeatherColourSlots
};
// The number families, in the file's order.
enum WeatherNumberFamily {
    kWeatherFarPlane,  // "frpl": far plane as a multiple of the fog end
    kWeatherFogStart,  // "fogn"
    kWeatherFogEnd,    // "fogf"
    kWeatherNumberFamilies
};
// The number slots of a family: bad night, bad day, good night, good day.
enum WeatherNumberSlot {
    kNumberBadNight,
    kNumberBadDay,
    kNumberGoodNight,
    kNumberGoodDay,
    kWeatherNumberSlots
};

// Switch bits of a preset.
constexpr uint32_t kWeatherRain = 0x1;
constexpr uint32_t kWeatherSun = 0x2;
constexpr uint32_t kWeatherThunder = 0x4;

struct WeatherColour {
    float r = 0, g = 0, b = 0;
};

struct WeatherPresets {
    WeatherColour colours[kWeatherColourFamilies][kWeatherPresets][kWeatherColourSlots];
    float numbers[kWeatherNumberFamilies][kWeatherPresets][kWeatherNumberSlots] = {};
    uint32_t switches[kWeatherPresets] = {};
};

// The presets every weather user reads; filled by readWeatherIni.
extern WeatherPresets weatherPresets;

// The file the weather task reads.
extern const char kWeatherIniFile[];  // ".\weather.ini"
// Values are read as into a buffer of this many bytes (cut to one less).
constexpr int kWeatherValueBuffer = 70;

// Fills the presets from the file, key by key in the file format's order;
// returns the number of sections read (8).
int readWeatherIni(const char* fileName);

// The names of the file's parts, for writers of the file.
const char* weatherColourFamilyName(int family);  // "fog", "sunenv", …
const char* weatherColourSlotName(int slot);      // "badnight", …
const char* weatherNumberFamilyName(int family);  // "frpl", "fogn", "fogf"
const char* weatherNumberSlotName(int slot);      // "badnight", "badday", …
// The defaults of the number keys.
float weatherNumberDefault(int family, int slot);
// A colour value as the file's format reads it: up to three integers
// separated by blanks or tabs, each × 1/255, missing ones 0.
WeatherColour parseWeatherColour(const char* text);

// (1 − t)·a + t·b.
double mixValues(double a, double b, double t);
WeatherColour mixValues(const WeatherColour& a, const WeatherColour& b, double t);

// The colour of preset `preset` for the sun curve `sunHeight`, the time of
// day `dayFraction` and the badness weight `badness` (clamped to 0..1).
// Mode 0 turns from night to day while the sun curve crosses −0.2 … 0.2,
// mode 1 (the sun lamp) while it crosses 0 … 0.05, through the sunrise
// colour in the first half of the day and the sunset colour in the second.
WeatherColour presetValue(int family, int preset, double sunHeight, double dayFraction, double badness,
                          int mode);
// The number of preset `preset`: night values at 02:00, day values at
// 14:00, linear between; bad and good mixed by `badness`.
double presetValue(int family, int preset, double dayFraction, double badness);
