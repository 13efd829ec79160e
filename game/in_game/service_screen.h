// The service screen: a column of 16 check boxes over the running game at a
// service place, with which the player fits or removes the truck's
// equipment. Each box stands for one entry of the player's truck record
// (entry 9 for two boxes, one per variant); it shows whether the entry is
// fitted and is enabled only when the service place within reach sells it.
// A click pays through the simulation (a refund when equipment comes off),
// applies the stored record to the truck and refreshes every box.
#pragma once

#include <array>
#include <optional>

#include "ai/rules/roadside_info.h"
#include "ai/world/player_values.h"
#include "engine/vector.h"
#include "game/front_end/game_screen.h"

class CheckBox;

constexpr int kServiceButtons = 16;
// Box k sends 217 + 2k when checked and 218 + 2k when unchecked.
constexpr int kServiceFirstCommand = 217;
constexpr int kServiceLastCommand = kServiceFirstCommand + 2 * kServiceButtons - 1;
// A service place sells only to a truck nearer than this.
constexpr float kServiceReach = 30.0f;
// The two boxes of entry 9's variants.
constexpr int kServiceVariantTwoButton = 5;
constexpr int kServiceVariantOneButton = 6;

// The truck-record entry of box k (0 to 15).
int serviceEntryOfButton(int k);
// Whether box k shows as fitted for the record.
bool serviceButtonFitted(const Equipment& record, int k);
// Whether the offer sells box k's equipment (entry 9: bit 1 of the offer's
// level for variant 2, bit 0 for variant 1).
bool serviceButtonOnSale(const std::array<ServiceSlot, kResourceSlots>& offer, int k);
// The record a command asks for: box k's entry fitted (level 1, entry 9 the
// box's variant) or removed (level 0). Commands outside 217 to 248 change
// nothing.
Equipment recordAfterServiceCommand(const Equipment& record, int command);

// What the screen reaches in the simulation and the game; the defaults
// answer from the simulation's tables and the session's world. Tests
// derive fakes.
class ServiceLink {
public:
    virtual ~ServiceLink() = default;
    virtual int servicePlaceCount();
    virtual bool servicePlace(int index, ServiceInfo& out);
    // The player's vehicle's place (false without one).
    virtual bool playerVehiclePosition(qvVector& out);
    virtual PlayerId currentPlayer();
    // False when the player has no truck (the record stays empty).
    virtual bool copyTruckRecord(PlayerId player, Equipment& out);
    // The simulation's payment: 0 when it stored the record.
    virtual int pay(PlayerId player, const Equipment& record);
    // The stored record onto the player's vehicle.
    virtual void applyToPlayerVehicle();
    // The world room's input filter: non-zero when it took the event.
    virtual int worldFilterEvent(const InputEvent& event);
    virtual void closeStatusScreen();
    virtual void saveCursorPosition();
};
// Null restores the default link.
void installServiceLink(ServiceLink* link);
ServiceLink& serviceLink();

// The offer of the first service place (in table order) nearer than 30
// units to the point; none when no place is that near.
std::optional<ServiceInfo> serviceOfferAt(ServiceLink& link, const qvVector& point);

class ServiceScreen : public GameScreen {
public:
    ServiceScreen(qvView* parent, const SurfaceRect& rect);

    // Opening (and refreshing): remembers the cursor, finds the offer in
    // reach, copies the player's record and sets every box from them.
    void activate() override;
    int filterEvent(const InputEvent& event) override;
    void onScreenCommand(int id) override;

    CheckBox* button(int k) const { return buttons_[static_cast<size_t>(k)]; }
    const Equipment& record() const { return record_; }

private:
    std::array<CheckBox*, kServiceButtons> buttons_{};
    Equipment record_{};
};

GameScreen* makeServiceScreen(qvView* parent, const SurfaceRect& rect, int kind);
// The service screen joins the in-game screens.
void registerServiceScreen();
