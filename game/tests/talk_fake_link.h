// A scripted simulation, clock and sound for the talk screens' tests: the
// deals answer from tables, every call is written to a journal, and voices
// play until the test ends them.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/in_game/talk_link.h"
#include "sound/sound_source.h"

namespace talk {

// The ids differ in their first number. The voice, image and presence answers below test only for
// kPartner, so any other id is treated like the player.
constexpr PlayerId kPlayer{1, 1};
constexpr PlayerId kPartner{2, 1};

class FakeTalkLink : public TalkLink {
public:
    struct Deal {
        // These defaults are also the reply for bribe flags that have no entry in `deals`: answer
        // 0 with a sum of 0.
        int answer = 0;
        double sum = 0;
    };
    // By bribe flag.
    std::map<uint32_t, Deal> deals;
    // The seller's answer to "do you sell at all" (0 or 3).
    int sells = 0;
    // Asking for one of these gives answer 1 and leaves the offer unfilled, but still counts in
    // offersAsked.
    std::set<std::string> refusedModels;
    bool partnerPresent = true;
    int32_t partnerVoice = 1, playerVoice = 2;
    int32_t partnerImage = 3, playerImage = 7;
    // Stands still until a test changes it, so timed behaviour needs the test to move it forward.
    double clock = 1000;
    double tow = 7500;
    std::vector<std::string> journal;
    int offersAsked = 0;

    PlayerId currentPlayer() override { return kPlayer; }
    bool present(PlayerId p) override { return p != kPartner || partnerPresent; }
    PlayerId vehicleOwner() override { return kPlayer; }
    int32_t voiceOf(PlayerId p) override { return p == kPartner ? partnerVoice : playerVoice; }
    int32_t imageOf(PlayerId p) override { return p == kPartner ? partnerImage : playerImage; }
    int queryBribeSum(PlayerId, PlayerId, uint32_t flags, double& sum) override {
        // Looks before indexing, because operator[] on a map would insert an entry for unknown
        // flags into the test's table.
        const Deal d = deals.count(flags) ? deals[flags] : Deal{};
        sum = d.sum;
        return d.answer;
    }
    void offerBribe(PlayerId, PlayerId, uint32_t flags) override {
        journal.push_back("bribe " + std::to_string(flags));
    }
    int prepareVehicleDelivery(PlayerId, PlayerId, const char* model, TalkOffer& offer) override {
        // A null model is the general question whether the partner sells at all; it is answered
        // before the counter and leaves the offer untouched.
        if (!model) return sells;
        ++offersAsked;
        if (refusedModels.count(model)) return 1;
        offer.name = std::string("Model ") + model;
        // The fractions in these figures make rounding and truncation give different results:
        // 320.9 becomes 321 or 320.
        offer.secondValue = 320.9;
        offer.massCapacity = 20000.5;
        offer.price = 45000.75;
        offer.place = "Depot";
        return 0;
    }
    void orderVehicle(PlayerId, PlayerId, const char* model) override {
        journal.push_back(std::string("order ") + model);
    }
    double towCost(double base) override { return tow + base; }
    void towVehicle(double price, int message) override {
        // The cast drops the fraction, so a price of 7600.9 is journalled as "tow 7600" followed
        // by the message number.
        journal.push_back("tow " + std::to_string(static_cast<long>(price)) + " " + std::to_string(message));
    }
    double now() override { return clock; }
    SoundSource* findSound(const std::string& name) override {
        // The first request for a name inserts an empty pointer, which is then filled; later
        // requests return the same object. The map owns it, so the pointer stays good as long as
        // the link and its entry exist, and the playing mark is shared by all who ask for that
        // name.
        auto& s = sounds[name];
        if (!s) s = std::make_unique<SoundSource>(name.c_str(), 0, false);
        return s.get();
    }
    void play(SoundSource& sound) override {
        sound.playing = 1;
        journal.push_back("play " + sound.name);
    }
    bool playing(const SoundSource& sound) override { return sound.playing != 0; }
    void stopStaleSounds() override {}
    bool fillPartnerPhoto(int32_t image) override {
        journal.push_back("photo " + std::to_string(image));
        // Only image 3, the default partnerImage, has a photo. Setting another image exercises the
        // refusal, and the request is journalled either way.
        return image == 3;
    }
    // The pictures a test hands out as photos.
    std::map<std::string, Texture*> photos;
    Texture* partnerPhoto(int kind, int32_t image) override {
        return photo("partner " + std::to_string(kind) + " " + std::to_string(image));
    }
    Texture* playerPhoto(int32_t image) override { return photo("player " + std::to_string(image)); }
    std::vector<std::string> photosAsked;
    // Keys read like "partner 2 3" (kind, then image) or "player 7". The key is noted before the
    // lookup, so requests that find no picture and return null are recorded too.
    Texture* photo(const std::string& key) {
        photosAsked.push_back(key);
        auto found = photos.find(key);
        return found == photos.end() ? nullptr : found->second;
    }

    // Every voice ends.
    void endVoices() {
        for (auto& [name, s] : sounds) s->playing = 0;
    }
    // The journal's entries since the last look.
    std::vector<std::string> take() {
        std::vector<std::string> j;
        // Swapping with an empty list hands over the entries and clears the journal in one step,
        // so no entry is returned twice.
        j.swap(journal);
        return j;
    }

    std::map<std::string, std::unique_ptr<SoundSource>> sounds;
};

}  // namespace talk
