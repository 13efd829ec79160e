// What the landscape (terrain, vegetation, trees, sea) reads of the weather:
// a plain record that the weather task fills every frame. The landscape sits
// below the effects library, so it reads this record instead of the task.
// Until a weather task runs (or after it is gone) it holds the values of a
// clear day with no wind.
#pragma once

struct LandscapeInputs {
    // The wind strength, 0 … 18.
    float wind = 0;
    // The brightness of the scene, 0 … 1.
    float sceneLight = 1;
    // The world's ambient colour (red, green, blue).
    float ambient[3] = {1, 1, 1};
    // The colours of the sun and moon lamps; a lamp that is off is black.
    float sunColour[3] = {0, 0, 0};
    float moonColour[3] = {0, 0, 0};
    // Set while a weather task fills the record.
    bool weatherPresent = false;
};

extern LandscapeInputs landscapeInputs;

// The brightness the effects and the vegetation tint themselves with:
// three quarters of the scene light, so 0 … 0.75.
inline float effectLightLevel() {
    return 0.75f * landscapeInputs.sceneLight;
}
