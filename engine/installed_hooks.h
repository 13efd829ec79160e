// The engine's hook tables as the program installed them, for the game's
// wiring check (each is defined beside its install function).
#pragma once

struct ControlMeasures;
struct OverlayHooks;
struct SurfaceFactory;

const ControlMeasures& installedControlMeasures();
const OverlayHooks& installedOverlayHooks();
const SurfaceFactory& installedSurfaceFactory();
