// The multiplayer page of the main menu: the connection kind (the network
// service providers), the truck make and colour a player drives in a
// network game, and the choice between joining a game and hosting one.
//
// Eleven makes with four colours each; the make's picture "n\<stem><c>.msk"
// shows the choice. The session asks for the chosen truck's model name and
// the index of its tech record.
#pragma once

#include <string>
#include <vector>

#include "game/front_end/game_screen.h"
#include "platform/netplay.h"

class ListBox;
class Mask;

constexpr int kMultiplayerJoin = 118;
constexpr int kMultiplayerHost = 119;
constexpr int kMultiplayerNextMake = 120;
constexpr int kMultiplayerPreviousMake = 121;
constexpr int kMultiplayerNextColour = 122;
constexpr int kMultiplayerProviders = 123;

constexpr int kTruckMakes = 11;
constexpr int kTruckColours = 4;
// The provider selected when the list is built.
constexpr int kDefaultProviderIndex = 1;
// The providers kept (as the gate lists at most this many).
constexpr int kMaxProviders = 8;

struct TruckMake {
    const char* picture;  // the picture stem
    const char* model;    // the tractor model
    const char* prefix;   // the tech record's prefix
};
const TruckMake& truckMake(int make);

// One connection kind as the gate lists it.
struct ProviderEntry {
    platform::NetGuid id{};
    std::string name;
};
// Where the page gets its list: the default opens the network session
// "truck" without an address, lists the gate's providers and closes it
// again; tests install their own (null restores the default).
using ProviderSource = std::vector<ProviderEntry> (*)();
void installProviderSource(ProviderSource source);

class MultiplayerScreen : public GameScreen {
public:
    MultiplayerScreen(qvView* parent, const SurfaceRect& rect);
    ~MultiplayerScreen() override;

    void execute() override;
    int filterEvent(const InputEvent& event) override;
    void onScreenCommand(int id) override;

    int make() const { return make_; }
    int colour() const { return colour_; }
    ListBox* providers() const { return list_; }
    // The selected provider (none: null).
    const ProviderEntry* selectedProvider() const;
    // The make picture drawn now.
    Mask* picture() const;

private:
    int make_ = 0;
    int colour_ = 0;
    std::vector<ProviderEntry> providers_;
    ListBox* list_ = nullptr;
    Mask* pictures_[kTruckMakes][kTruckColours] = {};
};

GameScreen* makeMultiplayerScreen(qvView* parent, const SurfaceRect& rect);
MultiplayerScreen* multiplayerScreen();

// The chosen truck's model: the make's tractor model and the colour number
// + 1 ("VOLVO_TRACTOR2" for make 3, colour 1). The text lives in a buffer
// that the next call overwrites.
const char* multiplayerTruckModel();
// The index of the first vehicle tech record whose prefix is the chosen
// make's; none is fatal ("Incorrect prefix").
int multiplayerTruckTechIndex();
// The chosen colour (0 to 3).
int multiplayerTruckColour();
// The provider of the page for the popups: kProviderTcpIp, kProviderIpx or
// another number.
int multiplayerProvider();

// Registers the multiplayer and host pages with the main menu and gives
// the front end's hooks the host's choices and the chosen provider.
void registerNetworkPages();
