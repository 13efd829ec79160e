// The info panel of the world events.
#include "game/hud/info_task.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "ai/rules/present_data.h"
#include "ai/rules/town_info.h"
#include "ai/rules/vehicle_capacity.h"
#include "ai/world/ai_player.h"
#include "ai/world/identity_record.h"
#include "ai/world/message_tables.h"
#include "ai/world/player_list.h"
#include "ai/world/world_registries.h"
#include "engine/sys_appl.h"
#include "engine/view_surface.h"
#include "engine/warning_log.h"
#include "game/app/checked_message.h"
#include "game/app/replayed_value.h"
#include "game/front_end/game_screen.h"
#include "game/hud/game_hud_link.h"
#include "game/hud/hud_link.h"
#include "game/hud/hud_overlays.h"
#include "game/hud/message_banner.h"
#include "game/hud/pager.h"
#include "game/hud/picture_set.h"
#include "game/network/score_counters.h"
#include "game/session/session_links.h"
#include "game/world/event_state.h"
#include "game/world/game_world.h"
#include "game/world/prop_events.h"
#include "game/world/world_event_dispatch.h"
#include "render/font.h"
#include "render/texture.h"

namespace {

// Lays out and draws what is on offer where the player's truck stands. InfoTask::draw takes the
// zone's type and value from the shared event state, and layoutInfoPanel picks one panel builder
// by the type. The builders ask an InfoPanelData for the facts and fill an InfoPanel, so the
// layout itself needs no screen. An empty background is the sign for no panel, and drawing stops
// on it. GameInfoPanelData answers for the current player from the running game. startWorldEvents
// has to run before play, as it clears the old state and hooks the draw into the head-up display.
constexpr int kInfoNameColour = 4;
constexpr int kMessageUnloadHere = 56;
constexpr int kMessageOrderNumber = 60;
constexpr int kMessageMass = 70;
constexpr int kMessageVolume = 71;
constexpr int kMessageSaleOffer = 58;
constexpr int kMessageHireOffer = 72;
constexpr int kMessageStolen = 109;
constexpr int kMessageUsed = 110;
constexpr int kInfoBannerOffer = 8;
// The rows an information point lists.
constexpr int kMostInfoRows = 12;

// Cuts the time to whole seconds and splits it into minutes and seconds: 125.9 gives 2:05, or
// 02:05 with leading zeros. Minutes are not carried into hours, so 3600 reads 60:00. Zero,
// negative and non-finite times read as 0, and the cap at 1e8 keeps the cast within an int.
std::string clockText(double seconds, bool leadingZeros) {
    const int total = std::isfinite(seconds) && seconds > 0 ? static_cast<int>(std::min(seconds, 1e8)) : 0;
    char t[32];
    std::snprintf(t, sizeof t, leadingZeros ? "%02d:%02d" : "%d:%d", total / 60, total % 60);
    return t;
}

std::string number(const char* format, double value) {
    char t[48];
    const double v = std::isfinite(value) ? std::max(-1e9, std::min(value, 1e9)) : 0;
    std::snprintf(t, sizeof t, format, static_cast<int>(v));
    return t;
}

// The counterpart of number() for a format with one floating-point conversion. The clamp also
// bounds the length: 1e12 with two decimals takes 16 of the 64 characters.
std::string real(const char* format, double value) {
    char t[64];
    std::snprintf(t, sizeof t, format, std::isfinite(value) ? std::max(-1e12, std::min(value, 1e12)) : 0.0);
    return t;
}

// The mass, volume and robustness of an order's goods.
void goodsLines(const OrderInfo& info, InfoPanel& panel) {
    panel.lines.push_back({125, 652, 5, formatGameMessage(kMessageMass, {info.mass * 0.001})});
    panel.lines.push_back({125, 672, 5, formatGameMessage(kMessageVolume, {info.volume})});
    // Shows what is missing from full robustness: 0.75 gives 25%.
    panel.lines.push_back({125, 692, 5, number("%d%%", (1 - info.robustness) * 100)});
}

// Order 0 is not an offer but the prompt to unload here, so it needs no lookup. Any other number
// is asked of the data, and the rows then depend on whether the truck can carry the goods.
void orderPanel(int town, int order, InfoPanelData& data, InfoPanel& panel) {
    panel.background = "BackOrder.txr";
    if (order == 0) {
        panel.lines.push_back(
            {100, 732, kInfoNameColour, messageText(kMessageUnloadHere) ? messageText(kMessageUnloadHere) : ""});
        return;
    }
    OrderInfo info;
    if (!data.order(town, order, info)) {
        // The background was set before the lookup, so it is cleared again to mark that there is
        // no panel.
        panel.background.clear();
        return;
    }
    char title[160];
    const char* label = messageText(kMessageOrderNumber);
    std::snprintf(title, sizeof title, "%s %d", label ? label : "", order);
    panel.lines.push_back({100, 732, kInfoNameColour, title});
    // A scanner shows the disguised goods every other second.
    const bool hidden =
        data.scanner() && !info.hiddenName.empty() && static_cast<long>(data.seconds()) % 2 == 1;
    // One flag picks both the name and the font, so the disguised name cannot appear in the
    // ordinary font.
    panel.lines.push_back({125, 572, 5, hidden ? info.hiddenName : info.shownName, hidden});
    panel.lines.push_back({125, 592, 5, info.destinationTownName});
    // A truck that cannot carry the goods is told what it needs in place of
    // a job that would pay nothing for a load of nothing.
    const std::string needs = data.cannotCarry(info);
    // The early return leaves out payment, mass and volume. Time and robustness keep their usual
    // heights, 632 and 692.
    if (!needs.empty()) {
        panel.lines.push_back({125, 612, 5, needs, true});
        panel.lines.push_back({125, 632, 5, clockText(info.deliveryTime, true)});
        panel.lines.push_back({125, 692, 5, number("%d%%", (1 - info.robustness) * 100)});
        return;
    }
    panel.lines.push_back({125, 612, 5, number("$%d", info.payment)});
    panel.lines.push_back({125, 632, 5, clockText(info.deliveryTime, true)});
    goodsLines(info, panel);
}

// The background is set only once the goods are known, so a missing present or one without goods
// leaves the panel empty and undrawn.
void presentPanel(PresentId present, InfoPanelData& data, InfoPanel& panel) {
    OrderInfo info;
    if (present == noPresent() || !data.presentOrder(present, info)) return;
    panel.background = "BackOrder.txr";
    panel.lines.push_back({125, 572, 5, info.shownName});
    // The destination blinks: shown every other half second.
    if (static_cast<long>(data.seconds() * 2) % 2 == 0)
        panel.lines.push_back({125, 592, 5, info.destinationTownName});
    panel.lines.push_back({125, 612, 5, number("%d", info.payment)});
    panel.lines.push_back({125, 632, 5, clockText(info.deliveryTime, false)});
    goodsLines(info, panel);
}

// The vehicle's model, alternating every other second with its stolen or
// used mark in the warning font.
InfoLine modelLine(const ParkingInfo& p, int y, double seconds) {
    // Stolen is tested first, so a vehicle with both flags shows only the stolen mark. With
    // neither flag, -1 skips the message lookup and the model stays up.
    const int mark = (p.flags & kParkingCarStolen) ? kMessageStolen
                     : (p.flags & kParkingCarUsed) ? kMessageUsed
                                                   : -1;
    const char* markText = mark >= 0 ? messageText(mark) : nullptr;
    // At 7.4 seconds the whole second is odd and the mark shows; at 8.0 the model returns. A mark
    // without a text leaves the model in place.
    if (markText && static_cast<long>(seconds) % 2 == 1) return {103, y, 5, markText, true};
    return {103, y, 5, p.modelText ? p.modelText : ""};
}

void salePanel(InfoPanelData& data, InfoPanel& panel) {
    const ParkingInfo& p = data.parking();
    panel.background = "BackSale.txr";
    panel.lines.push_back(modelLine(p, 600, data.seconds()));
    panel.lines.push_back({103, 620, 5, real("%.2f", p.capital)});
    panel.lines.push_back({148, 640, 5, number("%d", p.secondValue)});
    panel.lines.push_back({148, 660, 5, number("%d", p.massCapacity)});
    panel.bannerMessage = kMessageSaleOffer;
}

void jobPanel(InfoPanelData& data, InfoPanel& panel) {
    const ParkingInfo& p = data.parking();
    panel.background = "BackJob.txr";
    // Set before the driver is checked, so the background and the offer's message appear even when
    // the record names no driver.
    panel.bannerMessage = kMessageHireOffer;
    if (p.car == noPlayer()) return;
    panel.portrait = data.playerImage(p.car);
    panel.portraitX = 98;
    panel.portraitY = 454;
    panel.lines.push_back({103, 580, 5, data.playerName(p.car)});
    panel.lines.push_back({103, 600, 5, real("%.2f", p.hireFee)});
    panel.lines.push_back({103, 620, 5, p.modelText ? p.modelText : ""});
    panel.lines.push_back({103, 640, 5, real("%.2f", p.capital)});
    panel.lines.push_back({147, 660, 5, number("%d", p.secondValue)});
    panel.lines.push_back({147, 680, 5, number("%d", p.massCapacity)});
}

void informationPanel(int town, InfoPanelData& data, InfoPanel& panel) {
    panel.background = "BackInfo.txr";
    panel.backgroundX = 2;
    int row = 0;
    for (const OrderInfo& o : data.townOrders(town)) {
        // Rows 0 to 11 land at heights 550 to 770 and further orders are dropped. A town without
        // orders still gets the bare background.
        if (row == kMostInfoRows) break;
        const int y = 550 + 20 * row++;
        panel.lines.push_back({49, y, 5, o.shownName});
        panel.lines.push_back({149, y, 5, o.sourceTownName});
        panel.lines.push_back({239, y, 5, o.destinationTownName});
        panel.lines.push_back({327, y, 5, clockText(o.timeLeft, true)});
    }
}

Texture* panelTexture(const std::string& name) {
    return findTexture((std::string(pictureFolder()) + "\\" + name).c_str());
}

}  // namespace

// getOrderInfo answers 0 for success. Without a current player it is not called, and info stays as
// the caller left it.
bool GameInfoPanelData::order(int town, int order, OrderInfo& info) {
    const PlayerId p = currentPlayerId();
    return !(p == noPlayer()) && getOrderInfo(p, QvIndex(town), order, info) == 0;
}

// The goods index is checked against the table before it is used. An empty answer covers both a
// truck that can carry the goods and a question that could not be put, and orderPanel then shows
// the normal offer.
std::string GameInfoPanelData::cannotCarry(const OrderInfo& info) {
    const PlayerId p = currentPlayerId();
    const auto& goods = worldTables().merchandise;
    if (p == noPlayer() || info.merchandise < 0 || static_cast<size_t>(info.merchandise) >= goods.size())
        return "";
    // The answer is a message key, not a text. A key without a message also ends as empty.
    const char* key = playerCannotCarry(p, *goods[static_cast<size_t>(info.merchandise)]);
    const char* text = key ? findMessage(key) : nullptr;
    return text ? text : "";
}

std::vector<OrderInfo> GameInfoPanelData::townOrders(int town) {
    const PlayerId p = currentPlayerId();
    TownInfo info;
    if (p == noPlayer() || getTownInfo(p, QvIndex(town), info) != 0) return {};
    return info.orders;
}

bool GameInfoPanelData::scanner() {
    // The player's truck record as the board's truck diagram reads it.
    double slots[16];
    gameHudLink().truckSlots(slots);
    return slots[kScannerEntry] != 0.0;
}

double GameInfoPanelData::seconds() {
    return hudLink().worldClock();
}

const ParkingInfo& GameInfoPanelData::parking() {
    return worldEventState().parking;
}

// A player without a record gets an empty name, and drawInfoPanel skips empty lines.
std::string GameInfoPanelData::playerName(PlayerId player) {
    const AI_Player* record = player == noPlayer() ? nullptr : findPlayerRecord(player);
    return record ? record->driverName : "";
}

int GameInfoPanelData::playerImage(PlayerId player) {
    // The identity's picture, as the simulation's player data gives it (the
    // first picture without an identity); read straight from the record,
    // since the player data ends the program for a driver without a truck.
    const AI_Player* record = player == noPlayer() ? nullptr : findPlayerRecord(player);
    // 0 means no portrait, while 1 is a real picture; drawInfoPanel tests for greater than 0.
    if (!record) return 0;
    const IdentityRecord* identity = record->getImage();
    return identity ? identity->picture : 1;
}

PresentId GameInfoPanelData::offeredPresent() {
    return worldEventState().lastPresent;
}

// The present must be in the list before its data is asked for. A negative goods index means it
// carries nothing: the result is then false although info has already been overwritten.
bool GameInfoPanelData::presentOrder(PresentId present, OrderInfo& info) {
    const PlayerId p = currentPlayerId();
    if (p == noPlayer() || !presentList().find(present)) return false;
    GetPresentData data;
    getPresentData(p, present, data);
    info = data.order;
    return info.merchandise >= 0;
}

InfoPanel layoutInfoPanel(const InfoPanelEvent& event, InfoPanelData& data) {
    InfoPanel panel;
    switch (event.eventType) {
        case kEventLoadingPoint:
            // The value packs town and order as town * 100 + order: 312 is order 12 of town 3, and
            // 300 is the unload prompt there. Negative values are kept out, as they would not
            // split this way.
            if (event.eventValue >= 0)
                orderPanel(event.eventValue / 100, event.eventValue % 100, data, panel);
            break;
        case kEventInformation:
            informationPanel(event.eventValue, data, panel);
            break;
        case kEventDealer:
            if (event.eventValue >= 0) salePanel(data, panel);
            break;
        case kEventDriverForHire:
            if (event.eventValue >= 0) jobPanel(data, panel);
            break;
        case kEventCargoBoxes:
        case kEventSemitrailers:
            presentPanel(data.offeredPresent(), data, panel);
            break;
        default:
            break;
    }
    return panel;
}

namespace {

// Holds the one copy shared by the draw, the reset at the start of play and lastDrawnInfoPanel.
// The reference stays valid, but its content changes with the next draw.
InfoPanel& drawnPanel() {
    static InfoPanel panel;
    return panel;
}

}  // namespace

const InfoPanel& lastDrawnInfoPanel() {
    return drawnPanel();
}

void InfoTask::draw(ViewSurface& screen) {
    InfoPanelEvent& event = worldEventState().info;
    GameInfoPanelData data;
    const InfoPanel panel = layoutInfoPanel(event, data);
    // Stored before the early return below, so a frame without a panel replaces the previous one
    // with an empty background.
    drawnPanel() = panel;
    // event refers to the shared state, so this must follow the layout, which still needs the
    // type. Unless the type is written again, the next draw finds -1 and shows nothing.
    event.eventType = -1;
    if (panel.background.empty()) return;
    // The offer waits for an idle banner, so it does not interrupt a message already up or restart
    // its time every frame.
    if (panel.bannerMessage >= 0 && bannerType() == 0)
        showScreenMessage(kInfoBannerOffer, messageText(panel.bannerMessage), 0, 0);
    drawInfoPanel(screen, panel);
}

// Later items cover earlier ones, so the background goes first. A texture that is not found is
// skipped and the rest is still drawn.
void drawInfoPanel(ViewSurface& screen, const InfoPanel& panel) {
    if (panel.background.empty()) return;
    const PanelOrigin origin = panelOrigin();
    if (Texture* t = panelTexture(panel.background))
        screen.drawTextureAt(origin.x + panel.backgroundX, origin.y + panel.backgroundY, *t);
    // The status screen's picture of the driver (a missing one shows none).
    if (Texture* photo = panel.portrait > 0 ? driverPhoto(panel.portrait) : nullptr)
        screen.drawTextureAt(origin.x + panel.portraitX, origin.y + panel.portraitY, *photo);
    const MenuFonts& fonts = menuFonts();
    for (const InfoLine& line : panel.lines) {
        // The blinking texts take the warning font, the pager's.
        const Font* font = line.warningFont && pagerFont() ? pagerFont() : fonts.menu.get();
        if (font && !line.text.empty())
            screen.drawTextClipped(*font, origin.x + line.x, origin.y + line.y, 4096, line.colour,
                                   line.text.c_str());
    }
}

void startWorldEvents() {
    // Forgets the panel of an earlier game, so lastDrawnInfoPanel reports none until the first
    // draw.
    drawnPanel() = InfoPanel();
    resetWorldEventState();
    resetScoreCounters();
    resetReplayedValue();
    if (GameWorld* world = gameWorld()) {
        auto* task = new InfoTask();
        world->tasks().add(task);
        // The first activation is made here; after that, run() re-arms the task by itself.
        task->activate(1);
    }
    startPropTask();
    // Drawing goes through this static function and not through the task object, so the hook is
    // set even when there is no world to add the task to.
    hudPanelHooks().drawInfoPanel = InfoTask::draw;
}
