// What the vehicle's drawing leaves to the parts that own the lamps, the
// horn, the police lights and the company logo: three steps of the draw
// operation they fill in. Without them those steps show nothing.
#pragma once

class _Vehicle;

struct VehicleDrawHooks {
    // The brake and reversing lamps, before the wheels are posed.
    void (*rearLamps)(_Vehicle& vehicle) = nullptr;
    // The horn's switch, with the wheels.
    void (*hornKey)(_Vehicle& vehicle) = nullptr;
    // The police lights and the company logo, after the cab.
    void (*lightsAndLogo)(_Vehicle& vehicle) = nullptr;
};

// The installed steps (all empty until installed).
VehicleDrawHooks& vehicleDrawHooks();

// The "TestKey" debug switch's child: which step mode and detail level the
// vehicle runs at, shown at road-trace levels above 1 for vehicles other
// than the player's. `fullStepping` is a model in step mode 3.
int testKeyChild(int traceLevel, bool vip, bool fullStepping, int detail);
