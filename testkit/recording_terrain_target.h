// RecordingTerrainTarget: the drawing target a test gives the terrain and
// its vegetation: every call is kept as a line of text ("clipping on",
// "material <name>", "draw <vertices> <indices>", "vegetation material
// <name>", "vegetation <vertices>") and the vegetation's materials as they
// came. Its draws fail with a device error when the test asks so.
//
// Header only: tests that use it link the terrain library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/material.h"
#include "terrain/terrain_host.h"

namespace testkit {

class RecordingTerrainTarget : public TerrainDrawTarget {
public:
    // The device error a failing draw answers.
    static constexpr uint32_t kDrawFailure = 0x887602D0u;

    void setClipping(bool on) override { calls.push_back(on ? "clipping on" : "clipping off"); }
    void setMaterial(const MaterialRecord* material) override {
        calls.push_back(std::string("material ") + (material ? material->name : "null"));
    }
    uint32_t drawIndexedTriangles(const TerrainMeshVertex*, int vertexCount, const uint16_t*,
                                  int indexCount) override {
        calls.push_back("draw " + std::to_string(vertexCount) + " " + std::to_string(indexCount));
        return failDraws ? kDrawFailure : 0;
    }
    void setVegetationMaterial(const MaterialRecord* material) override {
        vegetationMaterials.push_back(material);
        calls.push_back(std::string("vegetation material ") + (material ? material->name : "null"));
    }
    uint32_t drawVegetation(const VegetationVertex*, int vertexCount) override {
        calls.push_back("vegetation " + std::to_string(vertexCount));
        return 0;
    }

    std::vector<std::string> calls;
    std::vector<const MaterialRecord*> vegetationMaterials;
    bool failDraws = false;
};

}  // namespace testkit
