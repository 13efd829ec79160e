// What the weather keeps of the world's region and of the game besides its
// own task: whether the camera's region lies in the mountains (the mountain
// background shows), the height factor the game's view writes, and the
// value new particle emitters take. One record for the process; a new
// session resets it.
#pragma once

struct WeatherRegion {
    int mountain = 0;
    float heightFactor = 0;
    float emitterValue = 1.0f;
};

WeatherRegion& weatherRegion();
void resetWeatherRegion();
// The preset the region shows now (the regional side of the blend).
int currentWeatherPreset();
// The value new particle emitters take (1.0 until set).
void setEmitterContext(double value);
