// The host page of the main menu: the host's choices for a network game
// (arcade or simulation, one of the three network worlds, and the traffic,
// time-of-day and weather sliders); "next" stores them and starts hosting.
// The sliders live in [EFFECTS] `trafm`, `daym` and `weatm`; the mode in
// `arcad`. Cancel puts back only the sliders as they were when the page
// opened (a chosen world and mode stay).
//
// The session reads the host's choices when the network world starts and
// sends them to the guests with the session setup, which puts them into a
// guest's host page.
#pragma once

#include <cstdint>

#include "game/front_end/game_screen.h"

class RadioButton;
class ScrollBar;
struct SessionSetup;

constexpr int kHostArcade = 111;
constexpr int kHostSimulation = 112;
constexpr int kHostWorldFirst = 150;  // 150, 151, 152: "MENV", "MTR", "MTB"
constexpr int kHostNext = 124;
constexpr int kHostWorlds = 3;

constexpr int kDefaultTraffic = 50;
constexpr int kDefaultTimeOfDay = 50;
constexpr int kDefaultWeather = 60;

class HostScreen : public GameScreen {
public:
    HostScreen(qvView* parent, const SurfaceRect& rect);
    ~HostScreen() override;

    // Opening: the mode buttons follow the arcade option, the sliders'
    // values are saved for Cancel.
    void activate() override;
    int filterEvent(const InputEvent& event) override;
    void onScreenCommand(int id) override;

    // Moves a slider's value and its thumb (the guest's setup, tests).
    void setSliders(int traffic, int timeOfDay, int weather);

    int worldKind = 0;
    int16_t traffic = kDefaultTraffic;
    int16_t timeOfDay = kDefaultTimeOfDay;
    int16_t weather = kDefaultWeather;

private:
    int16_t savedTraffic_ = kDefaultTraffic;
    int16_t savedTimeOfDay_ = kDefaultTimeOfDay;
    int16_t savedWeather_ = kDefaultWeather;
    RadioButton* arcade_ = nullptr;
    RadioButton* simulation_ = nullptr;
    ScrollBar* sliders_[3] = {};
};

GameScreen* makeHostScreen(qvView* parent, const SurfaceRect& rect);
// The page (null before the main menu built it).
HostScreen* hostScreen();

// The host's choices for the session setup (the defaults without a page),
// and a received setup onto the guest's page.
void hostChoices(SessionSetup& setup);
void takeHostChoices(const SessionSetup& setup);
