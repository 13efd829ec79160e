// The sound page of the Esc menu: four volumes from 0 to 100, the effects
// (the master volume), the music (heard as music × effects), the engine
// and the skidding. The effects and music sliders act at once; OK keeps
// the values for the session and writes them into [EFFECTS], Cancel puts
// back the ones the page opened with.
#pragma once

#include <cstdint>

#include "game/front_end/game_screen.h"

class ScrollBar;

constexpr int kSoundEffectsVolume = 180;
constexpr int kSoundMusicVolume = 181;
constexpr int kSoundEngineVolume = 182;
constexpr int kSoundSkidVolume = 183;
constexpr int kVolumeDefault = 50;
// The music plays from this slider value up and stops below the second
// (between the two it keeps what it does).
constexpr int kMusicStartVolume = 6;
constexpr int kMusicStopVolume = 5;

// What the page reaches of the sound; the game answers each with the sound
// layer and the music player (null entries use the same); tests install
// recording fakes.
struct SoundScreenSteps {
    void (*setMasterVolume)(double volume) = nullptr;
    void (*setMusicVolume)(double volume) = nullptr;
    void (*startMusic)() = nullptr;
    void (*stopMusic)() = nullptr;
};
void installSoundScreenSteps(const SoundScreenSteps& steps);
// The installed entries (the wiring check reads them).
const SoundScreenSteps& installedSoundScreenSteps();
// Fills every empty entry with the game's own answer.
void installSoundScreenAnswers();

struct SoundVolumes {
    int16_t effects = kVolumeDefault, music = kVolumeDefault, engine = kVolumeDefault, skid = kVolumeDefault;
    bool operator==(const SoundVolumes&) const = default;
};

class SoundScreen : public GameScreen {
public:
    // Reads `sfxvol`, `midivol`, `engvol` and `skivol`; the engine and skid
    // volumes go to the vehicle sounds' scales.
    SoundScreen(qvView* parent, const SurfaceRect& rect);
    ~SoundScreen() override;

    // Opens over the paused game; OK returns to `returnTo`.
    void openReturningTo(qvView* returnTo);
    void execute() override;
    void onScreenCommand(int id) override;

    // The slider callbacks: the effects one sets the master and music
    // volumes, the music one also starts or stops the music.
    void effectsMoved();
    void musicMoved();

    SoundVolumes volumes;
    SoundVolumes saved;
    bool musicPlaying = false;
    ScrollBar* slider(int id) const;

private:
    void applyVolumes();
    qvView* returnTo_ = nullptr;
};

GameScreen* makeSoundScreen(qvView* parent, const SurfaceRect& rect, int kind);
// The session's sound screen (null when none is built).
SoundScreen* soundScreen();
// The Esc menu's command: opens the sound screen returning to the world.
void openSoundScreen();
