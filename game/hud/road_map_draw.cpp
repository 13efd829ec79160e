// Drawing the road map and gathering its markers from the world.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ai/rules/order_info.h"
#include "ai/rules/present_data.h"
#include "ai/rules/roadside_info.h"
#include "ai/rules/town_info.h"
#include "ai/world/ai_player.h"
#include "ai/world/game_link.h"
#include "ai/world/player_company.h"
#include "ai/world/player_list.h"
#include "ai/world/position_search.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_network.h"
#include "ai/world/town_records.h"
#include "ai/world/world_registries.h"
#include "ai/world/world_walkers.h"
#include "engine/view_surface.h"
#include "engine/warning_log.h"
#include "game/app/cheat_codes.h"
#include "game/app/game_state.h"
#include "game/front_end/game_screen.h"
#include "game/front_end/game_screens.h"
#include "game/hud/hud_colours.h"
#include "game/hud/hud_link.h"
#include "game/hud/map_line.h"
#include "game/hud/pager.h"
#include "game/hud/road_map.h"
#include "render/font.h"
#include "render/mask.h"
#include "render/pixel_colour.h"

namespace {

// 24 heading sectors per turn.
constexpr double kSectorsPerRadian = 3.8197186993628645;
constexpr int kSectors = 24;
constexpr int kPhases = 6;
constexpr double kPhaseSeconds = 0.125;
// Margins of the whole map.
constexpr int kMapMargin = 40;
constexpr int kMapWidthMargin = 80;
constexpr int kMapHeightMargin = 130;
// Metres of world across the screen's width on the zoomed map at most.
constexpr double kZoomedWidestView = 2400.0;
constexpr int kLabelColour = 5;
constexpr int kMapNoClip = 4096;
constexpr double kRaceStartX = -3000.0;
constexpr double kRaceStartY = -2750.0;
constexpr int kRaceStartMessage = 88;
constexpr int kNodeOnMap = 0x8;
constexpr int kTownPetrol = 0x1;
constexpr int kTownFuel = 0x2;
constexpr uint32_t kPresentTrailer = 0x40 | 0x20;
constexpr uint32_t kPresentBox = 0x40;
constexpr uint32_t kPresentTank = 0x10;
constexpr uint32_t kPlayerOnMap = 0x80;
constexpr uint32_t kLiveOnMap = 0x100;

struct Placement {
    double scale = 1, ox = 0, oy = 0;
    bool framed = false;
    int left = 0, top = 0, right = 0, bottom = 0;
    int x(double worldX) const { return static_cast<int>(ox + scale * worldX); }
    int y(double worldY) const { return static_cast<int>(oy - scale * worldY); }
    bool inside(int px, int py) const {
        return !framed || (px >= left && px <= right && py >= top && py <= bottom);
    }
};

Placement place(const RoadMap& m, int mode, const qvMatrix& truck, int w, int h) {
    Placement p;
    const double dx = m.maxX - m.minX, dy = m.maxY - m.minY;
    double s = 0;
    if (dx > 0) s = (w - kMapWidthMargin) / dx;
    if (dy > 0) s = s > 0 ? std::min(s, (h - kMapHeightMargin) / dy) : (h - kMapHeightMargin) / dy;
    if (!(s > 0)) s = 1;
    if (mode == 1) {
        // Twice the whole map's scale, but never coarser than a screen's
        // width to kZoomedWidestView metres: a world whose far corners lie
        // kilometres apart would otherwise draw its zoomed map at several
        // metres a pixel, where a truck at 40 km/h moves the roads under
        // its arrow by one pixel a second or less and the arrow seems to
        // stand still.
        s = std::max(2 * s, w / kZoomedWidestView);
        p.ox = w / 6 - s * truck.row[3].x;
        p.oy = h / 2 - s * -truck.row[3].y;
        p.framed = true;
        p.left = w / 20;
        p.right = w / 3 - w / 20;
        p.top = h / 4;
        p.bottom = h - h / 4;
    } else {
        p.ox = kMapMargin - s * m.minX;
        p.oy = kMapMargin - s * m.minY;
    }
    p.scale = s;
    return p;
}

const Font* labelFont() {
    if (const Font* f = pagerFont()) return f;
    return menuFonts().menu.get();
}

// A label on a black tag of its own size (the world colour tables keep
// entry 223 black): the map's grey labels lie over the world's picture and
// the key's coloured rows, light and dark alike.
constexpr int kLabelTagColour = 223;

void drawLabel(ViewSurface& s, const Font& font, int x, int y, const char* text) {
    const int width = font.textWidth(text);
    s.fillRectOpaque({x - 1, y - font.glyphHeight(), x + width, y + 1}, kLabelTagColour);
    s.drawTextClipped(font, x, y, kMapNoClip, kLabelColour, text);
}

void drawMarker(ViewSurface& s, const Placement& at, const MapMarker& marker) {
    const int x = at.x(marker.x), y = at.y(marker.y);
    if (!at.inside(x, y)) return;
    Mask* icon = marker.icon.empty()
                     ? nullptr
                     : findMask((std::string(pictureFolder()) + "\\" + marker.icon + ".msk").c_str());
    if (icon) {
        // Centred on the point whatever the picture's size: the truck's
        // arrow turns about the truck's own place.
        s.drawMaskAt(x - icon->width() / 2, y - icon->height() / 2, *icon);
    } else if (marker.boxWhenMissing) {
        s.fillRectOpaque({x - 1, y - 1, x + 1, y + 1}, hudColour(4));
    }
    if (!marker.label.empty())
        if (const Font* font = labelFont())
            drawLabel(s, *font, x + marker.labelDx, y + marker.labelDy, marker.label.c_str());
}

// The key to the whole map's marks, in a column at the screen's right
// edge: the map's pictures are small letters and arrows that a person
// cannot tell apart without it. The column starts below the read-out board
// and ends above the message panel at the foot, which the map leaves free
// on that side (the whole map is fitted to the height of most worlds). The
// repair garages, marked on the zoomed map alone, are named with the map
// that shows them.
struct LegendEntry {
    const char* icon;
    const char* label;
};
constexpr LegendEntry kLegend[] = {
    {"I_tr_my00_0", "YOUR TRUCK"},
    {"I_city0", "TOWN"},
    {"I_city1", "DESTINATION"},
    {"I_gazhold", "PETROL STATION"},
    {"I_repair", "REPAIR (ZOOMED)"},
    {"I_trailer", "TRAILER"},
    {"I_debris", "ROAD BLOCKED"},
    {"I_park", "PARKING"},
    {"I_race", "RACE"},
    {"I_tr_opp", "OTHER DRIVER"},
    {"I_tr_myc", "YOUR DRIVER"},
};
// The board's share of the screen's height above the key.
constexpr int kLegendTopDivisor = 7;
// The key's column of marks is as wide as its widest picture, each row as
// high as its picture (the truck's arrow is the largest) or its label.
constexpr int kLegendRowGap = 3;
constexpr int kLegendTextGap = 4;

Mask* legendIcon(const LegendEntry& e) {
    return findMask((std::string(pictureFolder()) + "\\" + e.icon + ".msk").c_str());
}

void drawLegend(ViewSurface& s) {
    const Font* font = labelFont();
    if (!font) return;
    int iconWidth = 0, widest = 0;
    for (const LegendEntry& e : kLegend) {
        if (Mask* icon = legendIcon(e)) iconWidth = std::max(iconWidth, icon->width());
        widest = std::max(widest, font->textWidth(e.label));
    }
    const int textLeft = iconWidth + kLegendTextGap;
    const int x = s.width() - kMapMargin / 2 - textLeft - widest;
    int y = s.height() / kLegendTopDivisor;
    for (const LegendEntry& e : kLegend) {
        Mask* icon = legendIcon(e);
        const int rowHeight = std::max(font->glyphHeight(), icon ? icon->height() : 0) + kLegendRowGap;
        if (icon)
            s.drawMaskAt(x + (iconWidth - icon->width()) / 2, y + (rowHeight - icon->height()) / 2, *icon);
        // Text is placed by its bottom line.
        drawLabel(s, *font, x + textLeft, y + (rowHeight + font->glyphHeight()) / 2 - 1, e.label);
        y += rowHeight;
    }
}

}  // namespace

int truckHeadingSector(const qvMatrix& truck) {
    // The game's forward is the model's Y axis.
    const qvVector f = rotate(qvVector{0, 1, 0}, truck);
    const double c = std::clamp(static_cast<double>(f.y), -1.0, 1.0);
    int sector = static_cast<int>(std::acos(c) * kSectorsPerRadian);
    if (f.x < 0) sector = kSectors - sector;
    return ((sector % kSectors) + kSectors) % kSectors;
}

int mapAnimationPhase(double frameTime, int frameCount) {
    int f = 1;
    if (frameTime > 0) f = std::max(1, static_cast<int>(std::min(kPhaseSeconds / frameTime + 0.5, 1e6)));
    return (std::max(frameCount, 0) / f) % kPhases;
}

int foldedPhase(int phase) {
    return phase > 3 ? kPhases - phase : phase;
}

void drawRoadMap(ViewSurface& surface, int mode) {
    if (roadMap().pieces.empty()) return;
    drawRoadMap(surface, mode, collectRoadMapScene(mode));
}

void drawRoadMap(ViewSurface& s, int mode, const RoadMapScene& scene) {
    const RoadMap& m = roadMap();
    if (m.pieces.empty()) return;
    const int w = s.width(), h = s.height();
    const Placement at = place(m, mode, scene.truck, w, h);
    const int format = displayChoice().pixelFormat;
    if (at.framed) {
        const int frame = packRgb(format, 0, 120, 255);
        drawPixelLine(s, at.left, at.top, at.right, at.top, frame);
        drawPixelLine(s, at.right, at.top, at.right, at.bottom, frame);
        drawPixelLine(s, at.right, at.bottom, at.left, at.bottom, frame);
        drawPixelLine(s, at.left, at.bottom, at.left, at.top, frame);
    }
    const bool cheat = cheatSwitches().mapCheat != 0;
    const float scale = static_cast<float>(at.scale);
    const float ox = static_cast<float>(at.ox), oy = static_cast<float>(at.oy);
    // Pieces keep north-up map y, so their y offset is the placement's.
    for (const MapPiece& piece : m.pieces) {
        if (!piece.shown && !cheat) continue;
        const MapSegment segment{static_cast<float>(piece.x1), static_cast<float>(piece.y1),
                                 static_cast<float>(piece.x2), static_cast<float>(piece.y2)};
        drawMapLine(s, segment, scale, scale, ox, oy, at.framed, format);
    }
    for (const MapMarker& marker : scene.markers) drawMarker(s, at, marker);
    if (scene.truckShown) {
        char icon[32];
        std::snprintf(icon, sizeof icon, "I_tr_my%02d_%d", truckHeadingSector(scene.truck),
                      mapAnimationPhase(scene.frameTime, scene.frameCount));
        drawMarker(s, at, {scene.truck.row[3].x, scene.truck.row[3].y, icon, scene.truckLabel, 15, 0, false});
    }
    if (mode == 0) drawLegend(s);
}

RoadMapScene collectRoadMapScene(int mode) {
    RoadMapScene scene;
    HudLink& link = hudLink();
    const HudTruck truck = link.truck();
    scene.truck = truck.matrix;
    scene.truckShown = truck.present;
    scene.frameCount = link.worldFrameCount();
    scene.frameTime = link.worldTime() / (scene.frameCount + 1.0);
    const int phase = foldedPhase(mapAnimationPhase(scene.frameTime, scene.frameCount));
    const bool network = link.networkWorldKind() >= 0;
    const bool cheat = cheatSwitches().mapCheat != 0;
    const PlayerId current = gameLink() ? gameLink()->currentPlayerId() : noPlayer();
    const bool hasCurrent = findPlayerRecord(current) != nullptr;
    auto add = [&](qvVector v, const char* icon, std::string label = {}, int dx = 0, int dy = 0) {
        scene.markers.push_back({v.x, v.y, icon, std::move(label), dx, dy, false});
    };

    for (PresentId p = firstPresent(); !(p == noPresent()); p = nextPresent(p)) {
        GetPresentData d;
        getPresentData(noPlayer(), p, d);
        const uint32_t f = static_cast<uint32_t>(d.flags);
        if ((f & kPresentTrailer) == kPresentTrailer)
            add(d.position, "I_trailer");
        else if (cheat && (f & kPresentTrailer) == kPresentBox)
            add(d.position, "I_box");
        else if (cheat && (f & kPresentTank))
            add(d.position, "I_tank");
    }
    int destinations[2] = {-1, -1};
    if (hasCurrent)
        for (int i = 0; i < 2; ++i) {
            OrderInfo order;
            if (getOrderInfo(current, i, order) == 0 && order.valid) destinations[i] = order.destinationTown;
        }
    auto isDestination = [&](int town) {
        return town >= 0 && (town == destinations[0] || town == destinations[1]);
    };
    for (TownId t = firstTownId(); !t.isNone(); t = nextTownId(t)) {
        if (isDestination(t.value)) continue;
        const int flags = getTownFlags(t);
        if (flags & kTownPetrol)
            add(getTownCoordinates(t), "I_gazhold");
        else if (flags & kTownFuel) {
            if (mode == 1) add(getTownCoordinates(t), "I_fuel0");
        } else
            add(getTownCoordinates(t), "I_city0");
    }
    // The towns' own petrol stations (their fuel nodes), which the key names
    // beside the petrol towns: a driver low on fuel finds them on the map.
    for (const auto& town : worldTables().towns)
        for (const TownNode& n : town->nodes)
            if ((n.flags & kTownNodeFuel) && !n.node.isNone()) add(getNodeCoordinates(n.node), "I_gazhold");
    for (ObstacleId o = firstObstacleId(); !o.isNone(); o = nextObstacleId(o)) {
        ObstacleInfo info;
        getObstacleInfo(o, info);
        if (info.blocked) add({info.position[0], info.position[1], info.position[2]}, "I_debris");
    }
    const char* race = messageText(kRaceStartMessage);
    add({static_cast<float>(kRaceStartX), static_cast<float>(kRaceStartY), 0}, "I_race", race ? race : "",
        -20, -5);
    for (NodeId n = firstNodeId(); !n.isNone(); n = nextNodeId(n)) {
        if (!(nodeAt(n).flags & kNodeOnMap)) continue;
        const char* name = getNodeName(n);
        if (!name) continue;
        if (mode == 1 && std::strncmp(name, "mapSto", 6) == 0)
            add(getNodeCoordinates(n), "I_repair");
        else if (std::strncmp(name, "mapPark", 7) == 0)
            add(getNodeCoordinates(n), "I_park");
    }
    for (TownId t = firstTownId(); !t.isNone(); t = nextTownId(t)) {
        const int flags = getTownFlags(t);
        if ((flags & kTownPetrol) || ((flags & kTownFuel) && mode != 1)) continue;
        const char* name = getTownName(t);
        // The zoomed map takes the label places for the largest screens.
        if (name) add(getNameCoordinates(t, mode, 3), "", name, -20, -5);
    }
    for (PlayerId p = firstPlayer(); !(p == noPlayer()); p = nextPlayer(p)) {
        if (p == current) continue;
        const AI_Player* r = findPlayerRecord(p);
        if (!r || (!network && !(r->flags & kPlayerOnMap))) continue;
        const bool live = r->kind == kKindLive;
        if (live && !(r->flags & kLiveOnMap)) continue;
        const dvector3 v = positionCoordinates(getPositionId(p));
        scene.markers.push_back(
            {v.x, v.y, live ? "I_tr_myc" : "I_tr_opp", live ? r->driverName : "", 15, 0, true});
    }
    // The driver selected on the status screen blinks: hidden every other
    // half second.
    const auto* status = dynamic_cast<const MapDriverSelection*>(inGameScreen(kScreenStatus));
    const std::string selected = status ? status->selectedName() : std::string();
    const bool blinkHides = (static_cast<long long>(link.gameTimeMs() / 500.0) & 1) != 0;
    if (hasCurrent)
        for (PlayerId e = firstEmployee(current); !(e == noPlayer()); e = nextEmployee(current)) {
            const AI_Player* r = findPlayerRecord(e);
            if (blinkHides && !selected.empty() && r && selected == r->driverName) continue;
            const dvector3 v = positionCoordinates(getPositionId(e));
            scene.markers.push_back({v.x, v.y, "I_tr_myc", "", 0, 0, false});
        }
    for (int town : destinations) {
        if (town < 0) continue;
        const TownId t(town);
        const int flags = getTownFlags(t);
        char icon[16];
        std::snprintf(icon, sizeof icon, "%s%d", (flags & kTownFuel) ? "I_fuel" : "I_city", phase);
        add(getTownCoordinates(t), (flags & kTownPetrol) ? "I_gazhold" : icon);
    }
    if (network && hasCurrent)
        if (const AI_Player* r = findPlayerRecord(current)) scene.truckLabel = r->driverName;
    return scene;
}
