// The talk screens' default link: the running game.
#include "game/in_game/talk_link.h"

#include "ai/rules/bribes.h"
#include "ai/rules/player_accessors.h"
#include "ai/rules/vehicle_orders.h"
#include "ai/world/ai_player.h"
#include "ai/world/identity_record.h"
#include "ai/world/player_list.h"
#include "ai/world/vehicle_records.h"
#include "ai/world/world_registries.h"
#include "engine/game_clock.h"
#include "game/app/screen_utilities.h"
#include "game/hud/picture_set.h"
#include "game/in_game/talk_kinds.h"
#include "game/in_game/tow_service.h"
#include "game/session/session_links.h"
#include "render/node.h"
#include "render/texture.h"
#include "scheme/scheme_string.h"
#include "sound/sound_layer.h"
#include "sound/sound_source.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/viewer.h"

namespace {

// Default answers for the talk screens: each method passes its request to the simulation, the
// viewer, the sound layer, the picture set or the tow service. Around those calls it adds the
// checks the screens rely on, such as fallbacks for an unknown player, a model the world does not
// have or an absent tow target. The screens reach it through talkLink(), which prefers an
// installed link over this object.
TalkLink defaultTalkLink;
// Not owned: an installed link must outlive its use here or be replaced first.
TalkLink* installedTalkLink = nullptr;

constexpr float kVoiceVolume = 1.0f;

// Letter case is ignored and empty table entries are skipped.
bool worldKnowsModel(const char* name) {
    for (const auto& model : worldTables().vehicleModels)
        if (model && compareNamesNoCase(model->id, name)) return true;
    return false;
}

}  // namespace

PlayerId TalkLink::currentPlayer() {
    return currentPlayerId();
}

bool TalkLink::present(PlayerId player) {
    // Not the flag word: a live player's may be 0.
    return findPlayerRecord(player) != nullptr;
}

// Falls back to the current player in three cases: no viewer, no live vehicle, or a vehicle that
// has no player.
PlayerId TalkLink::vehicleOwner() {
    _Vehicle* vehicle = theViewer ? theViewer->liveVehicle() : nullptr;
    return vehicle && vehicle->player != noPlayer() ? vehicle->player : currentPlayer();
}

// An unknown player or a missing identity gives 0, which talkVoiceLetter turns into 'f'.
int32_t TalkLink::voiceOf(PlayerId player) {
    const AI_Player* record = findPlayerRecord(player);
    const IdentityRecord* identity = record ? record->getImage() : nullptr;
    return identity ? identity->sex : 0;
}

int32_t TalkLink::imageOf(PlayerId player) {
    return findPlayerRecord(player) ? getPlayerImage(player) : -1;
}

// The leading :: picks the free function; without it the method would call itself without end.
int TalkLink::queryBribeSum(PlayerId giver, PlayerId taker, uint32_t flags, double& sum) {
    return ::queryBribeSum(giver, taker, flags, sum);
}

void TalkLink::offerBribe(PlayerId giver, PlayerId taker, uint32_t flags) {
    ::offerBribe(giver, taker, flags);
}

int TalkLink::prepareVehicleDelivery(PlayerId buyer, PlayerId seller, const char* model, TalkOffer& offer) {
    VehicleDelivery d;
    // The picker's models are the full game's; the simulation ends the
    // program on a name its world does not know, so such a model is only
    // refused (by a seller who deals with the buyer at all).
    if (model && !worldKnowsModel(model)) {
        // The null model asks only whether the seller deals with this buyer. A yes becomes a
        // refusal of this one model, so the picker moves on to the next; any other result is
        // passed through. The offer stays untouched on this path.
        const int deals = ::prepareVehicleDelivery(buyer, seller, nullptr, d);
        return deals == kOrderDelivered ? kOrderRefused : deals;
    }
    const int result = ::prepareVehicleDelivery(buyer, seller, model, d);
    // The record's texts may be null, and a std::string must not be built from a null pointer.
    offer.name = d.modelText ? d.modelText : "";
    offer.secondValue = d.secondValue;
    offer.massCapacity = d.massCapacity;
    offer.price = d.price;
    offer.place = d.locationName ? d.locationName : "";
    return result;
}

// A null or unknown model is dropped silently, so no order reaches the simulation.
void TalkLink::orderVehicle(PlayerId buyer, PlayerId seller, const char* model) {
    if (model && worldKnowsModel(model)) ::orderVehicle(buyer, seller, model);
}

// Without a tow target the base itself is the price.
double TalkLink::towCost(double base) {
    TowTarget* target = gameTowTarget();
    return target ? ::towCost(*target, base) : base;
}

void TalkLink::towVehicle(double price, int message) {
    if (TowTarget* target = gameTowTarget()) ::towVehicle(*target, price, message);
}

double TalkLink::now() {
    return gameTime();
}

SoundSource* TalkLink::findSound(const std::string& name) {
    return static_cast<SoundSource*>(findObject(name.c_str()));
}

void TalkLink::play(SoundSource& sound) {
    sound.play(kVoiceVolume, kVoiceVolume);
}

bool TalkLink::playing(const SoundSource& sound) {
    return sound.playing != 0;
}

void TalkLink::stopStaleSounds() {
    soundStopStale();
}

// The portraits are the in-game picture set's (picture_set.h).
Texture* TalkLink::partnerPhoto(int kind, int32_t imageIndex) {
    // Only the police and the racketeers use the image index. The other kinds share one slot,
    // which holds whatever fillPartnerPhoto last copied there.
    if (kind == kTalkPolice) return policePhoto(imageIndex);
    if (kind == kTalkMafia) return racketeerPhoto(imageIndex);
    return filledPhotoSlot(kPartnerPhotoSlot);
}

Texture* TalkLink::playerPhoto(int32_t imageIndex) {
    return driverPhoto(imageIndex);
}

bool TalkLink::fillPartnerPhoto(int32_t imageIndex) {
    return copyPhotoToSlot(driverPhoto(imageIndex), kPartnerPhotoSlot, kCopyMirrorHorizontal);
}

void installTalkLink(TalkLink* link) {
    installedTalkLink = link;
}

// Looked up on each call, so a newly installed link takes effect at the next one.
TalkLink& talkLink() {
    return installedTalkLink ? *installedTalkLink : defaultTalkLink;
}
