// What a talk screen reaches outside itself: the simulation's deals (bribe
// prices and payments, vehicle offers and orders), the tow service, the
// players' voices and pictures, the sounds and the game clock. The defaults
// answer from the running game; tests derive fakes.
#pragma once

#include <cstdint>
#include <string>

#include "ai/world/ai_ids.h"

class SoundSource;
class Texture;

// An offer of a vehicle as the picker shows it.
struct TalkOffer {
    std::string name;
    double secondValue = 0;
    double massCapacity = 0;
    double price = 0;
    std::string place;
};

class TalkLink {
public:
    virtual ~TalkLink() = default;
    virtual PlayerId currentPlayer();
    // Whether the simulation still knows the player.
    virtual bool present(PlayerId player);
    // The player of the vehicle the player drives (the current player when
    // there is none).
    virtual PlayerId vehicleOwner();
    // The voice field of a player's record: 1 male, else female.
    virtual int32_t voiceOf(PlayerId player);
    // The player's picture index, -1 without one.
    virtual int32_t imageOf(PlayerId player);
    virtual int queryBribeSum(PlayerId giver, PlayerId taker, uint32_t flags, double& sum);
    virtual void offerBribe(PlayerId giver, PlayerId taker, uint32_t flags);
    // 0 and the offer filled, 1 the model refused, 3 no sale now or ever
    // (a null model asks only that).
    virtual int prepareVehicleDelivery(PlayerId buyer, PlayerId seller, const char* model, TalkOffer& offer);
    virtual void orderVehicle(PlayerId buyer, PlayerId seller, const char* model);
    // The tow service's price from a base and the tow with a bill message.
    virtual double towCost(double base);
    virtual void towVehicle(double price, int message);
    // Milliseconds of the game clock.
    virtual double now();
    // Sounds found by name (null when missing), played once at full
    // volume, and whether one still plays.
    virtual SoundSource* findSound(const std::string& name);
    virtual void play(SoundSource& sound);
    virtual bool playing(const SoundSource& sound);
    // The sound layer's end-of-frame sweep of looped voices.
    virtual void stopStaleSounds();
    // The portraits (by default from the in-game picture set): the
    // partner's by the talk's kind (a policeman's and a racketeer's from
    // their photo sets by image index, anyone else's the partner-photo slot
    // filled at the opening) and the player's driver photo; null when there
    // is none.
    virtual Texture* partnerPhoto(int kind, int32_t imageIndex);
    virtual Texture* playerPhoto(int32_t imageIndex);
    // The partner's driver photo copied mirrored into the partner-photo
    // slot; false when there was none to copy (the slot then holds nobody's).
    virtual bool fillPartnerPhoto(int32_t imageIndex);
};
// Null restores the default link.
void installTalkLink(TalkLink* link);
TalkLink& talkLink();
