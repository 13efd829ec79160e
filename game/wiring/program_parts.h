// The parts `rovan`'s main installs before it builds the application: the
// engine's way to the sound layer and the renderer, the generators of the
// world's callback nodes, the front end, the head-up display and the
// viewer's wiring. Any program that runs the game as `rovan` does (the
// end-to-end driver) installs the same set through this one call.
#pragma once

void installProgramParts();
