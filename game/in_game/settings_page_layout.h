// What the sound and wheel pages of the Esc menu share: their frame (a
// "MENU" texture container with the page's picture at the in-game origin),
// OK and Cancel at its foot, a column of sliders 70 pixels apart, the
// percentages and switches they keep in [EFFECTS] of ".\truck.ini", and
// the way back to the game.
#pragma once

#include <memory>

class Control;
class ControlContainer;
class ScreenPanel;
class ScrollBar;
class qvView;

constexpr int kSettingsOk = 184;
constexpr int kSettingsRowPitch = 70;
constexpr int kSettingsSliderLength = 140;
constexpr int kSettingsColumnX = 22;
constexpr int kSoundSliderColumnY = 489;
constexpr int kWheelSliderColumnY = 511;
constexpr int kSettingsOkX = 21, kSettingsCancelX = 77, kSettingsButtonsY = 762;

class SettingsPageLayout {
public:
    // The frame with "<folder>\<picture>", OK and Cancel.
    explicit SettingsPageLayout(const char* picture);
    ~SettingsPageLayout();
    // The next slider of the column, with its id.
    void addSlider(std::unique_ptr<ScrollBar> slider, int id);
    // Another control of the frame at its place.
    Control* add(std::unique_ptr<Control> control);
    // Places the column at (22, columnY) and the frame at the in-game
    // origin, and hands it to the panel.
    void finish(ScreenPanel& panel, int columnY);

private:
    std::unique_ptr<ControlContainer> frame_;
    std::unique_ptr<ControlContainer> column_;
    int nextTop_ = 0;
};

// The page's slider of that id (null when none).
ScrollBar* settingsPageSlider(const ScreenPanel& panel, int id);

// [EFFECTS] percentages, held within 0 to 100, and switches ("on").
int settingsPercent(const char* key, int def);
void writeSettingsPercent(const char* key, int value);
bool settingsSwitch(const char* key, bool def);
void writeSettingsSwitch(const char* key, bool on);

// OK of a page over the paused game: the picture released, the room open,
// `returnTo` the active view, the cursor back, the force feedback resumed.
void returnToGame(qvView* returnTo);
