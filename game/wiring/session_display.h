// The display, sound and replay steps of a session's start and end as the
// game wires them: the system cursor, the depth buffer's flags, the
// texture format of the session's and the front end's depth, the palettes
// (black while the world loads, the start-up palette back at the front
// end), the engine's own menu given up, the replay's start and the master
// volume. `installSessionDisplaySteps` fills the session steps nobody
// installed.
#pragma once

class qvSystem;

// The depth buffer's flag of the world and the engine.
constexpr unsigned kSessionDepthBufferFlag = 0x4000;

// The display shows the world's palette blended fully to black (the world
// itself keeps its colours).
void blackenDisplayPalette(const qvSystem& world);
// The base surface takes the start-up resources' palette again.
void applyStartupPalette();
// The world's part of the build after its load: the display's palette to
// black and the rear-view mirror owned by the world.
void prepareWorldAfterLoad(qvSystem& world);
// The world's part after its entry: the engine's own menu view given up.
void finishWorldEntry(qvSystem& world);

void installSessionDisplaySteps();
