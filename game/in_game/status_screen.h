// The status screen (F4): over the paused game, the player's money,
// capital and orders, the company logo, and the list of the player's
// employed drivers with their speed, earnings and photo. The player can
// fire the selected driver or take over the driver's vehicle (the player's
// own truck goes to the driver). Building the screen at a game start also
// finds the in-game picture set (picture_set.h) its photos come from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ai/rules/player_data.h"
#include "ai/world/ai_ids.h"
#include "game/front_end/game_screen.h"
#include "game/hud/road_map.h"

class Button;
class ListBox;
class Mask;

constexpr int kStatusTakeOver = 185;
constexpr int kStatusFire = 186;
constexpr int kStatusList = 187;
// Rows of employees drawn, from the list's top entry, and their pitch.
constexpr int kStatusRows = 10;
constexpr int kStatusRowPitch = 20;
// Full length of the money bars and of a speed bar.
constexpr int kStatusMoneyBar = 172;
constexpr int kStatusSpeedBar = 71;
// Flag-word bits the screen tests: a company with staff shows its logo; a
// racing player's vehicle cannot change hands.
constexpr uint32_t kStatusLogoFlag = 0x1000;
constexpr uint32_t kStatusRacingFlag = 0x4000;

// Whether a truck model of that tech index may change hands on this
// screen: not a tractor (the tech list's "TRACTORS" group).
bool statusModelMayChange(int techIndex);
// The change rule for the player's and the driver's data.
bool statusChangeAllowed(const GetPlayerData& player, const GetPlayerData& driver);

// What the screen reaches in the simulation and the game; the defaults
// answer from the simulation. Tests derive fakes.
class StatusLink {
public:
    virtual ~StatusLink() = default;
    virtual PlayerId currentPlayer();
    // The company's employees in the order of its staff list.
    virtual void employees(PlayerId company, std::vector<PlayerId>& out);
    virtual std::string playerName(PlayerId player);
    // False for a player the simulation does not know.
    virtual bool playerData(PlayerId player, GetPlayerData& out);
    virtual double playerMoney(PlayerId player);
    virtual int orderCount(PlayerId player);
    virtual int releaseEmployee(PlayerId company, PlayerId employee);
    // The change of vehicles: true when it happened.
    virtual bool takeOver(PlayerId player, PlayerId driver);
    // The company logo's icon (logo index 0 to 7).
    virtual Mask* logoIcon(int logo);
};
// Null restores the default link.
void installStatusLink(StatusLink* link);
StatusLink& statusLink();

class StatusScreen : public GameScreen, public MapDriverSelection {
public:
    StatusScreen(qvView* parent, const SurfaceRect& rect);

    // Opens over the paused game with the current staff; the selection
    // remembered from the last drawing is selected again.
    void activate() override;
    void execute() override;
    // F4 or Esc leaves and is taken; every other event goes to the controls.
    int filterEvent(const InputEvent& event) override;
    void onScreenCommand(int id) override;

    // Draws the figures over the controls (the screen's surface).
    void drawFigures(ViewSurface& surface);

    ListBox* list() const { return list_; }
    Button* changeButton() const { return change_; }
    Button* fireButton() const { return fire_; }
    // The selected entry's name as last drawn ("" when none).
    const std::string& selectedName() const override { return selectedName_; }

private:
    // The current player's employee of the selected entry (none without).
    PlayerId selectedEmployee();
    void drawMoney(ViewSurface& s, int y, const GetPlayerData& d, double cash);
    void drawRows(ViewSurface& s, int y);
    void updateChangeButton(PlayerId player, const GetPlayerData& d);
    void drawSelectedPhoto(ViewSurface& s, int y);

    ListBox* list_ = nullptr;
    Button* change_ = nullptr;
    Button* fire_ = nullptr;
    int rememberedIndex_ = 0;
    std::string selectedName_;
    // The photo last copied into the employee slot.
    int shownImage_ = -1;
};

GameScreen* makeStatusScreen(qvView* parent, const SurfaceRect& rect, int kind);
// The status screen joins the in-game screens.
void registerStatusScreen();
// The action monitor's status key: closes the screen when it is open (the
// game goes on), else opens it unless the service screen is shown.
void toggleStatusScreen(bool serviceScreenShown);
// A panel opens in the status screen's place: the screen closes and the
// world becomes the active view; the held picture stays for the panel.
void closeStatusScreenForPanel();
