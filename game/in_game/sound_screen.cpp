// The sound page of the Esc menu.
#include "game/in_game/sound_screen.h"

#include <string>

#include "engine/button.h"
#include "engine/control_container.h"
#include "engine/ini.h"
#include "engine/scroll_bar.h"
#include "engine/sys_appl.h"
#include "game/app/fill_empty_hook.h"
#include "game/app/game_hooks.h"
#include "game/app/game_options.h"
#include "game/app/still_picture.h"
#include "game/app/truck_settings.h"
#include "game/front_end/game_screens.h"
#include "game/front_end/screen_factories.h"
#include "game/in_game/esc_menu.h"
#include "game/in_game/settings_page_layout.h"
#include "game/world/game_world.h"
#include "physics/scaled_sound.h"
#include "platform/profile.h"
#include "sound/music_player.h"
#include "sound/sound_layer.h"

namespace {

SoundScreenSteps theSoundSteps;
// The slider callbacks are plain functions and reach the page through this pointer. The
// constructor sets it and the destructor clears it.
SoundScreen* theScreen = nullptr;

// ---- the game's own answers: the sound layer and the music player

void layerMasterVolume(double v) {
    soundSetMasterVolume(static_cast<float>(v));
}

void playerMusicVolume(double v) {
    setMusicVolume(v);
}

// An empty music list (-1) leaves the page silent: nothing to report.
void playerStartMusic() {
    startMusicThread();
}

void playerStopMusic() {
    stopMusicPlayer();
}

// ---- the steps where installed

void setMaster(double v) {
    (theSoundSteps.setMasterVolume ? theSoundSteps.setMasterVolume : layerMasterVolume)(v);
}

// The installed step is looked up at each call, so a step installed later takes effect at once and
// a null entry falls back to the music player.
void setMusic(double v) {
    (theSoundSteps.setMusicVolume ? theSoundSteps.setMusicVolume : playerMusicVolume)(v);
}

void startMusic() {
    (theSoundSteps.startMusic ? theSoundSteps.startMusic : playerStartMusic)();
}

void stopMusic() {
    (theSoundSteps.stopMusic ? theSoundSteps.stopMusic : playerStopMusic)();
}

// The argument is ignored; the page comes from theScreen, and a call without a page does nothing.
void onEffects(void*) {
    if (theScreen) theScreen->effectsMoved();
}

void onMusic(void*) {
    if (theScreen) theScreen->musicMoved();
}

// The narrowing loses nothing, since settingsPercent holds the value within 0 to 100.
int16_t readVolume(const char* key) {
    return static_cast<int16_t>(settingsPercent(key, kVolumeDefault));
}

}  // namespace

const SoundScreenSteps& installedSoundScreenSteps() {
    return theSoundSteps;
}

// Replaces the whole set: an entry left null in the argument drops the step installed before it
// and brings back the game's own answer.
void installSoundScreenSteps(const SoundScreenSteps& steps) {
    theSoundSteps = steps;
}

void installSoundScreenAnswers() {
    fillEmptyHook(&SoundScreenSteps::setMasterVolume, theSoundSteps, layerMasterVolume);
    fillEmptyHook(&SoundScreenSteps::setMusicVolume, theSoundSteps, playerMusicVolume);
    fillEmptyHook(&SoundScreenSteps::startMusic, theSoundSteps, playerStartMusic);
    fillEmptyHook(&SoundScreenSteps::stopMusic, theSoundSteps, playerStopMusic);
}

SoundScreen::SoundScreen(qvView* parent, const SurfaceRect& rect)
    : GameScreen(parent, rect, kPanelNoPicture, menuFonts().menu.get()) {
    // Set before the sliders are built, so their callbacks can already find the page.
    theScreen = this;
    // The volumes must be read before the sliders are made, because each slider is given the
    // address of its field. Those fields must therefore stay where they are for as long as the
    // sliders exist.
    volumes.effects = readVolume("sfxvol");
    volumes.music = readVolume("midivol");
    volumes.engine = readVolume("engvol");
    volumes.skid = readVolume("skivol");
    saved = volumes;
    // The stored engine and skid volumes reach the vehicle sounds when the screen is built,
    // without the page having to be opened.
    setSoundScreenScales(volumes.engine, volumes.skid);
    setCursor(newMenuCursor());

    SettingsPageLayout page("BackEscSnd.txr");
    page.addSlider(makeTextureSlider("voll", "volr", &volumes.effects, onEffects, kSettingsSliderLength),
                   kSoundEffectsVolume);
    page.addSlider(makeTextureSlider("musl", "musr", &volumes.music, onMusic, kSettingsSliderLength),
                   kSoundMusicVolume);
    page.addSlider(makeTextureSlider("engl", "engr", &volumes.engine, nullptr, kSettingsSliderLength),
                   kSoundEngineVolume);
    page.addSlider(makeTextureSlider("skidl", "skidr", &volumes.skid, nullptr, kSettingsSliderLength),
                   kSoundSkidVolume);
    page.finish(panel, kSoundSliderColumnY);
}

SoundScreen::~SoundScreen() {
    // If another sound screen has been built meanwhile, theScreen points to that one, and
    // destroying this one must not clear its pointer or its scales.
    if (theScreen == this) {
        theScreen = nullptr;
        forgetSoundScreenScales();
    }
}

ScrollBar* SoundScreen::slider(int id) const {
    return settingsPageSlider(panel, id);
}

void SoundScreen::openReturningTo(qvView* returnTo) {
    // Taken afresh at each opening, so Cancel goes back to the values of this visit and not to
    // those read at construction.
    saved = volumes;
    // Whether music plays is derived from the slider value, not asked of the player. For whole
    // numbers, above 5 is the same as the start value of 6, so 5 counts as silent and 6 as
    // playing.
    musicPlaying = volumes.music > kMusicStopVolume;
    returnTo_ = returnTo;
    open();
}

void SoundScreen::execute() {
    drawStillPicture();
    GameScreen::execute();
}

void SoundScreen::effectsMoved() {
    setMaster(volumes.effects * 0.01);
    // The music depends on both sliders, so it is set again when the effects move. Both are
    // percentages, hence the factor 0.0001: music 50 with effects 50 gives 0.25, and 100 with 100
    // gives 1.
    setMusic(volumes.music * volumes.effects * 0.0001);
}

void SoundScreen::musicMoved() {
    setMusic(volumes.music * volumes.effects * 0.0001);
    // The gap between the two limits stops the music from flickering on and off around one value.
    // Dragged down from 7, it still plays at 5 and stops at 4; dragged up again, it stays silent
    // at 5 and starts at 6. musicPlaying keeps a start or stop from being repeated on each
    // movement.
    if (volumes.music >= kMusicStartVolume && !musicPlaying) {
        startMusic();
        musicPlaying = true;
    } else if (volumes.music < kMusicStopVolume && musicPlaying) {
        stopMusic();
        musicPlaying = false;
    }
}

// Pushes all four volumes out. musicMoved is needed besides effectsMoved because it alone starts
// or stops the music.
void SoundScreen::applyVolumes() {
    effectsMoved();
    musicMoved();
    setSoundScreenScales(volumes.engine, volumes.skid);
}

void SoundScreen::onScreenCommand(int id) {
    switch (id) {
        case kCommandCancel:
        case kCommandEscape:
            // Restored before applyVolumes, which reads volumes: this undoes what the effects and
            // music sliders already changed while they moved, including a start or stop of the
            // music.
            volumes = saved;
            close();
            showEscMenu();
            applyVolumes();
            return;
        case kSettingsOk:
            close();
            // The engine and skid sliders have no callback, so their new values are first heard
            // here.
            applyVolumes();
            returnToGame(returnTo_);
            // The file is written on OK alone; Cancel leaves the stored percentages as they were.
            writeSettingsPercent("sfxvol", volumes.effects);
            writeSettingsPercent("midivol", volumes.music);
            writeSettingsPercent("engvol", volumes.engine);
            writeSettingsPercent("skivol", volumes.skid);
            return;
        default:
            return;
    }
}

GameScreen* makeSoundScreen(qvView* parent, const SurfaceRect& rect, int) {
    return new SoundScreen(parent, rect);
}

SoundScreen* soundScreen() {
    return theScreen;
}

void openSoundScreen() {
    // The world may be null here; returnToGame then leaves the active view unchanged.
    if (theScreen) theScreen->openReturningTo(gameWorld());
}
