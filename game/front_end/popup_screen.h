// The message popups of the front end: a screen over the whole front-end
// rectangle with no background of its own, whose controls sit in a mask
// group at (153, 249) showing the popup's picture, so the page behind stays
// visible. Six popups exist, one per kind:
//   0 a message with OK          1 a guest gave up: retry or cancel
//   2 a guest is connecting      3 the host waits for guests
//   4 the host's address         5 the question before the largest mode
// Kinds 2 and 3 carry the network connection flow; the host starts every
// guest's game with the session setup (message 950).
#pragma once

#include <string>
#include <vector>

#include "game/front_end/game_screen.h"

class ControlContainer;
class EditBox;

constexpr int kPopupKinds = 6;
constexpr int kPopupMessage = 0;
constexpr int kPopupRetry = 1;
constexpr int kPopupConnecting = 2;
constexpr int kPopupHosting = 3;
constexpr int kPopupAddress = 4;
constexpr int kPopupLargeMode = 5;

// The host's "start" on the popup that waits for guests.
constexpr int kHostStartCommand = 157;

// A guest gives up waiting for the host after this long.
constexpr double kJoinGiveUpMs = 10000;
// Room for the typed address (61 characters and the zero, with the edit
// box's margin).
constexpr int kAddressSize = 63;

// Messages of the popups' own failures.
constexpr int kMessageGateClosed = 10;
constexpr int kMessageNoGroup = 11;
constexpr int kMessageSessionLost = 12;
// The host refused the guest: its driver's name is taken or the session is
// full (two lines of the message table).
constexpr int kMessageJoinRefused = 13;
constexpr int kJoinRefusedText = 330;
// The host ended the network game: a guest back on the main menu is told.
constexpr int kMessageHostEnded = 14;
constexpr int kHostEndedText = 334;
// The typed host address cannot be read (two lines of the message table;
// the popup has its own words when the table lacks them).
constexpr int kAddressUnreadableText = 332;

class PopupScreen : public GameScreen {
public:
    PopupScreen(qvView* parent, const SurfaceRect& rect, int kind);

    int kind() const { return kind_; }
    int message() const { return message_; }
    const char* address() const { return address_; }
    void setAddress(const char* text);
    // The address popup refused the typed address and says so.
    bool addressUnreadable() const { return addressUnreadable_; }
    // The saved game the large-mode question was asked about.
    std::string askedGame;

    // Stores the message and opens the popup (kinds 2 and 3 open the
    // network session first and fall back to the main menu).
    void show(int message);

    // Every frame: the network steps of kinds 2 and 3, the controls, the
    // texts.
    void execute() override;
    void onScreenCommand(int id) override;

private:
    void guestStep();
    void hostStep();
    void drawTexts();
    void drawCentred(int message, int y, int base = 160);
    void drawAt(int message, int x, int y);
    void drawLineAt(const char* text, int x, int y);
    void drawCentredLine(const char* text, int y, int base = 160);
    void readyAddressBox();
    void acceptAddress();
    void closeNetwork();

    int kind_;
    int message_ = 0;
    double openedAt_ = 0;
    int hostListed_ = 0;  // the host's own name heads the station list
    int pictureWidth_ = 100;
    int waitingMessage_ = 0;  // the guest's line this frame (0: none)
    bool addressUnreadable_ = false;
    char address_[kAddressSize] = {};
    EditBox* addressBox_ = nullptr;
    ControlContainer* addressGroup_ = nullptr;  // holds the address box
};

// Why the session could not be created, in lines the message popup shows
// under its message (the port and the system's reason when the host's port
// cannot be opened, and where the port is set); the network layer sets
// them when hosting fails and clears them when it opens a session.
void setHostFailureLines(std::vector<std::string> lines);
const std::vector<std::string>& hostFailureLines();

// A message popup (kind 0) to show once the main menu is up again, for a
// guest that returns there because the host ended the game or went
// silent (0: none); the main menu takes it when it draws.
void tellOnMainMenu(int message);
int takeMainMenuMessage();

// `showPopup(popup, message)`; nothing without the popup.
void showPopup(PopupScreen* popup, int message);
