// The loading screen's pictures and drawing.
#include "game/session/loading_screen.h"

#include <string>

#include "engine/view_surface.h"
#include "game/front_end/game_screen.h"
#include "game/session/session_tables.h"
#include "render/surface.h"
#include "render/texture.h"

namespace {

// Finds a texture by name and gives it a surface only if it is loaded and has none yet, so
// repeated calls keep the existing surface. A missing texture comes back as null, which the
// drawing code accepts.
Texture* pictureWithSurface(const std::string& name) {
    Texture* t = findTexture(name.c_str());
    if (t && (t->flags() & kTextureLoaded) && !(t->flags() & kTextureHasSurface)) t->createSurface(2);
    return t;
}

}  // namespace

LoadingPictures findLoadingPictures(int pixelMode) {
    const std::string folder = pixelMode == 2 ? "m15\\" : "m16\\";
    return {pictureWithSurface(folder + "loadpix.txr"), pictureWithSurface(folder + "loadrunner.txr")};
}

void drawLoadingScreen(ViewSurface& screen, const LoadingPictures& pictures, int runnerWidth) {
    int top = 0;
    if (pictures.picture) {
        const int left = (screen.width() - pictures.picture->width()) / 2;
        // Negative when the picture is taller than the screen, which crops it evenly. Without a
        // picture, top stays 0 and the runner hangs kRunnerDrop rows below the screen's top edge.
        top = (screen.height() - pictures.picture->height()) / 2;
        screen.drawTextureAt(left, top, *pictures.picture);
    }
    if (!pictures.runner || runnerWidth <= 0) return;
    const int runnerTop = top + kRunnerDrop;
    // The edges are inclusive, hence the minus one: a width of 30 covers columns 0 to 29.
    const SurfaceRect part{0, runnerTop, runnerWidth - 1, runnerTop + pictures.runner->height() - 1};
    // The runner is cut at its width by drawing it into a part of the screen.
    if (auto* surface = dynamic_cast<Surface*>(&screen)) {
        Surface clip(*surface, part, 0);
        clip.drawTextureAt(0, 0, *pictures.runner);
    } else if (std::unique_ptr<ViewSurface> clip = makeSubSurface(screen, part, 0)) {
        // The sub-surface is owned here and is released once the runner is drawn.
        clip->drawTextureAt(0, 0, *pictures.runner);
    }
}
