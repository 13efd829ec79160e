// The front glass of the glass tests: the drop material with its 4-4-4-4
// texture, the two drop masks and the glass's nodes, in the name table.
#pragma once

#include <memory>
#include <vector>

#include "effects/glass_drops.h"
#include "render/mask.h"
#include "render/material.h"
#include "render/texture.h"
#include "weather_fixture.h"

namespace weather_test {

// A one-pixel mask whose pixel is opaque with the alpha nibble 15.
inline void onePixelMask(Mask& mask) {
    static const uint8_t kRuns[] = {0x01, 0xf0};
    mask.setHeader(kMaskKind8, 1, 1);
    mask.setData(kRuns, sizeof kRuns, true);
}

// The masks and the material go into the name table because make() passes the glass no masks and
// just the name of its material.
struct Glass {
    explicit Glass(int size = 64) : dropTexture(size, size, 2) {
        onePixelMask(fixedMask);
        onePixelMask(runningMask);
        NameTable::define("txr\\glass_1.msk", &fixedMask);
        NameTable::define("txr\\glass_2.msk", &runningMask);
        std::snprintf(material.name, kMaterialNameLength, "glass");
        material.texture = &dropTexture;
        material.textureIndex = 0;
        NameTable::define("glass", &material);
        rainNode = scene.group("rain_node");
        glassKey = scene.twoWaySwitch("GlassKey");
        // Wiper i and space i belong together: make() passes them in pairs by index, so both lists
        // must keep the same order.
        for (const char* name : {"Wiper", "Wiper1", "Wiper2"}) wipers.push_back(scene.group(name));
        for (const char* name : {"WiperSpace", "Wiper1Space", "Wiper2Space"})
            spaces.push_back(scene.space(name));
        world = std::make_unique<NetSystemBase>();
        world->frameStep = 1.0 / 60;
    }
    // The world goes first, while the view, nodes and textures that make() handed out still exist.
    ~Glass() { world.reset(); }

    GlassDrops* make() {
        auto* g = new GlassDrops(world.get(), &view, rainNode, glassKey, "glass", wipers[0], spaces[0],
                                 wipers[1], spaces[1], wipers[2], spaces[2]);
        g->activateDirect(1);
        return g;
    }
    // A task's first run comes a frame after its start, so frames(5) straight after make() gives
    // the glass four runs.
    void frames(int n) {
        for (int i = 0; i < n; ++i) world->runFrame(world->frameStep);
    }
    // Reads a two-byte texel without a range check, so x and y must lie inside; at 64 wide, (3, 4)
    // is entry 4 * 64 + 3 = 259. The texture must still have pixels, which it loses when the glass
    // is deleted.
    uint16_t texel(int x, int y) const {
        return reinterpret_cast<const uint16_t*>(dropTexture.pixels())[y * dropTexture.width() + x];
    }
    int countDrops(const GlassDrops& g) const {
        int n = 0;
        for (ListItem* i = g.runningDrops; i; i = i->next) ++n;
        return n;
    }

    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    SkyScene scene;
    RecordingView view;
    Texture dropTexture;
    Mask fixedMask, runningMask;
    MaterialRecord material;
    qvNode* rainNode;
    qvCaseNode* glassKey;
    std::vector<qvNode*> wipers;
    std::vector<qvSpace*> spaces;
    std::unique_ptr<NetSystemBase> world;
};

}  // namespace weather_test
