// The info panel of the world events: while the truck stands in an
// informative zone (a town's loading point, an information point, ...) the
// dispatcher writes the zone's type and value into the event state every
// frame; the panel draws what is on offer there at the end of the head-up
// display's panels and then forgets the type, so it disappears one frame
// after the truck leaves the zone. The panel is laid out as lines (a
// background and texts) from the simulation's answers, then drawn.
#pragma once

#include <string>
#include <vector>

#include "ai/rules/order_info.h"
#include "ai/rules/parking_info.h"
#include "engine/task_manager.h"

class ViewSurface;
struct InfoPanelEvent;

// One text of the panel, relative to the panel's origin.
struct InfoLine {
    int x = 0, y = 0;
    int colour = 5;
    std::string text;
    bool warningFont = false;  // the blinking second texts
};

struct InfoPanel {
    std::string background;  // empty: nothing is drawn
    int backgroundX = 0, backgroundY = 0;
    std::vector<InfoLine> lines;
    // The offer's message for the banner when it shows nothing (-1: none).
    int bannerMessage = -1;
    // A driver's portrait by the picture set's image index (0: none).
    int portrait = 0;
    int portraitX = 0, portraitY = 0;
};

// What the panel reads of the simulation for the current player.
struct InfoPanelData {
    virtual ~InfoPanelData() = default;
    // The offer `order` of the town (engine index): false when none.
    virtual bool order(int town, int order, OrderInfo& info) = 0;
    // What the current player's truck needs to carry an offer's goods (the
    // loading's message, as "Not enough space" for a tractor without its
    // semitrailer); empty when it can carry some of them.
    virtual std::string cannotCarry(const OrderInfo& info) = 0;
    // The offers an information point lists for the town.
    virtual std::vector<OrderInfo> townOrders(int town) = 0;
    // The truck carries the cargo scanner (it shows disguised goods).
    virtual bool scanner() = 0;
    // The world's clock in seconds (the blinking texts).
    virtual double seconds() = 0;
    // The vehicle or driver on offer at the dealer (the dispatcher's record).
    virtual const ParkingInfo& parking() = 0;
    // A player's name; empty for no player.
    virtual std::string playerName(PlayerId player) = 0;
    // A player's image index in the picture set (0: none).
    virtual int playerImage(PlayerId player) = 0;
    // The present (cargo box or semitrailer) last offered to the player.
    virtual PresentId offeredPresent() = 0;
    // The goods of a present offered to the player: false when it carries
    // none (or is no present).
    virtual bool presentOrder(PresentId present, OrderInfo& info) = 0;
};

// The truck record's entry of the cargo scanner.
constexpr int kScannerEntry = 10;

// The panel's questions as the running game answers them: the simulation's
// orders and towns for the current player, the scanner of its truck record,
// the world's clock, the dealer's record and the present last offered.
class GameInfoPanelData : public InfoPanelData {
public:
    bool order(int town, int order, OrderInfo& info) override;
    std::string cannotCarry(const OrderInfo& info) override;
    std::vector<OrderInfo> townOrders(int town) override;
    bool scanner() override;
    double seconds() override;
    const ParkingInfo& parking() override;
    std::string playerName(PlayerId player) override;
    int playerImage(PlayerId player) override;
    PresentId offeredPresent() override;
    bool presentOrder(PresentId present, OrderInfo& info) override;
};

// The panel for the event, without drawing it.
InfoPanel layoutInfoPanel(const InfoPanelEvent& event, InfoPanelData& data);
// Draws a laid-out panel at the panel origin: its background, the
// portrait, then the texts.
void drawInfoPanel(ViewSurface& screen, const InfoPanel& panel);

// The "Info" task (priority 9) of the room: it only re-arms itself; its
// draw shows the panel of the game's event state and forgets the type.
class InfoTask : public Task {
public:
    static constexpr int kPriority = 9;
    InfoTask() : Task(kPriority, "Info") {}
    void run() override { activate(1); }
    static void draw(ViewSurface& screen);
};

// At the start of play: the world events' state and the score counters
// reset, the info task and the props task made in the world room and the
// panel hooked into the head-up display.
void startWorldEvents();
// The panel the info task drew last (an empty background when none), as a
// person saw it: what the end-to-end runs read of it.
const InfoPanel& lastDrawnInfoPanel();
