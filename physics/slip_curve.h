// The tyre's lateral friction as a share of its grip, by the slip angle:
// curve types 0..7 of the tyre model (the wheel forces use type 7).
#pragma once

// Type 7 at speed v is 0 at zero slip and rises the faster the higher the
// speed (at 20 m/s it passes 0.98 at 0.1 rad and peaks near 1.05 at 0.3 rad),
// then falls as 7 / (|a| + 6). Unknown types give 1.
float slipCurve(int type, float a, float v);
