// The computer drivers' debug overlay in the scene ([EFFECTS] `carshow`):
// around every vehicle with a computer driver's model, lines for its
// throttle and brake, its forward line, and what holds it or the half-lane
// strips of its last traffic scan with its target marked.
#pragma once

#include <array>

#include "engine/vector.h"

class RenderContext;
class _Vehicle;

// Colours of the overlay (palette indices).
constexpr int kShowInputsColour = 7;  // throttle, brake, forward; a blocked car's bar
constexpr int kShowTakenColour = 5;   // an occupied strip; the bar of a stop ahead
constexpr int kShowFreeColour = 6;    // a free strip

// How high above the road the strips and the target's crosses float.
constexpr float kShowStripHeight = 0.7f;
// The arms of the two crosses at the target half-lane.
constexpr float kShowSmallCross = 0.3f;
constexpr float kShowLargeCross = 0.5f;
// Metres of line for a full throttle or brake.
constexpr float kShowInputScale = 2.0f;

struct ShowLine {
    qvVector from, to;
    int colour = 0;
};

struct CarShowLines {
    static constexpr int kCapacity = 24;
    std::array<ShowLine, kCapacity> line{};
    int count = 0;

    void add(const qvVector& from, const qvVector& to, int colour) {
        if (count < kCapacity) line[static_cast<size_t>(count++)] = {from, to, colour};
    }
};

// The overlay's lines for the vehicle in world coordinates; none for a
// vehicle without a computer driver's model. The strips need the car's
// player on a road; without one only the inputs and the bars are drawn.
void carShowLines(const _Vehicle& vehicle, CarShowLines& out);

// The vehicle's draw operation calls this first: the lines drawn through
// the scene's camera while the switch is on.
void showCarShow(const _Vehicle& vehicle, RenderContext* context);

// [EFFECTS] `carshow` read once from the settings file ("on": drawn).
bool carShowOn();
// Sets the switch as if read (tests), or forgets it so that the next
// question reads the file again.
void setCarShow(bool on);
void forgetCarShowSwitch();
