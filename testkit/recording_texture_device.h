// RecordingTextureDevice: the texture device a test installs in place of the
// display's: it keeps every surface made, load, release and colour key asked
// for, and answers with the results the test sets. Tests derive from it or
// set its fields.
//
// Header only: tests that use it link the render library.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "render/texture.h"

namespace testkit {

class RecordingTextureDevice : public TextureDevice {
public:
    bool createSurface(Texture& texture, int mode) override {
        made.emplace_back(&texture, mode);
        return surfacesMade;
    }
    void load(Texture& texture, float phase) override { loads.emplace_back(&texture, phase); }
    void release(Texture& texture) override { released.push_back(&texture); }
    uint32_t setColourKey(Texture& texture, uint32_t key) override {
        keys.emplace_back(texture.name(), key);
        return keyResult;
    }
    bool bumpMapping() const override { return drawsBumpMaps; }

    // Each surface asked for with its mode.
    std::vector<std::pair<Texture*, int>> made;
    std::vector<std::pair<Texture*, float>> loads;
    std::vector<Texture*> released;
    // Each colour key asked for, by texture name.
    std::vector<std::pair<std::string, uint32_t>> keys;

    bool surfacesMade = true;
    uint32_t keyResult = 0;
    bool drawsBumpMaps = false;
};

}  // namespace testkit
