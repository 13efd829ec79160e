// The frame's overlays and the toggled panels' drawing.
#include "game/hud/hud_overlays.h"
#include "game/session/recording_preview.h"

#include <cstdio>
#include <string>

#include "ai/rules/merchandise_properties.h"
#include "ai/rules/order_info.h"
#include "ai/rules/player_data.h"
#include "ai/world/ai_player.h"
#include "ai/world/game_link.h"
#include "ai/world/player_list.h"
#include "ai/world/world_walkers.h"
#include "engine/sys_appl.h"
#include "engine/view_surface.h"
#include "engine/warning_log.h"
#include "game/app/game_app_face.h"
#include "game/app/game_options.h"
#include "game/app/game_state.h"
#include "game/app/still_picture.h"
#include "game/front_end/controls_screen.h"
#include "game/front_end/game_screen.h"
#include "game/hud/cab_view.h"
#include "game/hud/dashboard_board.h"
#include "game/hud/game_hud_link.h"
#include "game/hud/hud_colours.h"
#include "game/hud/hud_link.h"
#include "game/hud/hud_panels.h"
#include "game/hud/hud_tool_tip_source.h"
#include "game/hud/info_task.h"
#include "game/hud/message_banner.h"
#include "game/hud/pager.h"
#include "game/hud/picture_set.h"
#include "game/hud/road_map.h"
#include "game/session/game_session.h"
#include "game/world/event_state.h"
#include "game/world/game_world.h"
#include "render/font.h"
#include "viewer/input_config.h"
#include "viewer/key_names.h"

namespace {

PanelOrigin theOrigin;

constexpr int kOverlayTextColour = 0;
constexpr int kOverlayNoClip = 4096;
constexpr int kScoreRows = 10;
constexpr int kMoneyBar = 158;
constexpr int kOrderBar = 99;
constexpr int kStateBar = 76;
constexpr int kStateBarHeight = 8;
constexpr int kCashColour = 5;
constexpr int kDebtColour = 6;
constexpr int kNameColour = 4;
// The money figures' colour where they stand on their bar (the bars are
// the HUD table's white and orange, on which the light text colour is
// lost): the world colour tables keep entry 223 black.
constexpr int kFigureOnBarColour = 223;

const Font* screenFont() {
    return menuFonts().menu.get();
}

Texture* panelPicture(const char* name) {
    return findTexture((std::string(pictureFolder()) + "\\" + name).c_str());
}

void background(ViewSurface& s, const char* name) {
    drawStillPicture();
    if (Texture* t = panelPicture(name)) s.drawTextureAt(theOrigin.x, theOrigin.y, *t);
}

void text(ViewSurface& s, int x, int y, int width, const char* t, int colour = kOverlayTextColour) {
    if (const Font* f = screenFont(); f && t && *t) s.drawTextClipped(*f, x, y, width, colour, t);
}

void bar(ViewSurface& s, int x0, int y0, int length, int height, int colour) {
    if (length > 0) s.fillRectOpaque({x0, y0, x0 + length - 1, y0 + height - 1}, hudColour(colour));
}

// A figure at x over a bar covering [barLeft, barRight]: the part over the
// bar in the dark colour, the rest in the light text colour. Each colour is
// drawn whole and the other over it clipped on the right, so a figure
// across the bar's end changes colour there.
void figureOverBar(ViewSurface& s, int x, int y, const char* t, int barLeft, int barRight) {
    const Font* f = screenFont();
    if (!f || !t || !*t) return;
    const int width = f->textWidth(t);
    if (barRight < barLeft || barRight < x || barLeft >= x + width) {
        text(s, x, y, kOverlayNoClip, t);
    } else if (barLeft <= x) {
        // The bar starts at or before the figure: its left part is on it.
        text(s, x, y, kOverlayNoClip, t);
        text(s, x, y, barRight + 1 - x, t, kFigureOnBarColour);
    } else {
        // The bar starts within the figure and runs on to its right.
        text(s, x, y, kOverlayNoClip, t, kFigureOnBarColour);
        text(s, x, y, barLeft - x, t);
    }
}

PlayerId currentPlayer() {
    const PlayerId p = gameLink() ? gameLink()->currentPlayerId() : noPlayer();
    return findPlayerRecord(p) ? p : noPlayer();
}

}  // namespace

PanelOrigin& panelOrigin() {
    return theOrigin;
}

HudPanelHooks& hudPanelHooks() {
    static HudPanelHooks hooks;
    return hooks;
}

void drawHelpPanel(ViewSurface& s) {
    background(s, "BackF1.txr");
    const int ox = theOrigin.x, oy = theOrigin.y;
    int row = 0;
    for (int action : kListedActions) {
        const PanelPoint at = helpRowPlace(row++, false);
        // The key-binding page's label, so that the panel names the action
        // as the page does; the table's own name only when the text is
        // missing from "mess.txt".
        const char* label = listedActionLabel(action);
        text(s, ox + at.x, oy + at.y, kOverlayNoClip, label ? label : actionName(action));
        const int code = currentInputConfig.primary[action];
        text(s, ox + at.x + kHelpKeyOffset, oy + at.y, kOverlayNoClip, controlDisplayName(code));
    }
    for (const HelpRow& fixed : kFixedHelpRows)
        drawHelpLine(s, ox, oy, fixed.message, fixed.key, row++, true, screenFont());
}

void drawScorePanel(ViewSurface& s) {
    const int ox = theOrigin.x, oy = theOrigin.y;
    if (hudLink().networkWorldKind() >= 0) {
        background(s, "BackF2Tball.txr");
        drawRaceResults(s, ox + 17, oy + 545, raceResults(), screenFont());
        return;
    }
    background(s, "BackF2.txr");
    drawScoreRows(s, ox + 17, oy + 471, kScoreRows);
}

void drawScoreRows(ViewSurface& s, int x, int y, int shownRows) {
    std::vector<ScoreRow> rows;
    const PlayerId current = currentPlayer();
    for (PlayerId p = firstPlayer(); !(p == noPlayer()) && rows.size() < kScorePlayersMax;
         p = nextPlayer(p)) {
        const AI_Player* r = findPlayerRecord(p);
        if (!r || (r->kind != kKindLive && r->kind != kKindAI) || (r->flags & kPlayerEmployed)) continue;
        GetPlayerData d;
        getPlayerData(p, d);
        ScoreRow row;
        // People read the drivers' shown names; the players' own names are
        // the simulation's unique keys ("$$$_AI_3").
        row.name = d.driverName ? d.driverName : "";
        row.kind = r->kind;
        row.share = d.marketShare;
        row.staff = d.staffCount;
        row.capacity = d.companyCapacity;
        row.hasLogo = (d.flags & kPlayerHasStaff) != 0;
        row.logo = d.logo;
        row.current = p == current;
        rows.push_back(std::move(row));
    }
    drawScoreTable(s, x, y, shownRows, std::move(rows), screenFont());
}

void drawStatePanel(ViewSurface& s) {
    background(s, "BackF3.txr");
    const int ox = theOrigin.x, oy = theOrigin.y;
    HudLink& link = hudLink();
    text(s, ox + 19, oy + 492, 148, link.driverName());
    const PlayerId player = currentPlayer();
    if (player == noPlayer()) return;
    GetPlayerData d;
    getPlayerData(player, d);
    text(s, ox + 47, oy + 720, 145, d.driverName);
    // Both money bars share the virtual capital's scale.
    char t[32];
    const int cash = panelBarLength(d.money, d.virtualCapital, kMoneyBar);
    const int rest = panelBarLength(d.capital - d.money, d.virtualCapital, kMoneyBar);
    bar(s, ox + 17, oy + 587, cash, 606 - 587 + 1, kCashColour);
    bar(s, ox + 175 - rest + 1, oy + 587, rest, 606 - 587 + 1, kDebtColour);
    std::snprintf(t, sizeof t, "$%d", clampReadout(d.money));
    figureOverBar(s, ox + 23, oy + 605, t, ox + 17, ox + 17 + cash - 1);
    std::snprintf(t, sizeof t, "$%d", clampReadout(d.capital - d.money));
    if (const Font* f = screenFont())
        figureOverBar(s, ox + 175 - 5 - f->textWidth(t), oy + 605, t, ox + 175 - rest + 1, ox + 175);
    OrderInfo first;
    if (getOrderInfo(player, 0, first) == 0 && first.valid) {
        std::snprintf(t, sizeof t, "$%d", clampReadout(first.price));
        text(s, ox + 127, oy + 552, kOverlayNoClip, t);
        bar(s, ox + 17, oy + 557, panelBarLength(first.payment, first.price, kOrderBar), 565 - 557 + 1,
            kCashColour);
        // With the scanner fitted a disguised load shows its real goods every
        // other second, in the pager's font, with the warning sound.
        double slots[16];
        link.truckSlots(slots);
        const bool scanned = slots[kScannerEntry] != 0.0 && first.hiddenNameText;
        const bool oddSecond = (static_cast<long long>(link.worldClock()) & 1) != 0;
        if (scanned && oddSecond && pagerFont()) {
            s.drawTextClipped(*pagerFont(), ox + 20, oy + 544, kOverlayNoClip, kNameColour, first.hiddenNameText);
        } else {
            text(s, ox + 20, oy + 544, kOverlayNoClip, first.shownNameText, kNameColour);
        }
        if (scanned) link.playSound("emptytankSound", 1.0f, 1.0f, true);
        text(s, ox + 20, oy + 556, kOverlayNoClip, first.destinationTownNameText, kNameColour);
    }
    // The load's mass and volume against the truck's capacities, each order
    // truncated as it is added: its quantity times its goods' figures per
    // unit (a carried load's OrderInfo leaves the room an offer would take
    // empty).
    int mass = 0, volume = 0;
    for (int i = 0;; ++i) {
        OrderInfo order;
        if (getOrderInfo(player, i, order) != 0 || !order.valid) break;
        MerchandiseProperties goods;
        getMerchandiseProperties(MerchandiseId(order.merchandise), goods);
        mass += panelBarLength(order.quantity * goods.massPerUnit, d.massCapacity, kStateBar);
        volume += panelBarLength(order.quantity * goods.volumePerUnit, d.volumeCapacity, kStateBar);
    }
    const HudTruck truck = link.truck();
    bar(s, ox + 17, oy + 628, std::min(mass, kStateBar), kStateBarHeight, kCashColour);
    bar(s, ox + 96, oy + 628, std::min(volume, kStateBar), kStateBarHeight, kCashColour);
    bar(s, ox + 17, oy + 658, panelBarLength(truck.techState[2], 1, kStateBar), kStateBarHeight, kCashColour);
    bar(s, ox + 17, oy + 688, panelBarLength(truck.techState[0], 1, kStateBar), kStateBarHeight, kCashColour);
    bar(s, ox + 96, oy + 658, panelBarLength(truck.techState[3], 1, kStateBar), kStateBarHeight, kCashColour);
    bar(s, ox + 96, oy + 688, panelBarLength(1 - truck.damageLevel, 1, kStateBar), kStateBarHeight,
        kCashColour);
    drawTruckDiagram(s, ox, oy);
}

void drawTruckDiagram(ViewSurface& s, int ox, int oy) {
    HudLink& link = hudLink();
    const HudTruck truck = link.truck();
    TruckDiagramInput in;
    link.truckSlots(in.slots);
    for (int i = 0; i < 7; ++i) in.techState[i] = truck.techState[i];
    in.tyreDamage = truck.tyreDamage;
    in.damageCounters[0] = truck.damageCounters[0];
    in.damageCounters[1] = truck.damageCounters[1];
    in.zoneSteps = truck.zoneSteps;
    // The icons are the status screen's picture set's.
    for (const DiagramPicture& p : truckDiagram(in))
        if (Mask* m = equipmentIcon(p.name.c_str(), p.picture)) s.drawMaskAt(ox + p.x, oy + p.y, *m);
}

void drawHudPanels(ViewSurface& s) {
    const PanelSwitches& panels = panelSwitches();
    if (const int map = gameOptions().mapMode) drawRoadMap(s, map - 1);
    if (panels.help) drawHelpPanel(s);
    if (panels.score) drawScorePanel(s);
    if (panels.state) drawStatePanel(s);
    const HudPanelHooks& hooks = hudPanelHooks();
    // The info panel (a loading point's orders) gives way to a panel the
    // player opened: drawn after it, it would hide half of it.
    const bool panelOpen = gameOptions().mapMode || panels.help || panels.score || panels.state;
    if (hooks.drawInfoPanel && !panelOpen) hooks.drawInfoPanel(s);
    if (hooks.drawRearMirror) hooks.drawRearMirror(s);
}

void drawOverlays() {
    const GameAppFace* game = gameApp();
    qvSysAppl* app = game ? application() : nullptr;
    if (!app || !app->baseView || !app->baseView->surface()) return;
    ViewSurface& screen = *app->baseView->surface();
    GameWorld* world = game->world();
    if (world && app->activeView == world) drawHudPanels(screen);
    const bool overlays = world && (world->gameFlags & kWorldOverlays);
    const bool restartPending = world && world->restartRequest != 0;
    if (Pager* pager = currentPager(); pager && overlays && !truckLostPending() && !restartPending)
        pager->draw(screen, screen.width());
    if (MessageBanner* banner = currentBanner(); banner && overlays) banner->draw(screen);
    if (world) writeRecordingPreview(world->tasks().frameCounter());
    drawMouseToolTip(screen);
}

void startHud(TaskManager& tasks, int pixelFormat) {
    endHud();
    initHudColours(pixelFormat);
    auto* pager = new Pager();
    pager->loadResources();
    pager->start(tasks);
    if (std::string& line = session().startLine; !line.empty()) {
        pager->print(line.c_str());
        line.clear();
    }
    auto* banner = new MessageBanner();
    banner->loadResources();
    banner->start(tasks);
    buildRoadMap();
}

void endHud() {
    // Each leaves its manager as it goes (a room's manager that went first
    // has deleted them already, which cleared the current pointers).
    delete currentPager();
    delete currentBanner();
    roadMap() = RoadMap{};
}

void installHud() {
    installHudLink(&gameHudLink());
    gameHooks().drawOverlays = drawOverlays;
    // The help, score and state pages open on the viewer's actions (the
    // action monitor's F1 to F3): the page itself takes no key.
    gameHooks().informationPageKey = [](int) { return false; };
    gameHooks().pagerResetBoard = pagerResetBoard;
    gameHooks().createCabView = createCabView;
}
