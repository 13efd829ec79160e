// A talk link over the running simulation and game: only the clock, the
// player and the voices are the test's (no sound is ever heard, so every
// voice has ended at once).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/in_game/talk_link.h"
#include "sound/sound_source.h"

namespace talk {

class SimulationTalkLink : public TalkLink {
public:
    // The player (none: the game's current player).
    PlayerId player = noPlayer();
    double clock = 0;
    std::vector<std::string> played;

    PlayerId currentPlayer() override { return player == noPlayer() ? TalkLink::currentPlayer() : player; }
    PlayerId vehicleOwner() override { return currentPlayer(); }
    double now() override { return clock; }
    SoundSource* findSound(const std::string& name) override {
        auto& s = sounds[name];
        if (!s) s = std::make_unique<SoundSource>(name.c_str(), 0, false);
        return s.get();
    }
    void play(SoundSource& sound) override { played.push_back(sound.name); }
    bool playing(const SoundSource&) override { return false; }
    void stopStaleSounds() override {}

    std::map<std::string, std::unique_ptr<SoundSource>> sounds;
};

}  // namespace talk
