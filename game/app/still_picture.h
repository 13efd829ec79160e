// The still picture: when the game is paused, or a panel or screen opens
// over the running world, the last frame shown is held as a 16-bit picture
// and drawn as the background while the world stops drawing itself. The
// pause overlay is built on it: a pause that finds a picture already held
// (a panel's) leaves it to the panel when it ends; a plain pause releases it.
// The remembered mouse position belongs here too.
#pragma once

#include <memory>

class Mask;
class Surface;
class Texture;

struct StillPictureState {
    std::unique_ptr<Texture> picture;
    int pauseDrawn = 0;
    int pictureOwnedByPanel = 0;
    int wasPaused = 0;
    // The pause mark drawn centred over the picture.
    std::unique_ptr<Mask> pauseMark;
    int savedCursorX = 0, savedCursorY = 0;
};

StillPictureState& stillPictureState();

// The switches of the full-screen panels the head-up display opens over the
// world (score, state, help); each holds a still picture while open.
struct PanelSwitches {
    int score = 0;
    int state = 0;
    int help = 0;
};
PanelSwitches& panelSwitches();

// When a panel is open over a held picture: closes every panel, releases the
// picture and lets the force-feedback effects go on; 1 then, else 0.
int closePanelsOnPause();

bool hasStillPicture();
// Captures the screen unless a picture is held.
void ensureStillPicture();
// Stops the world's drawing and overlays and holds what the screen shows.
void captureStillPicture();
// The same from a given screen surface.
void captureStillPictureFrom(Surface& screen);
// What the screen shows as a 16-bit picture in the screen's layout: a
// surface in memory as it stands, a surface of the 3-D device from the
// frame in its back buffer (null when the screen has no size or the
// picture no memory).
std::unique_ptr<Texture> pictureOfScreen(Surface& screen);
// Drops the picture, lets the world draw again and redraws the board.
void releaseStillPicture();
// A panel closed by something other than its own key (the road map's key,
// the status screen's, another panel's, the state panel's time-out) gives
// its picture up as its own key does, so that the world draws again: unless
// the game is paused or a screen over the world holds the picture.
void releaseClosedPanelPicture();
// Blits the picture at (0, 0) of the screen; a picture whose size no longer
// matches the screen (the mode changed) is released instead.
void drawStillPicture();
// Once per frame from the application's overlay pass.
void showPauseOverlay();

// Loads the pause mark for the display's pixel format: "m16\pause.msk" for
// 5-6-5 pixels, else "m15\pause.msk". Without it the pause shows the
// picture alone; false then.
bool loadPauseMark();

// The mouse position, remembered only while the world is the active view.
void saveCursorPos();
void restoreCursorPos();
