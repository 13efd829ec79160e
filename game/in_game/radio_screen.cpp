// The radio screen.
#include "game/in_game/radio_screen.h"

#include <string>

#include "ai/rules/player_accessors.h"
#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "engine/button.h"
#include "engine/control_container.h"
#include "engine/view_surface.h"
#include "engine/warning_log.h"
#include "game/app/still_picture.h"
#include "game/front_end/game_screens.h"
#include "game/front_end/screen_factories.h"
#include "game/hud/pager.h"
#include "game/in_game/over_game_screen.h"
#include "game/in_game/talk_kinds.h"
#include "game/in_game/talk_screen.h"
#include "render/font.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_game_link.h"

namespace {

constexpr uint32_t kFlagCompeting = 0x80;
constexpr uint32_t kFlagForSale = 0x40;
// Indexed by the slot that radioSlotOf returns. Slots 3 and 4 share a talk kind, so they differ in
// the message shown but not in the talk opened.
constexpr int kTalkKindOfSlot[kRadioSlots] = {kTalkPolice, kTalkMafia, kTalkOpponent, kTalkNeighbour,
                                              kTalkNeighbour};
constexpr int kSearchX = 30, kSearchY = 135;
constexpr int kTalkX = 137, kTalkY = 146;

RadioLink defaultLink;
RadioLink* installedLink = nullptr;

bool validSlot(int slot) {
    return slot >= 0 && slot < kRadioSlots;
}

_Vehicle* ownVehicle() {
    return vehicleGameLink().followedVehicle();
}

std::string radioPicture(const char* name) {
    return std::string(pictureFolder()) + "\\" + name;
}

}  // namespace

// The kind is tested before the flags, so a police player who also competes stays in slot 0. With
// both flags set (0xC0) the competing test comes first and gives slot 2.
int radioSlotOf(int kind, uint32_t flags) {
    if (kind == kKindPolice) return 0;
    if (kind == kKindMafia) return 1;
    if (flags & kFlagCompeting) return 2;
    if (flags & kFlagForSale) return 3;
    return 4;
}

int radioTalkKind(int slot) {
    return validSlot(slot) ? kTalkKindOfSlot[slot] : kTalkKindOfSlot[kRadioSlots - 1];
}

// ---- the scan

void RadioScan::clear() {
    // Each distance starts at the range limit, so the first candidate in range passes the same
    // comparison in offer as later ones.
    partner.fill(noPlayer());
    distance.fill(kRadioRange);
    mask = 0;
    count = 0;
    selected = 0;
}

// Keeps the nearest player of each slot. For one slot, offers in range at 80, 50 and 60 leave the
// one at 50; an equal distance replaces the earlier player.
void RadioScan::offer(PlayerId player, int kind, uint32_t flags, double d) {
    // NaN compares false both ways: such a place is never in range.
    if (!(d <= kRadioRange)) return;
    const int slot = radioSlotOf(kind, flags);
    const size_t i = static_cast<size_t>(slot);
    if (d > distance[i]) return;
    partner[i] = player;
    distance[i] = d;
    mask |= 1u << slot;
    // The selection follows the last accepted offer, which need not be the nearest over all slots.
    // The count includes replacements: the 80, 50, 60 case adds 2 for one filled slot.
    selected = slot;
    ++count;
}

// Searches upwards from the slot after the selected one and wraps round. With slots 1 and 3 filled
// and 3 selected it tries 4, 0, then 1. The last step comes back to the selected slot, so a lone
// candidate stays chosen.
int RadioScan::nextFilledSlot() const {
    for (int step = 1; step <= kRadioSlots; ++step) {
        const int slot = (selected + step) % kRadioSlots;
        if (mask & (1u << slot)) return slot;
    }
    return selected;
}

int RadioScan::message() const {
    return hasCandidate() ? kRadioFirstSlotMessage + selected : kRadioNobodyMessage;
}

// ---- the default link

bool RadioLink::ownPosition(qvVector& out) {
    _Vehicle* own = ownVehicle();
    if (!own) return false;
    out = own->getM().row[3];
    return true;
}

// Appends without emptying the list, so the caller passes a fresh one. Vehicles without a player
// and the player's own are left out.
void RadioLink::contacts(std::vector<RadioContact>& out) {
    const _Vehicle* own = ownVehicle();
    for (_Vehicle* v = firstVehicle(); v; v = nextVehicle(v)) {
        if (v == own || v->player == noPlayer()) continue;
        out.push_back({v->player, v->getM().row[3]});
    }
}

int RadioLink::playerKind(PlayerId player) {
    const AI_Player* record = findPlayerRecord(player);
    return record ? record->kind : kKindNone;
}

uint32_t RadioLink::playerFlags(PlayerId player) {
    return checkPlayerId(player);
}

void RadioLink::openTalk(int kind, PlayerId partner) {
    openTalkScreen(kind, partner);
}

void installRadioLink(RadioLink* link) {
    installedLink = link;
}

RadioLink& radioLink() {
    return installedLink ? *installedLink : defaultLink;
}

void scanRadio(RadioLink& link, RadioScan& scan) {
    // Cleared before the position is asked for, so a missing own vehicle leaves an empty scan
    // instead of the previous opening's contacts.
    scan.clear();
    qvVector own;
    if (!link.ownPosition(own)) return;
    std::vector<RadioContact> heard;
    link.contacts(heard);
    for (const RadioContact& c : heard) {
        const double d = length(c.position - own);
        // Only the candidates in range are asked about: the simulation's
        // answers cost more than the distance.
        if (!(d <= kRadioRange)) continue;
        // A player the simulation no longer knows is nobody to talk to.
        const int kind = link.playerKind(c.player);
        if (kind == kKindNone) continue;
        scan.offer(c.player, kind, link.playerFlags(c.player), d);
    }
}

// ---- the screen

RadioScreen::RadioScreen(qvView* parent, const SurfaceRect& rect)
    : GameScreen(parent, rect, kPanelNoPicture, menuFonts().menu.get()) {
    setCursor(newMenuCursor());
    auto group = makeGroup(kPanelMask, radioPicture("BackF5cbradio.msk").c_str());
    group->addChild(makeMaskButton(radioPicture("F5search").c_str(), kRadioSearch, kSearchX, kSearchY));
    group->addChild(makeMaskButton(radioPicture("F5talk").c_str(), kRadioTalk, kTalkX, kTalkY));
    // The group is sized only after both buttons are in it, because the centring below reads its
    // edges.
    group->fitToContent();
    // Centred on the display by the picture's size.
    const int w = group->right - group->left, h = group->bottom - group->top;
    placeControl(*group, (width() - w) / 2, (height() - h) / 2);
    // The move empties the local pointer, so the group is kept through the pointer addChild
    // returns; drawText places its text by it.
    group_ = panel.addChild(std::move(group));
}

void RadioScreen::activate() {
    // This calls GameScreen::activate by its qualified name, so it does not come back into this
    // override. The scan runs once per opening, and the search button steps through that result
    // without measuring again.
    openOverGame(*this);
    scanRadio(radioLink(), scan_);
}

void RadioScreen::execute() {
    drawStillPicture();
    GameScreen::execute();
    // Drawn last, so the message lies over both the still picture and the panel.
    if (ViewSurface* s = surface()) drawText(*s);
}

void RadioScreen::drawText(ViewSurface& s) {
    const Font* font = pagerFont();
    const char* text = messageText(scan_.message());
    if (!font || !text || !group_) return;
    s.drawTextClipped(*font, group_->left + kRadioTextX, group_->top + kRadioTextY, width(), kRadioTextColour,
                      text);
}

int RadioScreen::filterEvent(const InputEvent& event) {
    if (talkLeavesOn(event) && isOpen()) leaveScreenToWorld(*this);
    // The event goes on to the base class even when it has just closed the radio.
    return GameScreen::filterEvent(event);
}

void RadioScreen::onScreenCommand(int id) {
    // With nobody in range both buttons do nothing, so talk is never opened with an empty partner.
    if (!scan_.hasCandidate()) return;
    if (id == kRadioSearch) {
        scan_.selected = scan_.nextFilledSlot();
    } else if (id == kRadioTalk) {
        const int slot = scan_.selected;
        // The talk screen takes the held picture over; the radio only closes.
        close();
        radioLink().openTalk(radioTalkKind(slot), scan_.partner[static_cast<size_t>(slot)]);
    }
}

GameScreen* makeRadioScreen(qvView* parent, const SurfaceRect& rect, int kind) {
    (void)kind;
    return new RadioScreen(parent, rect);
}

void registerRadioScreen() {
    registerInGameScreen(kScreenRadio, makeRadioScreen);
}

void openRadioScreen() {
    // Goes through the virtual activate, so every opening by this way scans anew.
    if (GameScreen* radio = inGameScreen(kScreenRadio)) radio->activate();
}
