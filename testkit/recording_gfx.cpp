// The recording 3-D device.
#include "testkit/recording_gfx.h"

#include <cstdio>

#include "platform/result_codes.h"

namespace testkit {

using platform::GfxRenderState;
using platform::GfxStageState;

namespace {

// Writes with %g, so at most six significant digits survive: 60 gives "60" and 0.5 gives "0.5",
// but 1234567 gives "1.23457e+06". Expected lines in tests must be spelled the same way.
std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Upper-case digits without zero padding: 255 reads "0xFF" and 0 reads "0x0".
std::string hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", v);
    return text;
}

// Four numbers joined by commas with no spaces, so a colour stays one word of a space-separated
// line.
std::string colour(const platform::GfxColour& c) {
    return number(c.r) + "," + number(c.g) + "," + number(c.b) + "," + number(c.a);
}

const char* primitiveName(platform::GfxPrimitive p) {
    switch (p) {
        case platform::GfxPrimitive::PointList:
            return "PointList";
        case platform::GfxPrimitive::LineList:
            return "LineList";
        case platform::GfxPrimitive::LineStrip:
            return "LineStrip";
        case platform::GfxPrimitive::TriangleList:
            return "TriangleList";
        case platform::GfxPrimitive::TriangleStrip:
            return "TriangleStrip";
        case platform::GfxPrimitive::TriangleFan:
            return "TriangleFan";
    }
    // Reached only by a value outside the enumeration, since each named case returns.
    return "?";
}

// The low four bits pick the source and the modifier flags are appended after it, Complement
// before AlphaReplicate when both are set. A source of 5 or more has no name here and is written
// as its number, so 7 reads "7".
std::string argName(uint32_t a) {
    static const char* const names[] = {"Diffuse", "Current", "Texture", "Factor", "Specular"};
    std::string s = (a & 0xF) < 5 ? names[a & 0xF] : number(a & 0xF);
    if (a & platform::kGfxArgComplement) s += "|Complement";
    if (a & platform::kGfxArgAlphaReplicate) s += "|AlphaReplicate";
    return s;
}

// How a render state's value reads.
std::string renderValue(GfxRenderState s, uint32_t v) {
    switch (s) {
        case GfxRenderState::FogStart:
        case GfxRenderState::FogEnd:
        case GfxRenderState::FogDensity:
            // These states carry a float in the bits of the integer. Printed as an integer, 1.0f
            // would read 1.06535e+09 instead of 1.
            return number(platform::gfxBitsFloat(v));
        case GfxRenderState::FogColour:
        case GfxRenderState::TextureFactor:
        case GfxRenderState::Ambient:
            return hex(v);
        default:
            return number(v);
    }
}

// Chooses the notation by state: operations and arguments by name, bump matrix elements as floats,
// and the rest, such as addressing and filters, as plain numbers.
std::string stageValue(GfxStageState s, uint32_t v) {
    switch (s) {
        case GfxStageState::ColourOp:
        case GfxStageState::AlphaOp:
            return stageOpName(v);
        case GfxStageState::ColourArg1:
        case GfxStageState::ColourArg2:
        case GfxStageState::AlphaArg1:
        case GfxStageState::AlphaArg2:
            return argName(v);
        case GfxStageState::BumpEnvMat00:
        case GfxStageState::BumpEnvMat01:
        case GfxStageState::BumpEnvMat10:
        case GfxStageState::BumpEnvMat11:
            return number(platform::gfxBitsFloat(v));
        default:
            return number(v);
    }
}

// Shared by the four draw commands. A negative index count means the draw has no indices and
// leaves the last word out; a count of 0 is still written, so an empty indexed draw can be told
// from a plain one.
std::string drawLine(const char* command, platform::GfxPrimitive p, uint32_t format, int vertices,
                     int indices) {
    std::string line =
        std::string(command) + " " + primitiveName(p) + " " + hex(format) + " " + number(vertices);
    if (indices >= 0) {
        line += ' ';
        line += number(indices);
    }
    return line;
}

}  // namespace

// The table is indexed by the enumerator's value, so its order must follow GfxRenderState exactly.
const char* renderStateName(GfxRenderState s) {
    static const char* const names[] = {"ZEnable",
                                        "FillMode",
                                        "ShadeMode",
                                        "ZWriteEnable",
                                        "AlphaTestEnable",
                                        "SrcBlend",
                                        "DestBlend",
                                        "CullMode",
                                        "ZFunc",
                                        "AlphaRef",
                                        "AlphaFunc",
                                        "DitherEnable",
                                        "AlphaBlendEnable",
                                        "FogEnable",
                                        "SpecularEnable",
                                        "FogColour",
                                        "FogTableMode",
                                        "FogStart",
                                        "FogEnd",
                                        "FogDensity",
                                        "ColourKeyEnable",
                                        "TextureFactor",
                                        "TexturePerspective",
                                        "Clipping",
                                        "Lighting",
                                        "Ambient",
                                        "FogVertexMode",
                                        "ColourVertex",
                                        "LocalViewer",
                                        "NormalizeNormals",
                                        "DiffuseMaterialSource",
                                        "SpecularMaterialSource",
                                        "AmbientMaterialSource",
                                        "EmissiveMaterialSource",
                                        "RangeFogEnable"};
    // Catches a state added or removed without its name, but not two names in the wrong order.
    static_assert(sizeof names / sizeof names[0] == static_cast<size_t>(GfxRenderState::Count));
    const auto i = static_cast<size_t>(s);
    // The cast to size_t turns a negative value into a huge one, so this single comparison covers
    // both ends of the range.
    return i < sizeof names / sizeof names[0] ? names[i] : "?";
}

// Same scheme as renderStateName: the names must stand in GfxStageState's order, and the assertion
// checks only how many there are.
const char* stageStateName(GfxStageState s) {
    static const char* const names[] = {"ColourOp",     "ColourArg1",   "ColourArg2",    "AlphaOp",
                                        "AlphaArg1",    "AlphaArg2",    "BumpEnvMat00",  "BumpEnvMat01",
                                        "BumpEnvMat10", "BumpEnvMat11", "TexCoordIndex", "AddressU",
                                        "AddressV",     "MagFilter",    "MinFilter",     "MipFilter"};
    static_assert(sizeof names / sizeof names[0] == static_cast<size_t>(GfxStageState::Count));
    const auto i = static_cast<size_t>(s);
    return i < sizeof names / sizeof names[0] ? names[i] : "?";
}

// Operation numbers index the table directly, with "?" holding place 0: 4 gives "Modulate" and 13
// gives "BlendTextureAlpha". The two bump operations are matched by their constants after the
// table, and an unknown number gives "?".
const char* stageOpName(uint32_t op) {
    static const char* const names[] = {"?",
                                        "Disable",
                                        "SelectArg1",
                                        "SelectArg2",
                                        "Modulate",
                                        "Modulate2x",
                                        "Modulate4x",
                                        "Add",
                                        "AddSigned",
                                        "AddSigned2x",
                                        "Subtract",
                                        "AddSmooth",
                                        "BlendDiffuseAlpha",
                                        "BlendTextureAlpha",
                                        "BlendFactorAlpha",
                                        "BlendTextureAlphaPm",
                                        "BlendCurrentAlpha"};
    if (op < sizeof names / sizeof names[0]) return names[op];
    if (op == platform::kGfxOpBumpEnvMap) return "BumpEnvMap";
    if (op == platform::kGfxOpBumpEnvMapLuminance) return "BumpEnvMapLuminance";
    return "?";
}

// Every command ends here, and what this returns is the command's result. The callers store their
// state first, so a command scripted to fail still changes what the state getters report.
uint32_t RecordingGfx::record(std::string line) {
    uint32_t result = platform::kResultOk;
    for (auto& f : failures_) {
        // Bound by reference so that the countdown below changes the stored entry. A used-up entry
        // stays in the list with 0 times left and is passed over.
        auto& [code, times] = f.second;
        // A plain text prefix, not a command name: "setTexture" also matches
        // "setTextureStageState", and "setTexture 1" matches stage 10. A trailing space narrows
        // it.
        if (times > 0 && line.compare(0, f.first.size(), f.first) == 0) {
            --times;
            result = code;
            // One command uses up one failure of one entry. With two entries for the same prefix,
            // the one scripted first runs out before the second begins.
            break;
        }
    }
    // Comes after the search, which still reads the line; the move leaves it unspecified.
    lines_.push_back(std::move(line));
    return result;
}

// Entries add up rather than replace each other, and clearLines does not remove them, so an unused
// failure stays armed for later commands.
void RecordingGfx::failNext(const std::string& prefix, uint32_t result, int times) {
    failures_.push_back({prefix, {result, times}});
}

// Counts since the last clearLines, failed commands included. The prefix matches as in record, so
// "drawPrimitive" counts the "drawPrimitiveStrided" lines too.
int RecordingGfx::count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& l : lines_) n += l.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    return n;
}

std::string RecordingGfx::text() const {
    std::string s;
    for (const std::string& l : lines_) s += l + "\n";
    return s;
}

uint32_t RecordingGfx::setTransform(platform::GfxTransform which, const platform::GfxMatrix& matrix) {
    static const char* const names[] = {"World", "View", "Projection"};
    // Indexes both the names and the three stored matrices without a range check, so the
    // enumeration must run World, View, Projection from 0.
    const auto i = static_cast<int>(which);
    transforms_[i] = matrix;
    return record(std::string("setTransform ") + names[i]);
}

// The line shows position and size; the whole structure is kept for viewport().
uint32_t RecordingGfx::setViewport(const platform::GfxViewport& v) {
    viewport_ = v;
    return record("setViewport " + number(v.x) + " " + number(v.y) + " " + number(v.width) + " " +
                  number(v.height));
}

// Only the index and kind of light reach the line, e.g. "setLight 0 Directional"; the other values
// are read back through light(). A type outside 1 to 3 is written as "?".
uint32_t RecordingGfx::setLight(int index, const platform::GfxLight& light) {
    static const char* const types[] = {"?", "Point", "Spot", "Directional"};
    lights_[index] = light;
    const auto type = static_cast<int>(light.type);
    return record("setLight " + number(index) + " " + (type >= 1 && type <= 3 ? types[type] : "?"));
}

// Kept apart from the light's description: a light can be on without ever having been set, and
// then lightOn() is true while light() throws from at().
uint32_t RecordingGfx::lightEnable(int index, bool on) {
    lightOn_[index] = on;
    return record("lightEnable " + number(index) + " " + (on ? "1" : "0"));
}

uint32_t RecordingGfx::setMaterial(const platform::GfxMaterial& m) {
    material_ = m;
    return record("setMaterial diffuse " + colour(m.diffuse) + " ambient " + colour(m.ambient) +
                  " specular " + colour(m.specular) + " emissive " + colour(m.emissive) + " power " +
                  number(m.power));
}

uint32_t RecordingGfx::setRenderState(GfxRenderState state, uint32_t value) {
    // Stores the raw 32 bits, not the text form, so a float state such as FogStart must be
    // converted back by whoever reads it through renderState().
    renderStates_[static_cast<int>(state)] = value;
    return record(std::string("setRenderState ") + renderStateName(state) + " " + renderValue(state, value));
}

uint32_t RecordingGfx::setTexture(int stage, uintptr_t texture) {
    textures_[stage] = texture;
    // The handle passes through number(), so one above six digits is rounded in the line.
    // texture() returns it exactly.
    return record("setTexture " + number(stage) + " " + number(static_cast<double>(texture)));
}

uint32_t RecordingGfx::setTextureStageState(int stage, GfxStageState state, uint32_t value) {
    // Keyed by stage and state together, so the same state on two stages is held separately.
    stageStates_[{stage, static_cast<int>(state)}] = value;
    return record("setTextureStageState " + number(stage) + " " + stageStateName(state) + " " +
                  stageValue(state, value));
}

// Reports one pass on success and none when a failure was scripted, so the result has to be known
// before the count is written. A null pointer is accepted.
uint32_t RecordingGfx::validateDevice(uint32_t* passes) {
    const uint32_t result = record("validateDevice");
    if (passes) *passes = platform::failed(result) ? 0 : 1;
    return result;
}

uint32_t RecordingGfx::setClipStatus(const platform::GfxClipStatus& status) {
    clipStatus_ = status;
    return record("setClipStatus " + hex(status.clipUnion));
}

// Copies the bytes at once, because the caller may reuse its buffer after the draw. Three vertices
// of 32 bytes keep 96 bytes.
void RecordingGfx::keep(uint32_t format, const void* vertices, int vertexCount) {
    if (!keepVertices_) return;
    const auto* bytes = static_cast<const uint8_t*>(vertices);
    // A null pointer or a count of 0 or less gives size 0, and an empty entry is still added, so
    // entries stay in step with the plain draws made while keeping is on.
    const size_t size = bytes && vertexCount > 0 ? static_cast<size_t>(platform::gfxVertexSize(format)) *
                                                       static_cast<size_t>(vertexCount)
                                                 : 0;
    keptVertices_.emplace_back(bytes, bytes + size);
}

uint32_t RecordingGfx::drawPrimitive(platform::GfxPrimitive p, uint32_t format, const void* vertices,
                                     int vertexCount) {
    // Vertices are copied before onDraw runs, so the copy holds what the caller passed even if the
    // callback changes the buffer.
    keep(format, vertices, vertexCount);
    // An empty std::function throws when called, hence the test. Commands issued inside the
    // callback are written ahead of this draw's own line.
    if (onDraw) onDraw();
    return record(drawLine("drawPrimitive", p, format, vertexCount, -1));
}

// The index values are ignored; only their count is written.
uint32_t RecordingGfx::drawIndexedPrimitive(platform::GfxPrimitive p, uint32_t format, const void* vertices,
                                            int vertexCount, const uint16_t*, int indexCount) {
    keep(format, vertices, vertexCount);
    if (onDraw) onDraw();
    return record(drawLine("drawIndexedPrimitive", p, format, vertexCount, indexCount));
}

uint32_t RecordingGfx::drawPrimitiveStrided(platform::GfxPrimitive p, uint32_t format,
                                            const platform::GfxStridedData& data, int vertexCount) {
    // Strided draws go to their own list, whether or not vertices are being kept. clearLines does
    // not empty it, so after a clear its positions no longer match the remaining lines.
    stridedDraws_.push_back(data);
    if (onDraw) onDraw();
    return record(drawLine("drawPrimitiveStrided", p, format, vertexCount, -1));
}

uint32_t RecordingGfx::drawIndexedPrimitiveStrided(platform::GfxPrimitive p, uint32_t format,
                                                   const platform::GfxStridedData& data, int vertexCount,
                                                   const uint16_t*, int indexCount) {
    stridedDraws_.push_back(data);
    if (onDraw) onDraw();
    return record(drawLine("drawIndexedPrimitiveStrided", p, format, vertexCount, indexCount));
}

// Tells a state never set from one set to 0, which a plain value could not. clearLines leaves the
// state alone, so the answer covers the device's whole life.
std::optional<uint32_t> RecordingGfx::renderState(GfxRenderState state) const {
    auto it = renderStates_.find(static_cast<int>(state));
    if (it == renderStates_.end()) return std::nullopt;
    return it->second;
}

std::optional<uint32_t> RecordingGfx::stageState(int stage, GfxStageState state) const {
    auto it = stageStates_.find({stage, static_cast<int>(state)});
    if (it == stageStates_.end()) return std::nullopt;
    return it->second;
}

// Returns 0 both for a stage never set and for one set to 0; the setTexture lines tell them apart.
uintptr_t RecordingGfx::texture(int stage) const {
    auto it = textures_.find(stage);
    return it == textures_.end() ? 0 : it->second;
}

bool RecordingGfx::lightOn(int index) const {
    auto it = lightOn_.find(index);
    return it != lightOn_.end() && it->second;
}

// Returns a reference to the stored matrix, so a later setTransform of the same kind changes what
// the caller sees; copy it to compare before and after.
const platform::GfxMatrix& RecordingGfx::transform(platform::GfxTransform which) const {
    return transforms_[static_cast<int>(which)];
}

}  // namespace testkit
