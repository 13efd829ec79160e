// RecordingGfx: a 3-D device that draws nothing and writes one text line per
// command, e.g. "setRenderState AlphaBlendEnable 1" or
// "setTextureStageState 1 ColourOp BlendTextureAlpha", keeps the state the
// commands set for inspection, and fails the commands a test scripts to fail.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx_commands.h"

namespace testkit {

class RecordingGfx final : public platform::GfxCommands {
public:
    uint32_t setTransform(platform::GfxTransform which, const platform::GfxMatrix& matrix) override;
    uint32_t setViewport(const platform::GfxViewport& viewport) override;
    uint32_t setLight(int index, const platform::GfxLight& light) override;
    uint32_t lightEnable(int index, bool on) override;
    uint32_t setMaterial(const platform::GfxMaterial& material) override;
    uint32_t setRenderState(platform::GfxRenderState state, uint32_t value) override;
    uint32_t setTexture(int stage, uintptr_t texture) override;
    uint32_t setTextureStageState(int stage, platform::GfxStageState state, uint32_t value) override;
    uint32_t validateDevice(uint32_t* passes) override;
    uint32_t setClipStatus(const platform::GfxClipStatus& status) override;
    uint32_t drawPrimitive(platform::GfxPrimitive primitive, uint32_t format, const void* vertices,
                           int vertexCount) override;
    uint32_t drawIndexedPrimitive(platform::GfxPrimitive primitive, uint32_t format, const void* vertices,
                                  int vertexCount, const uint16_t* indices, int indexCount) override;
    uint32_t drawPrimitiveStrided(platform::GfxPrimitive primitive, uint32_t format,
                                  const platform::GfxStridedData& data, int vertexCount) override;
    uint32_t drawIndexedPrimitiveStrided(platform::GfxPrimitive primitive, uint32_t format,
                                         const platform::GfxStridedData& data, int vertexCount,
                                         const uint16_t* indices, int indexCount) override;

    // The lines written so far, and how many begin with `prefix`.
    const std::vector<std::string>& lines() const { return lines_; }
    int count(const std::string& prefix) const;
    // The lines joined, one per row (for failure messages).
    std::string text() const;
    void clearLines() {
        lines_.clear();
        keptVertices_.clear();
    }

    // The next `times` commands whose line begins with `prefix` answer
    // `result` (the line is still written).
    void failNext(const std::string& prefix, uint32_t result, int times = 1);

    // State as the commands left it (nullopt: never set).
    std::optional<uint32_t> renderState(platform::GfxRenderState state) const;
    std::optional<uint32_t> stageState(int stage, platform::GfxStageState state) const;
    uintptr_t texture(int stage) const;
    const platform::GfxMaterial& material() const { return material_; }
    const platform::GfxLight& light(int index) const { return lights_.at(index); }
    bool lightOn(int index) const;
    const platform::GfxMatrix& transform(platform::GfxTransform which) const;
    const platform::GfxViewport& viewport() const { return viewport_; }
    const platform::GfxClipStatus& clipStatus() const { return clipStatus_; }
    // The element arrays of every strided draw, in order.
    const std::vector<platform::GfxStridedData>& stridedDraws() const { return stridedDraws_; }
    // While on, a copy of the vertices of every plain draw (as the device
    // got them, gfxVertexSize bytes each), in order; clearLines empties it.
    void keepVertices(bool on) { keepVertices_ = on; }
    const std::vector<std::vector<uint8_t>>& keptVertices() const { return keptVertices_; }
    // Called at every draw command, before it is recorded (a test lets
    // time pass in it, as a device takes time to draw).
    std::function<void()> onDraw;

private:
    uint32_t record(std::string line);
    void keep(uint32_t format, const void* vertices, int vertexCount);

    std::vector<std::string> lines_;
    std::vector<std::pair<std::string, std::pair<uint32_t, int>>> failures_;
    std::map<int, uint32_t> renderStates_;
    std::map<std::pair<int, int>, uint32_t> stageStates_;
    std::map<int, uintptr_t> textures_;
    std::map<int, platform::GfxLight> lights_;
    std::map<int, bool> lightOn_;
    platform::GfxMaterial material_;
    platform::GfxMatrix transforms_[3];
    platform::GfxViewport viewport_;
    platform::GfxClipStatus clipStatus_;
    std::vector<platform::GfxStridedData> stridedDraws_;
    bool keepVertices_ = false;
    std::vector<std::vector<uint8_t>> keptVertices_;
};

// Names as the lines write them.
const char* renderStateName(platform::GfxRenderState state);
const char* stageStateName(platform::GfxStageState state);
const char* stageOpName(uint32_t op);

}  // namespace testkit
