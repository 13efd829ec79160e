// The running game's side of a save: the world's object registry and the
// places of its objects, the start-up palette and the pictures the preview
// samples (the paused game's still picture, or the screen). Time, weather
// and the player-side values come from the session's objects, whose owner
// fills those entries of the link.
#pragma once

class Surface;
struct PreviewSource;

// The screen as the preview of a recording samples it: a surface in memory
// directly, a surface of the 3-D device through the frame it holds. False
// when there is nothing to sample.
bool screenPreviewSource(Surface& screen, PreviewSource& source);

// Installs the entries above into `savedGameLink()`, keeping the others.
void installSavedGameHooks();
