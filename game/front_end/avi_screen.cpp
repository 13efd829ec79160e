// The video screen and the movies.
#include "game/front_end/avi_screen.h"

#include <cstdio>
#include <memory>

#include "engine/display_device.h"
#include "engine/sys_appl.h"
#include "engine/warning_log.h"
#include "game/app/truck_settings.h"
#include "game/front_end/front_end_hooks.h"
#include "game/front_end/main_menu_screen.h"
#include "platform/audio.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "platform/video.h"
#include "platform/window_messages.h"
#include "sound/avi_player.h"

namespace {

constexpr size_t kMovieFolderBuffer = 101;
constexpr int kMovieWidth = 800, kMovieHeight = 600;

class AviPlayback : public MoviePlayback {
public:
    int open(const std::string& path, bool gameSound) override {
        return player_.open(platform::resolvePath(path), 24, AviPlayer::kScaleToRectangle,
                            gameSound ? &platform::audioMixer() : nullptr);
    }
    bool step(int x, int y, int width, int height) override {
        if (!backSurface) return player_.state() == AviPlayer::kClosed;
        if (!direct3DActive())
            return player_.step(backSurface, x, y, width, height) != AviPlayer::kFrameDrawn;
        // With the 3-D device the back buffer in memory is never shown: the
        // frame is drawn into a picture of its own, which is copied onto
        // the device's target.
        if (!frame_ || frame_->width() != width || frame_->height() != height ||
            frame_->format() != backSurface->format())
            frame_ = std::make_unique<platform::VideoSurface>(width, height, backSurface->format());
        const bool ended = player_.step(frame_.get(), 0, 0, width, height) != AviPlayer::kFrameDrawn;
        if (!ended) blitToBackBuffer(0, 0, x, y, width, height, frame_.get());
        return ended;
    }
    void close() override {
        player_.stop();
        player_.close();
    }

private:
    AviPlayer player_;
    std::unique_ptr<platform::VideoSurface> frame_;
};

MoviePlaybackFactory playbackFactory = nullptr;

std::unique_ptr<MoviePlayback> makePlayback() {
    if (playbackFactory) return playbackFactory();
    return std::make_unique<AviPlayback>();
}

bool ingameClip(int mode) {
    return mode > kMovieDemo && mode != kMovieNewGame;
}

}  // namespace

void setMoviePlaybackFactory(MoviePlaybackFactory factory) {
    playbackFactory = factory;
}

AviScreen::AviScreen(qvView* parent, const SurfaceRect& rect)
    : qvView(parent, rect.left, rect.top, rect.right, rect.bottom, 0) {}

AviScreen::~AviScreen() {
    if (player_) player_->close();
    if (qvSysAppl* app = application(); app && app->activeView == this) app->activeView = nullptr;
}

void AviScreen::play(const std::string& path, int mode) {
    mode_ = mode;
    if (player_) player_->close();
    player_ = makePlayback();
    if (player_->open(path, mode >= 2) != 0) warning("avi subsystem error", 0);
    stopRequested_ = false;
    state_ = kMoviePlaying;
    activate();
}

void AviScreen::execute() {
    if (!(flags & kViewActive)) return;
    if (state_ == kMovieFinished) {
        finish();
        return;
    }
    const SurfaceRect r = getSurfaceRect();
    bool ended = false;
    if (width() >= kMovieCentreWidth) {
        clearSurface(0);
        ended = player_->step(r.left + (width() - kMovieWidth) / 2, r.top + (height() - kMovieHeight) / 2,
                              kMovieWidth, kMovieHeight);
    } else {
        ended = player_->step(r.left, r.top, width(), height());
    }
    if (ended || stopRequested_) state_ = kMovieFinished;
}

void AviScreen::finish() {
    player_->close();
    const FrontEndHooks& h = frontEndHooks();
    if (mode_ > kMovieDemo) {
        if (h.setDisplayMarker) h.setDisplayMarker(-1);
    } else {
        returnToMenuDisplay();
        if (h.applyLoadPalette) h.applyLoadPalette();
    }
    if (qvSysAppl* app = application(); app && app->baseView) {
        app->baseView->clearSurface(0);
        app->baseView->present2D();
    }
    switch (mode_) {
        case kMovieIntro:
            afterIntroCheck();
            [[fallthrough]];
        case kMovieDemo:
            if (MainMenuScreen* menu = mainMenu()) menu->open();
            break;
        case 2:
            if (h.showResult) h.showResult(0);
            break;
        case 3:
            if (h.showResult) h.showResult(2);
            break;
        case 4:
            if (h.showResult) h.showResult(5);
            break;
        case 5:
            if (h.resumeGameAfterClip) h.resumeGameAfterClip();
            break;
        case kMovieNewGame:
            if (h.beginNewGame) h.beginNewGame(0);
            break;
        default:
            break;
    }
    deactivate();
}

int AviScreen::filterEvent(const InputEvent& event) {
    if (event.message != platform::kWmChar) return 0;
    if (!(mode_ == kMovieDemo && event.key == platform::kVkReturn)) stopRequested_ = true;
    return 1;
}

std::string movieFolder(int mode) {
    if (ingameClip(mode)) return ".";
    return platform::profileGetString(kTruckIni, "INSTALL", "movie", ".", kMovieFolderBuffer);
}

int playMovie(const char* name, int mode) {
    MainMenuScreen* menu = mainMenu();
    AviScreen* screen = menu ? menu->videoScreen() : nullptr;
    if (!screen || !name) return 0;
    const std::string path = movieFolder(mode) + name;
    std::FILE* file = platform::openFile(path, "rb");
    if (!file) return 0;
    std::fclose(file);
    if (ingameClip(mode) && frontEndHooks().closeGameForClip) frontEndHooks().closeGameForClip();
    screen->play(path, mode);
    return 1;
}
