// The weather blend: which presets the world shows now and how they mix.
//
// Two sides mix: the regional side (presets regionFrom → regionTo, set by
// the region the camera is in) and the daily-cycle side (cycleFrom →
// cycleTo, moving on to the next of presets 0 … 3 once a game day).
// `cycleBlend` moves each side from its "from" to its "to" preset;
// `regionBlend` moves from the regional side (0) to the daily side (1).
// Factors below 0.01 count as 0 and from 0.99 as 1.
//
// The state is shared by every user and outlives the weather task; a new
// weather task resets it.
#pragma once

#include "effects/weather_presets.h"

struct WeatherBlend {
    int regionFrom = 0;
    int cycleFrom = 0;
    int regionTo = 0;
    int cycleTo = 0;
    double cycleBlend = 1.0;
    double regionBlend = 1.0;
};

extern WeatherBlend weatherBlend;

// All four presets 0, both factors 1.
void resetWeatherBlend();

// Puts the regional side on one preset (0 … 7) with the factor toward the
// daily side. A preset outside 0 … 7 is refused with a warning; false then.
bool setWeatherState(int preset, float blend);

// The preset whose switches apply: cycleTo when regionBlend > 0.95, else
// regionTo.
int switchingPreset();

// A colour or number family mixed over the four presets of the blend, each
// preset's value taken for the same time of day and badness.
WeatherColour blendedColour(int family, double sunHeight, double dayFraction, double badness, int mode);
double blendedNumber(int family, double dayFraction, double badness);
