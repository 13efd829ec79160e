// The installer program: its dialog over platform/dialog, run from the
// patch folder (the working folder at start).
#pragma once

// Runs the installer; returns its exit code (see patch_installer.h). Needs a
// display; without one it says so and returns kExitNotInstalled.
int runPatchApp();
