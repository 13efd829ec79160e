// The viewer's instruments: the values the dashboard shows for the
// attached vehicle, the needles of the cockpit they move, and the per-frame
// dynamics trace of the [ENV] trace switches.
#pragma once

class _Vehicle;
class _Viewer;

// 0.606796 turns kilometres into the miles the dashboard shows without
// [CAR] kmph.
constexpr float kMilesPerKilometre = 0.606796f;
constexpr int kOdometerDigits = 5;

struct DashboardValues {
    int odometer = 0;
    int gear = 1;
    float revolutions = 0;
    int automatic = 1;
    int engineOn = 0;
    float fuel = 1.0f;
    int lowFuel = 0;
    float speed = 0;
    // Hundred-thousands down to tens (the units are not shown).
    int digits[kOdometerDigits] = {};
};

// The values for a vehicle (the bracketed defaults for null).
DashboardValues dashboardValues(_Vehicle* vehicle);

// Moves the cockpit needles (and the cab view's panel in the outside view).
void updateGauges(_Viewer& viewer, const DashboardValues& values);

// The lines of the dynamics trace for this frame into the warning log.
void writeDynamicsTrace(_Viewer& viewer, _Vehicle* vehicle);
