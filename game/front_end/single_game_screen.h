// The single game page of the main menu: a new game with the arcade or
// simulation choice and the traffic, time-of-day and weather sliders, or
// one of the current driver's saved games with its preview and date.
#pragma once

#include <cstdint>

#include "game/front_end/game_screen.h"
#include "game/front_end/page_widgets.h"

class ListBox;
class RadioButton;

constexpr int kSingleNew = 109;
constexpr int kSingleLoad = 110;
constexpr int kSingleArcade = 111;
constexpr int kSingleSimulation = 112;
constexpr int kSingleTraffic = 113;
constexpr int kSingleTimeOfDay = 114;
constexpr int kSingleWeather = 115;
constexpr int kSingleGames = 116;

class SingleGameScreen : public GameScreen {
public:
    SingleGameScreen(qvView* parent, const SurfaceRect& rect);
    ~SingleGameScreen() override;

    void activate() override;
    void execute() override;
    int filterEvent(const InputEvent& event) override;
    void onScreenCommand(int id) override;

    int16_t traffic = 50, timeOfDay = 50, weather = 60;
    ListBox* games() const { return games_; }
    const PreviewCache& preview() const { return preview_; }

private:
    int16_t saved_[3] = {};
    ListBox* games_ = nullptr;
    RadioButton* arcade_ = nullptr;
    RadioButton* simulation_ = nullptr;
    PreviewCache preview_;
};

GameScreen* makeSingleGameScreen(qvView* parent, const SurfaceRect& rect);
// The page's three sliders (0 to 100) as the session reads them; the
// settings' values without a page.
void singleGameSliders(int& traffic, int& weather, int& timeOfDay);
