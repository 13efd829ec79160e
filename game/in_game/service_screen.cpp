// The service screen.
#include "game/in_game/service_screen.h"

#include "ai/world/ai_player.h"
#include "ai/world/game_link.h"
#include "ai/world/player_list.h"
#include "ai/world/vehicle_records.h"
#include "ai/world/world_registries.h"
#include "engine/button.h"
#include "game/app/still_picture.h"
#include "game/front_end/game_screens.h"
#include "game/front_end/screen_factories.h"
#include "game/session/game_session.h"
#include "game/session/player_vehicle_state.h"
#include "game/world/game_world.h"
#include "platform/window_messages.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_game_link.h"

namespace {

// Shows a column of check boxes for the truck's equipment and fits or removes one item per
// command. activate finds the offer at the player's position, copies the truck's record and sets
// the boxes from the two. A box's command is decoded into a changed record, which is paid for and
// applied to the vehicle, and activate then runs again to show what was really stored. The game is
// reached through a replaceable link whose default acts on the running world, and that world sees
// most input before the boxes do.
constexpr int kColumnX = 186, kColumnY = 449, kRowPitch = 22;
// Indexed by box, giving the entry in the equipment record and in the offer. Entry 9 stands twice,
// so boxes 5 and 6 share one entry and are told apart by its level; entry 14 has no box.
constexpr int kEntryOfButton[kServiceButtons] = {15, 12, 10, 11, 13, 9, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};

ServiceLink defaultServiceLink;
ServiceLink* installedServiceLink = nullptr;

bool validButton(int k) {
    return k >= 0 && k < kServiceButtons;
}

// The level box k's entry holds when the box is checked.
int fittedLevel(int k) {
    if (k == kServiceVariantTwoButton) return kEquipmentVariantTwo;
    if (k == kServiceVariantOneButton) return kEquipmentVariantOne;
    return 1;
}

// May be null; callers have to test it.
_Vehicle* playerVehicle() {
    return vehicleGameLink().followedVehicle();
}

}  // namespace

// Gives -1 for a bad box. The callers cast the result to an unsigned index, so they must check the
// box or command range first.
int serviceEntryOfButton(int k) {
    return validButton(k) ? kEntryOfButton[k] : -1;
}

bool serviceButtonFitted(const Equipment& record, int k) {
    if (!validButton(k)) return false;
    const int32_t level = record[static_cast<size_t>(serviceEntryOfButton(k))].level;
    // The two variant boxes share an entry, so each needs its exact level; a plain nonzero test
    // would check both at once.
    if (k == kServiceVariantTwoButton || k == kServiceVariantOneButton) return level == fittedLevel(k);
    return level != 0;
}

bool serviceButtonOnSale(const std::array<ServiceSlot, kResourceSlots>& offer, int k) {
    if (!validButton(k)) return false;
    const int32_t level = offer[static_cast<size_t>(serviceEntryOfButton(k))].offer;
    // For the variants the offer is a set of bits: 1 sells variant one, 2 sells variant two and 3
    // sells both. Other entries are on sale at any nonzero value.
    if (k == kServiceVariantTwoButton) return (level & 0x2) != 0;
    if (k == kServiceVariantOneButton) return (level & 0x1) != 0;
    return level != 0;
}

Equipment recordAfterServiceCommand(const Equipment& record, int command) {
    Equipment changed = record;
    if (command < kServiceFirstCommand || command > kServiceLastCommand) return changed;
    // Each box owns two commands, the even offset to fit and the odd one to remove. Offset 10
    // gives box 5 and fits it; offset 11 gives box 5 again and sets its level to 0. Fitting one
    // variant overwrites the other, as they share the entry.
    const int offset = command - kServiceFirstCommand;
    const int k = offset / 2;
    const bool fit = offset % 2 == 0;
    changed[static_cast<size_t>(serviceEntryOfButton(k))].level = fit ? fittedLevel(k) : 0;
    return changed;
}

// ---- the default link

int ServiceLink::servicePlaceCount() {
    return static_cast<int>(worldTables().services.size());
}

bool ServiceLink::servicePlace(int index, ServiceInfo& out) {
    const ServiceId id(index);
    if (!id.isValid()) return false;
    getServiceInfo(id, out);
    return true;
}

bool ServiceLink::playerVehiclePosition(qvVector& out) {
    _Vehicle* vehicle = playerVehicle();
    if (!vehicle) return false;
    // Row 3 of the vehicle's matrix holds its position.
    out = vehicle->getM().row[3];
    return true;
}

PlayerId ServiceLink::currentPlayer() {
    GameLink* link = gameLink();
    return link ? link->currentPlayerId() : noPlayer();
}

bool ServiceLink::copyTruckRecord(PlayerId player, Equipment& out) {
    // On failure the output is left untouched, so callers pass in an empty record and a missing
    // truck reads as nothing fitted.
    const AI_Player* record = findPlayerRecord(player);
    if (!record || !record->truck) return false;
    out = record->truck->equipment;
    return true;
}

int ServiceLink::pay(PlayerId player, const Equipment& record) {
    // A player the simulation no longer knows buys nothing.
    if (!findPlayerRecord(player)) return -1;
    return playerPay(player, record);
}

void ServiceLink::applyToPlayerVehicle() {
    if (_Vehicle* vehicle = playerVehicle()) applyPlayerVehicleState(*vehicle);
}

int ServiceLink::worldFilterEvent(const InputEvent& event) {
    GameWorld* world = gameWorld();
    return world ? world->filterEvent(event) : 0;
}

void ServiceLink::closeStatusScreen() {
    if (GameScreen* status = inGameScreen(kScreenStatus); status && status->isOpen()) status->close();
}

void ServiceLink::saveCursorPosition() {
    saveCursorPos();
}

void installServiceLink(ServiceLink* link) {
    // Keeps only the pointer, so the link must outlive its use; null brings back the default.
    installedServiceLink = link;
}

ServiceLink& serviceLink() {
    return installedServiceLink ? *installedServiceLink : defaultServiceLink;
}

// Returns the first place within reach in index order, not the nearest. A distance of exactly
// kServiceReach is already too far, and indexes without a valid place are skipped.
std::optional<ServiceInfo> serviceOfferAt(ServiceLink& link, const qvVector& point) {
    const int count = link.servicePlaceCount();
    for (int i = 0; i < count; ++i) {
        ServiceInfo info;
        if (!link.servicePlace(i, info)) continue;
        const qvVector place(info.position[0], info.position[1], info.position[2]);
        if (length(place - point) < kServiceReach) return info;
    }
    return std::nullopt;
}

// ---- the screen

ServiceScreen::ServiceScreen(qvView* parent, const SurfaceRect& rect)
    : GameScreen(parent, rect, kPanelNoPicture, menuFonts().menu.get()) {
    setCursor(newMenuCursor());
    const std::string background = std::string(pictureFolder()) + "\\BackService.txr";
    auto group = makeGroup(kControlTexture, background.c_str());
    const PanelPlacements& origin = session().panels;
    for (int k = 0; k < kServiceButtons; ++k) {
        // The ids go up in steps of two to leave room for each box's remove command, matching the
        // decoding in recordAfterServiceCommand. Rows are 22 apart, so box 15 sits 330 below box
        // 0.
        auto box = makeToggleButton("check", kServiceFirstCommand + 2 * k, false);
        placeControl(*box, origin.a + kColumnX, origin.shared + kColumnY + kRowPitch * k);
        buttons_[static_cast<size_t>(k)] = group->addChild(std::move(box));
    }
    group->fitToContent();
    panel.addChild(std::move(group));
}

void ServiceScreen::activate() {
    ServiceLink& link = serviceLink();
    link.saveCursorPosition();
    GameScreen::activate();
    std::array<ServiceSlot, kResourceSlots> offer{};
    // With no vehicle or no service place in reach the offer stays at zero, which disables every
    // box.
    for (ServiceSlot& slot : offer) slot.offer = 0;
    qvVector position;
    if (link.playerVehiclePosition(position))
        if (auto found = serviceOfferAt(link, position)) offer = found->resources;
    // Cleared first, because a failed copy would otherwise leave the previous record showing.
    record_ = Equipment{};
    link.copyTruckRecord(link.currentPlayer(), record_);
    for (int k = 0; k < kServiceButtons; ++k) {
        CheckBox* box = button(k);
        if (serviceButtonFitted(record_, k))
            box->stateFlags |= kControlPressed;
        else
            box->stateFlags &= ~kControlPressed;
        // Checked and disabled are independent: an item that is fitted but not sold here stays
        // checked and cannot be changed.
        box->disabled = serviceButtonOnSale(offer, k) ? 0 : 1;
    }
}

// Any key press except Escape closes the status screen. The world is then offered everything but
// mouse moves and left button presses, and whatever it takes ends here.
int ServiceScreen::filterEvent(const InputEvent& event) {
    ServiceLink& link = serviceLink();
    const bool keyPress = event.message == platform::kWmKeyDown;
    if (keyPress && event.key != platform::kVkEscape) link.closeStatusScreen();
    if (event.message != platform::kWmMouseMove && event.message != platform::kWmLButtonDown)
        if (link.worldFilterEvent(event)) return 1;
    // Keys the world leaves stop here; the pointer goes to the boxes.
    if (keyPress || event.message == platform::kWmKeyUp) return 1;
    return GameScreen::filterEvent(event);
}

void ServiceScreen::onScreenCommand(int id) {
    if (id < kServiceFirstCommand || id > kServiceLastCommand) return;
    ServiceLink& link = serviceLink();
    const PlayerId player = link.currentPlayer();
    // The record is read afresh instead of using record_, so the change is built on what the truck
    // holds now.
    Equipment current{};
    link.copyTruckRecord(player, current);
    // A refused payment keeps the stored record; the refresh shows it.
    link.pay(player, recordAfterServiceCommand(current, id));
    // Payment has to come first: the vehicle is updated from the stored state, and the boxes are
    // then read back from it.
    link.applyToPlayerVehicle();
    activate();
}

GameScreen* makeServiceScreen(qvView* parent, const SurfaceRect& rect, int kind) {
    (void)kind;
    return new ServiceScreen(parent, rect);
}

void registerServiceScreen() {
    registerInGameScreen(kScreenService, makeServiceScreen);
}
