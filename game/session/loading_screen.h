// The loading screen of a session start: the loading picture centred on the
// screen and, below it, the runner, a bar drawn from the screen's left edge
// that grows with the loading steps.
#pragma once

class Texture;
class ViewSurface;

// The pictures of the pixel mode: "m15\loadpix.txr" and
// "m15\loadrunner.txr" in mode 2, "m16\..." otherwise (null where missing);
// they get their surfaces when they have none.
struct LoadingPictures {
    Texture* picture = nullptr;
    Texture* runner = nullptr;
};
LoadingPictures findLoadingPictures(int pixelMode);

// Draws the picture centred and the runner's left `runnerWidth` pixels at
// the screen's left edge, kRunnerDrop rows below the picture's top.
void drawLoadingScreen(ViewSurface& screen, const LoadingPictures& pictures, int runnerWidth);
