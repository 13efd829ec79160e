// The radio screen (F5): over the paused game the player scans for road
// users within 100 units of the truck and picks one to talk to. Five slots
// hold the nearest candidate of each sort: a policeman, a racketeer, a
// competing driver, a driver whose vehicle is for sale, anybody else.
// Search steps through the filled slots; talk opens the talk screen of the
// selected slot's sort with its candidate.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ai/world/ai_ids.h"
#include "engine/vector.h"
#include "game/front_end/game_screen.h"

constexpr int kRadioSlots = 5;
constexpr double kRadioRange = 100.0;
constexpr int kRadioSearch = 188;
constexpr int kRadioTalk = 189;
// The text of slot i is message 112 + i; without a candidate 111.
constexpr int kRadioNobodyMessage = 111;
constexpr int kRadioFirstSlotMessage = 112;
// Where the text and the buttons sit in the radio's picture.
constexpr int kRadioTextX = 51, kRadioTextY = 116;
constexpr int kRadioTextColour = 4;

// The slot a road user of that kind and flag word falls into: 0 police,
// 1 racketeers, 2 flag 0x80, 3 flag 0x40, 4 anybody else.
int radioSlotOf(int kind, uint32_t flags);
// The talk screen's kind of a slot: 0, 1, 2, 3, 3.
int radioTalkKind(int slot);

// What one scan found.
struct RadioScan {
    std::array<PlayerId, kRadioSlots> partner{};
    std::array<double, kRadioSlots> distance{};
    uint32_t mask = 0;  // bit i: slot i holds a candidate
    int count = 0;
    int selected = 0;

    RadioScan() { clear(); }
    void clear();
    // A candidate at that distance: nothing beyond the range; else it takes
    // its slot when not farther than the slot's candidate, and the slot is
    // selected.
    void offer(PlayerId player, int kind, uint32_t flags, double distance);
    bool hasCandidate() const { return mask != 0; }
    // The next filled slot after the selected one (modulo 5); the selected
    // one when no other is filled.
    int nextFilledSlot() const;
    // The message of the selected slot (111 without any candidate).
    int message() const;
};

// A road user the radio may hear: a vehicle with a player, and where it is.
struct RadioContact {
    PlayerId player;
    qvVector position;
};

// What the radio reaches in the world and the simulation; the defaults use
// the world's vehicle list, the simulation's players and the talk screens.
// Tests derive fakes.
class RadioLink {
public:
    virtual ~RadioLink() = default;
    // The player's vehicle's place (false without one).
    virtual bool ownPosition(qvVector& out);
    // Every other vehicle that has a player.
    virtual void contacts(std::vector<RadioContact>& out);
    virtual int playerKind(PlayerId player);
    virtual uint32_t playerFlags(PlayerId player);
    // Opens the talk screen of the kind with the partner.
    virtual void openTalk(int kind, PlayerId partner);
};
// Null restores the default link.
void installRadioLink(RadioLink* link);
RadioLink& radioLink();

// One scan of the link's contacts around its own place.
void scanRadio(RadioLink& link, RadioScan& scan);

class RadioScreen : public GameScreen {
public:
    RadioScreen(qvView* parent, const SurfaceRect& rect);

    // Opens over the paused game and scans.
    void activate() override;
    void execute() override;
    // As the talk screens: F5 or Esc leaves; every event then goes on to
    // the screen's controls.
    int filterEvent(const InputEvent& event) override;
    void onScreenCommand(int id) override;
    // The selected slot's text over the controls, in the pager's font.
    void drawText(ViewSurface& surface);

    const RadioScan& scan() const { return scan_; }
    ControlContainer* group() const { return group_; }

private:
    RadioScan scan_;
    ControlContainer* group_ = nullptr;
};

GameScreen* makeRadioScreen(qvView* parent, const SurfaceRect& rect, int kind);
// The radio joins the in-game screens.
void registerRadioScreen();
// The action monitor's radio key: the radio opens over the game.
void openRadioScreen();
