// The still picture and the pause overlay.
#include "game/app/still_picture.h"

#include <cstring>
#include <vector>

#include "engine/display_device.h"
#include "engine/sys_appl.h"
#include "game/app/force_slots.h"
#include "game/app/game_hooks.h"
#include "game/app/game_state.h"
#include "game/app/world_room_face.h"
#include "render/display_format.h"
#include "render/mask.h"
#include "render/picture_reader.h"
#include "render/surface.h"
#include "render/texture.h"

namespace {

// Null without an application, a base view or a surface of the Surface type; callers must check.
Surface* screenSurface() {
    qvSysAppl* app = application();
    if (!app || !app->baseView) return nullptr;
    return dynamic_cast<Surface*>(app->baseView->surface());
}

// Keeps the top 5, 6 and 5 bits of red, green and blue from 0xRRGGBB: 0xFF8040 becomes 0xFC08.
uint16_t to565(uint32_t rgb) {
    return static_cast<uint16_t>(((rgb >> 8) & 0xF800) | ((rgb >> 5) & 0x07E0) | ((rgb >> 3) & 0x001F));
}
// Green loses one more bit here: 0xFF8040 becomes 0x7E08.
uint16_t to555(uint32_t rgb) {
    return static_cast<uint16_t>(((rgb >> 9) & 0x7C00) | ((rgb >> 6) & 0x03E0) | ((rgb >> 3) & 0x001F));
}

// The screen's pixels into the picture: a surface in memory row by row, a
// surface of the 3-D device from the frame last presented.
void copyScreen(Surface& screen, Texture& picture) {
    const int w = picture.width(), h = picture.height();
    auto* out = reinterpret_cast<uint16_t*>(picture.pixels());
    // The picture holds the screen's 16-bit layout and says so.
    picture.setKind(screen.is555() ? kTextureKind555 : kTextureKind565);
    if (screen.hasPixels() && screen.bytesPerPixel() == 2) {
        // Picture rows are packed w pixels apart, while each screen row is located through at().
        for (int y = 0; y < h; ++y) std::memcpy(out + static_cast<size_t>(y) * w, screen.at(0, y), w * 2u);
        return;
    }
    int fw = 0, fh = 0;
    const std::vector<uint32_t> frame = readPresentedFrame(&fw, &fh);
    const bool is555 = screen.is555();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Where the presented frame is smaller than the picture, the remainder is black.
            const uint32_t rgb = x < fw && y < fh ? frame[static_cast<size_t>(y) * fw + x] : 0;
            out[static_cast<size_t>(y) * w + x] = is555 ? to555(rgb) : to565(rgb);
        }
}

void turnWorldDrawing(bool on) {
    if (WorldRoomFace* world = worldRoom()) world->setWorldDraws(on);
}

}  // namespace

StillPictureState& stillPictureState() {
    return gameState().still;
}

PanelSwitches& panelSwitches() {
    return gameState().panels;
}

int closePanelsOnPause() {
    PanelSwitches& p = panelSwitches();
    if (!(p.score || p.state || p.help) || !hasStillPicture()) return 0;
    // The switches are cleared before the release, so the board redraw it triggers already finds
    // the panels closed.
    p = PanelSwitches{};
    releaseStillPicture();
    notifyMenuOverGame(1);
    return 1;
}

bool hasStillPicture() {
    return stillPictureState().picture != nullptr;
}

void ensureStillPicture() {
    if (!hasStillPicture()) captureStillPicture();
}

void captureStillPicture() {
    if (Surface* screen = screenSurface()) {
        captureStillPictureFrom(*screen);
    } else {
        turnWorldDrawing(false);
        stillPictureState().picture.reset();
    }
}

// The caller owns the result. The picture takes the screen's exact size, which copyScreen relies
// on when it copies without bounds checks on the memory path.
std::unique_ptr<Texture> pictureOfScreen(Surface& screen) {
    if (screen.width() <= 0 || screen.height() <= 0) return nullptr;
    auto picture = std::make_unique<Texture>(screen.width(), screen.height(), 2);
    if (!picture->allocatePixels()) return nullptr;
    copyScreen(screen, *picture);
    picture->setFlags(kTextureLoaded);
    return picture;
}

void captureStillPictureFrom(Surface& screen) {
    turnWorldDrawing(false);
    StillPictureState& s = stillPictureState();
    s.picture = pictureOfScreen(screen);
}

// Does nothing when no picture is held, so a repeated call neither switches the world's drawing on
// nor redraws the board. Otherwise drawing is on again before the board hook runs.
void releaseStillPicture() {
    StillPictureState& s = stillPictureState();
    if (!s.picture) return;
    s.picture.reset();
    turnWorldDrawing(true);
    if (auto reset = gameHooks().pagerResetBoard) reset();
}

void releaseClosedPanelPicture() {
    qvSysAppl* app = application();
    WorldRoomFace* world = worldRoom();
    // A pause, or another active view over the world, may still need the picture as its
    // background.
    if (!app || !world || app->pauseFlag || app->activeView != world->worldView()) return;
    releaseStillPicture();
}

void drawStillPicture() {
    StillPictureState& s = stillPictureState();
    Surface* screen = screenSurface();
    if (!s.picture || !screen) return;
    // Releasing also lets the world draw again, so a mode change doesn't leave a stale background.
    if (s.picture->width() != screen->width() || s.picture->height() != screen->height()) {
        releaseStillPicture();
        return;
    }
    screen->drawTextureAt(0, 0, *s.picture);
}

// Compares the pause flag with the previous frame's to find where a pause begins and ends. A plain
// pause captures a picture on its first frame and releases it on the first frame after. A pause
// over an open panel finds a picture, marks it as the panel's and leaves it held at the end.
void showPauseOverlay() {
    StillPictureState& s = stillPictureState();
    qvSysAppl* app = application();
    const int paused = app && app->pauseFlag ? 1 : 0;
    if (paused) {
        if (!s.picture) {
            captureStillPicture();
            s.pictureOwnedByPanel = 0;
        } else if (!s.wasPaused) {
            s.pictureOwnedByPanel = 1;
        }
        drawStillPicture();
        Surface* screen = screenSurface();
        // The mark is optional. Centring halves the spare space: a 100-pixel mark on a 640-pixel
        // screen starts at x = 270.
        if (screen && s.pauseMark)
            screen->drawMaskAt((screen->width() - s.pauseMark->width()) / 2,
                               (screen->height() - s.pauseMark->height()) / 2, *s.pauseMark);
        s.pauseDrawn = 1;
    } else if (s.picture && s.pauseDrawn) {
        s.pauseDrawn = 0;
        if (!s.pictureOwnedByPanel) releaseStillPicture();
        s.pictureOwnedByPanel = 0;
    }
    // Updated last, because the test above needs the previous frame's value.
    s.wasPaused = paused;
}

bool loadPauseMark() {
    // The choice follows the display format at the time of the call, so that format must be set
    // first.
    const char* name = displayFormat().displayIs565 ? "m16\\pause.msk" : "m15\\pause.msk";
    stillPictureState().pauseMark = loadMaskFile(".\\", name);
    return stillPictureState().pauseMark != nullptr;
}

void saveCursorPos() {
    qvSysAppl* app = application();
    WorldRoomFace* world = worldRoom();
    if (!app || !world || app->activeView != world->worldView()) return;
    stillPictureState().savedCursorX = app->cursorX;
    stillPictureState().savedCursorY = app->cursorY;
}

// Works whatever view is active, and moves the cursor to 0, 0 if no position was saved.
void restoreCursorPos() {
    if (qvSysAppl* app = application())
        app->setCursor(stillPictureState().savedCursorX, stillPictureState().savedCursorY);
}
