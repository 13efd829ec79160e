// The player's wipers as the session runs them each frame: the wiper key
// toggles them (recorded as message 960, the state before and after, one
// byte each; a replay takes the recorded state), and the glass drawing
// flags follow the view (inside the cab, looking ahead), the weather's
// level, the detail setting and the truck's height.
#pragma once

#include <cstdint>
#include <vector>

constexpr int kWiperAction = 38;  // VVK_WIPER
constexpr int kMessageWiper = 960;
// Above this level of the weather (0 fine … 1 worst) it rains on the glass.
constexpr double kWiperRainLevel = 0.7;
// From this height the truck is above the rain.
constexpr double kAboveRainHeight = 470;

// What the wipers read of the player's viewer each frame.
struct WiperViewer {
    bool outsideCamera = false;
    bool lookingAside = false;
    double height = 0;  // the vehicle's height coordinate
    double speed = 0;   // the length of its velocity
};

struct WiperLink {
    bool (*actionDown)(int action) = nullptr;
    // False without a viewer's vehicle (inside, ahead, standing at 0).
    bool (*viewer)(WiperViewer& out) = nullptr;
    bool (*recording)() = nullptr;
    bool (*replaying)() = nullptr;
    // The state the replay last set (negative before the first).
    int (*replayedState)() = nullptr;
    void (*send)(int message, const std::vector<uint8_t>& record) = nullptr;
    void (*playWiperSound)(double left, double right) = nullptr;
};
void installWiperLink(const WiperLink& link);
const WiperLink& wiperLink();

struct WiperView {
    bool inside = false;  // inside the cab
    bool ahead = false;   // looking ahead
    // The weather's level now (`weatherandtime::badWeatherLevel` at 0): the
    // glass is wet and rained on above kWiperRainLevel only.
    double weatherLevel = 0;
    int detail = 100;   // the first graphics detail value
    double height = 0;  // the truck's height coordinate
};

// Inside and ahead as the wipers count them: with an accelerator each by
// its own test, without one both only when both hold.
WiperView wiperViewOf(bool accelerator, bool outsideCamera, bool lookingAside);

class WiperControl {
public:
    // On after construction (a loaded game's "stat" value 3 overrides).
    int state = 1;
    bool startPending = false;
    uint32_t glassFlags = 0x2 | 0x4 | 0x8;

    // The key and the replay: true when the state changed.
    bool takeKey();
    // The drawing flags of the frame for the view (the key's step between
    // them is takeKey's).
    void applyView(const WiperView& view);
    // A pending start: on clears the wiping flag, off sets it (and plays the
    // wipers' sound inside the cab).
    void applyStart(bool inside);
    // The rain flag after the drops ran: off in the dark or above the rain.
    void applyRain(const WiperView& view);
};
