// The GLSL that reproduces the fixed-function device, written per variant:
// a vertex stage for transformed vertices (transforms, vertex lighting with
// material sources, vertex fog) or for pre-transformed ones, and a fragment
// stage with the variant's number of texture stages, the colour key,
// specular, fog and the alpha test.
//
// Stage operations and arguments are not branched on: each is a set of
// coefficients (encodeArgument, encodeOperation) written into the program as
// constants (FragmentKey), so that the compiler keeps of every stage only the
// terms its operation uses.
#include <cstdio>
#include <string>

#include "platform/gfx_pipeline.h"

namespace platform::gfxgl {

namespace {

// Shared by both vertex mains, and placed after the version line and the defines. The locations
// repeat the kAttrib constants of the header, and the two must change together. Colours go out
// both smooth and flat, and the fragment stage picks one by kFlat. A vertex without a diffuse
// colour counts as opaque white, one without a specular colour as zero.
const char* const kVertexInputs = R"(
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aDiffuse;
layout(location = 3) in vec4 aSpecular;
// Stage n's coordinates: the set the stage reads is bound here.
layout(location = 4) in vec2 aTex0;
layout(location = 5) in vec2 aTex1;
layout(location = 6) in vec2 aTex2;
layout(location = 7) in vec2 aTex3;
layout(location = 8) in vec2 aTex4;
layout(location = 9) in vec2 aTex5;
layout(location = 10) in vec2 aTex6;
layout(location = 11) in vec2 aTex7;

uniform vec2 uHalfPixel;
uniform int uVertexColours;  // bit 0: the vertex has a diffuse colour, bit 1 a specular one

out vec4 vDiffuse;
flat out vec4 vDiffuseFlat;
out vec4 vSpecular;
flat out vec4 vSpecularFlat;
out float vFog;
out vec2 vUv[8];

void passCoordinates() {
    vUv[0] = aTex0;
    vUv[1] = aTex1;
    vUv[2] = aTex2;
    vUv[3] = aTex3;
    vUv[4] = aTex4;
    vUv[5] = aTex5;
    vUv[6] = aTex6;
    vUv[7] = aTex7;
}

void passColours(vec4 diffuse, vec4 specular) {
    vDiffuse = diffuse;
    vDiffuseFlat = diffuse;
    vSpecular = specular;
    vSpecularFlat = specular;
}

vec4 vertexDiffuse() { return (uVertexColours & 1) != 0 ? aDiffuse : vec4(1.0); }
vec4 vertexSpecular() { return (uVertexColours & 2) != 0 ? aSpecular : vec4(0.0); }
)";

// Matrices are uploaded as stored for row vectors, so GLSL's column-major
// reading turns them into their transposes and M * v is the row-vector
// product v·M. Depth leaves the projection in 0..w and is moved to GL's −w..w;
// pixel centres lie on integer screen coordinates, half a pixel from GL's.
// Lights come sorted by kind: directional, then point, then spot.
const char* const kTransformedMain = R"(
uniform mat4 uWorldView;
uniform mat4 uProjection;
uniform int uFogVertex;   // 0 none, 1 exp, 2 exp2, 3 linear; + 4: by distance, not depth
uniform vec3 uFogParams;  // start, end, density

#ifdef LIGHTING
uniform mat3 uNormalMatrix;
uniform bool uColourVertex;
uniform ivec4 uSources;  // diffuse, specular, ambient, emissive: 0 material, 1 colour 1, 2 colour 2
uniform vec4 uMatDiffuse;
uniform vec4 uMatAmbient;
uniform vec4 uMatSpecular;
uniform vec4 uMatEmissive;
uniform float uMatPower;
uniform vec4 uGlobalAmbient;
uniform bool uLocalViewer;
uniform int uDirectionalEnd;
uniform int uPointEnd;
uniform int uLightCount;
uniform vec4 uLightPosition[20];     // eye space; w: range
uniform vec4 uLightDirection[20];    // eye space, unit
uniform vec4 uLightAttenuation[20];  // a0, a1, a2, falloff
uniform vec2 uLightCone[20];         // cos(theta / 2), cos(phi / 2)
uniform vec4 uLightDiffuse[20];
uniform vec4 uLightSpecular[20];
uniform vec4 uLightAmbient[20];

vec3 gNormal;
vec3 gPoint;
vec3 gToEye;
vec3 gDiffuse = vec3(0.0);
vec3 gSpecular = vec3(0.0);
vec3 gAmbient = vec3(0.0);

vec4 source(int which, vec4 material) {
    if (uColourVertex) {
        if (which == 1 && (uVertexColours & 1) != 0) return aDiffuse;
        if (which == 2 && (uVertexColours & 2) != 0) return aSpecular;
    }
    return material;
}

// Light i arriving along l (towards the light) with strength k.
void accumulate(int i, vec3 l, float k) {
    gAmbient += uLightAmbient[i].rgb * k;
    float nl = max(dot(gNormal, l), 0.0);
    gDiffuse += uLightDiffuse[i].rgb * (nl * k);
#ifdef SPECULAR
    float nh = max(dot(gNormal, normalize(l + gToEye)), 0.0);
    if (nl > 0.0 && nh > 0.0) gSpecular += uLightSpecular[i].rgb * (pow(nh, uMatPower) * k);
#endif
}

// The direction to point or spot light i and its strength by distance:
// 1/(a0 + a1·d + a2·d²) within its range, 0 beyond.
float reach(int i, out vec3 l) {
    vec3 toLight = uLightPosition[i].xyz - gPoint;
    float dist = length(toLight);
    l = dist > 0.0 ? toLight / dist : -uLightDirection[i].xyz;
    vec4 at = uLightAttenuation[i];
    float k = 1.0 / max(at.x + at.y * dist + at.z * dist * dist, 1e-6);
    return dist > uLightPosition[i].w ? 0.0 : k;
}
#endif

void main() {
    vec4 eye = uWorldView * vec4(aPosition.xyz, 1.0);
    vec4 clip = uProjection * eye;
    clip.z = 2.0 * clip.z - clip.w;
    clip.xy += uHalfPixel * clip.w;
    gl_Position = clip;
    passCoordinates();

#ifdef LIGHTING
    gNormal = uNormalMatrix * aNormal;
    float len = length(gNormal);
    if (len > 0.0) gNormal /= len;
    gPoint = eye.xyz;
    gToEye = uLocalViewer && length(gPoint) > 0.0 ? -normalize(gPoint) : vec3(0.0, 0.0, -1.0);
#ifdef DIRECTIONAL_LIGHTS
    for (int i = 0; i < uDirectionalEnd; ++i) accumulate(i, -uLightDirection[i].xyz, 1.0);
#endif
#ifdef POINT_LIGHTS
    for (int i = uDirectionalEnd; i < uPointEnd; ++i) {
        vec3 l;
        float k = reach(i, l);
        accumulate(i, l, k);
    }
#endif
#ifdef SPOT_LIGHTS
    for (int i = uPointEnd; i < uLightCount; ++i) {
        vec3 l;
        float k = reach(i, l);
        float rho = dot(-l, uLightDirection[i].xyz);
        vec2 cone = uLightCone[i];
        // Full inside, nothing outside, a ramp between; equal cones give a
        // hard edge.
        float t = rho > cone.x ? 1.0 : (rho <= cone.y ? 0.0 : (rho - cone.y) / max(cone.x - cone.y, 1e-6));
#ifdef SPOT_FALLOFF
        t = pow(t, uLightAttenuation[i].w);
#endif
        accumulate(i, l, k * t);
    }
#endif
    vec4 cd = source(uSources.x, uMatDiffuse);
    vec4 cs = source(uSources.y, uMatSpecular);
    vec4 ca = source(uSources.z, uMatAmbient);
    vec4 ce = source(uSources.w, uMatEmissive);
    passColours(vec4(clamp(ce.rgb + ca.rgb * (uGlobalAmbient.rgb + gAmbient) + cd.rgb * gDiffuse, 0.0, 1.0), cd.a),
                vec4(clamp(cs.rgb * gSpecular, 0.0, 1.0), 0.0));
#else
    passColours(vertexDiffuse(), vertexSpecular());
#endif

    float fog = 1.0;
    int mode = uFogVertex & 3;
    if (mode != 0) {
        float dist = (uFogVertex & 4) != 0 ? length(eye.xyz) : eye.z;
        if (mode == 3) {
            float range = uFogParams.y - uFogParams.x;
            fog = range != 0.0 ? (uFogParams.y - dist) / range : (dist < uFogParams.y ? 1.0 : 0.0);
        } else if (mode == 1) {
            fog = exp(-uFogParams.z * dist);
        } else {
            fog = exp(-(uFogParams.z * dist) * (uFogParams.z * dist));
        }
    }
    // Held to 0..1 per pixel, not here: linear fog is affine in the eye's
    // space, so across a polygon the unclamped factor interpolates exactly,
    // where a polygon whose corners lie beyond the fog's end (a field's
    // ground some kilometres across) would otherwise come out fogged all
    // over, even at the camera's feet.
    vFog = fog;
}
)";

// Screen x, y in pixels of the target, z in 0..1, rhw = 1/w; the fog factor
// comes in the specular colour's alpha.
const char* const kScreenMain = R"(
uniform vec4 uViewport;  // x, y, width, height in pixels, from the top

void main() {
    float w = aPosition.w > 0.0 ? 1.0 / aPosition.w : 1.0;
    vec2 ndc = vec2((aPosition.x - uViewport.x) / (0.5 * uViewport.z) - 1.0,
                    1.0 - (aPosition.y - uViewport.y) / (0.5 * uViewport.w));
    gl_Position = vec4((ndc + uHalfPixel) * w, (2.0 * aPosition.z - 1.0) * w, w);
    passCoordinates();
    passColours(vertexDiffuse(), vertexSpecular());
    vFog = (uVertexColours & 2) != 0 ? aSpecular.a : 1.0;
}
)";

// An argument is w·(diffuse, current, texture, factor) + x.x·specular, then
// x.y + x.z·v (x.y = 1, x.z = −1 complements it), then its alpha replicated
// by x.w. An operation is clamp(c.x·a1 + c.y·a2 + c.z·a1·a2 + c.w +
// (b.x·a1 + b.y·a2)·s) with s = weights·(diffuse α, texture α, factor α,
// current α).
const char* const kFragmentHead = R"(
in vec4 vDiffuse;
flat in vec4 vDiffuseFlat;
in vec4 vSpecular;
flat in vec4 vSpecularFlat;
in float vFog;
in vec2 vUv[8];

uniform vec4 uFactor;
uniform float uAlphaRef;
uniform vec3 uFogColour;

out vec4 fragColour;

vec4 argument(vec4 w, vec4 x, vec4 diff, vec4 cur, vec4 tex, vec4 spec) {
    vec4 v = w.x * diff + w.y * cur + w.z * tex + w.w * uFactor + x.x * spec;
    v = vec4(x.y) + x.z * v;
    return mix(v, vec4(v.a), x.w);
}

vec4 operation(vec4 c, vec4 b, vec4 weights, vec4 a1, vec4 a2, vec4 diff, vec4 tex, vec4 cur) {
    float s = dot(weights, vec4(diff.a, tex.a, uFactor.a, cur.a));
    return clamp(c.x * a1 + c.y * a2 + c.z * a1 * a2 + vec4(c.w) + (b.x * a1 + b.y * a2) * s, 0.0, 1.0);
}

bool passes(int func, float value, float ref) {
    if (func == 1) return false;
    if (func == 2) return value < ref;
    if (func == 3) return value == ref;
    if (func == 4) return value <= ref;
    if (func == 5) return value > ref;
    if (func == 6) return value != ref;
    if (func == 7) return value >= ref;
    return true;
}

void main() {
    vec4 diff = kFlat ? vDiffuseFlat : vDiffuse;
    vec4 spec = kFlat ? vSpecularFlat : vSpecular;
    vec4 cur = diff;
    bool keyed = false;
)";

// Closes the main that kFragmentHead opens, once the last stage has left its result in cur.
// Specular and fog change only the colour, not alpha. The alpha test compares whole steps of
// 0..255, so uAlphaRef has to be on that scale: alpha 0.5 gives floor(127.5 + 0.5) = 128. The
// colour key only sets a flag in the stages and discards here, after the texture reads, which need
// their neighbours' coordinates to choose a mip level.
const char* const kFragmentTail = R"(
    vec4 colour = cur;
    if (kSpecularAdd) colour.rgb = min(colour.rgb + spec.rgb, vec3(1.0));
    if (kFogOn) colour.rgb = mix(uFogColour, colour.rgb, clamp(vFog, 0.0, 1.0));
    if (keyed) discard;
    if (kAlphaTest != 0 && !passes(kAlphaTest, floor(colour.a * 255.0 + 0.5), uAlphaRef)) discard;
    fragColour = colour;
}
)";

// Nine significant digits bring a finite float back exactly. A whole number prints without a
// point, which GLSL would read as an int, so 1 becomes "1.0"; "0.5" and "1e-06" are floats already
// and stay as they are.
std::string glslFloat(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    std::string out = text;
    if (out.find_first_of(".eEn") == std::string::npos) out += ".0";
    return out;
}

// Reads four floats from v, so a pointer into a coefficient array needs at least four left.
std::string glslVec4(const float* v) {
    return "vec4(" + glslFloat(v[0]) + ", " + glslFloat(v[1]) + ", " + glslFloat(v[2]) + ", " +
           glslFloat(v[3]) + ")";
}

std::string glslBool(bool v) {
    return v ? "true" : "false";
}

// One texture stage, its operations and arguments as constants; samplers
// can only be chosen by constant indices, so each stage is written out.
std::string stageBlock(int i, const FragmentKey& key) {
    // Each stage is a block of its own, so tex, c1 and the other names can repeat from stage to
    // stage; only cur and keyed carry over. Of the six words in ops, 0 to 2 are the colour
    // operation with its arguments and 3 to 5 the alpha one; args holds the colour arguments in 0
    // and 1, the alpha arguments in 2 and 3.
    const std::string n = std::to_string(i);
    const uint32_t* k = key.ops[i];
    float args[4][8], colourOp[12], alphaOp[12];
    encodeArgument(k[1], args[0]);
    encodeArgument(k[2], args[1]);
    encodeArgument(k[4], args[2]);
    encodeArgument(k[5], args[3]);
    // An operation not offered, and a switched-off alpha operation, pass
    // the current value on.
    if (!encodeOperation(k[0], colourOp)) {
        // Only the first argument is replaced: selecting argument 1 gives the second a coefficient
        // of 0. Colour and alpha fall back separately, so one may pass through while the other
        // still computes.
        encodeArgument(kGfxArgCurrent, args[0]);
        encodeOperation(kGfxOpSelectArg1, colourOp);
    }
    if (!encodeOperation(k[3], alphaOp)) {
        encodeArgument(kGfxArgCurrent, args[2]);
        encodeOperation(kGfxOpSelectArg1, alphaOp);
    }
    // Both helpers leave the GLSL call open; the text below adds the remaining parameters and the
    // closing bracket.
    auto argument = [&](int a) { return "argument(" + glslVec4(args[a]) + ", " + glslVec4(args[a] + 4); };
    auto operation = [&](const float* o) {
        return "operation(" + glslVec4(o) + ", " + glslVec4(o + 4) + ", " + glslVec4(o + 8);
    };
    // Written as a constant, so the compiler can drop the texture read of an unbound stage, which
    // then counts as white. Such a stage can't trigger the colour key either.
    const bool bound = (key.textureBound & (1u << i)) != 0;
    // Colour and alpha are both worked out from the old cur before it is replaced, so the alpha
    // operation doesn't see this stage's new colour. The key matches a texel whose four channels
    // are all 0, and one match in one stage is enough to drop the pixel.
    return "    {\n        const bool bound = " + glslBool(bound) +
           ";\n        vec4 tex = bound ? texture(uTex" + n + ", vUv[" + n +
           "]) : vec4(1.0);\n        keyed = keyed || (kColourKey && bound && tex == vec4(0.0));\n" +
           "        vec4 c1 = " + argument(0) + ", diff, cur, tex, spec);\n        vec4 c2 = " + argument(1) +
           ", diff, cur, tex, spec);\n        vec4 a1 = " + argument(2) +
           ", diff, cur, tex, spec);\n        vec4 a2 = " + argument(3) + ", diff, cur, tex, spec);\n" +
           "        vec3 rgb = " + operation(colourOp) + ", c1, c2, diff, tex, cur).rgb;\n" +
           "        float alpha = " + operation(alphaOp) + ", a1, a2, diff, tex, cur).a;\n" +
           "        cur = vec4(rgb, alpha);\n    }\n";
}

// Returns 0 on failure with the shader already deleted, so the caller has nothing to release. The
// log may be null.
GLuint compile(GLenum kind, const std::string& source, std::string* log) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    // GL copies the text during this call, so the source need not outlive it.
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        if (log) {
            // A longer message is cut to fit the buffer.
            char buffer[2048] = {};
            glGetShaderInfoLog(shader, sizeof buffer - 1, nullptr, buffer);
            *log = buffer;
        }
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

// The version line has to come first and the defines before the text that tests them.
std::string vertexSource(uint32_t variant) {
    std::string s = "#version 330 core\n";
    // Pre-transformed vertices return before the defines, since their main has no conditional
    // parts; lighting bits set beside the screen bit change nothing.
    if (variant & kVariantScreen) return s + kVertexInputs + kScreenMain;
    // The defines below are tested only inside LIGHTING blocks, so without this one they have no
    // effect. Variant 0x60, for example, gives LIGHTING and DIRECTIONAL_LIGHTS: one loop over the
    // directional lights and no specular sum.
    if (variant & kVariantLighting) s += "#define LIGHTING\n";
    if (variant & kVariantDirectional) s += "#define DIRECTIONAL_LIGHTS\n";
    if (variant & kVariantPoint) s += "#define POINT_LIGHTS\n";
    if (variant & kVariantSpot) s += "#define SPOT_LIGHTS\n";
    if (variant & kVariantSpotFalloff) s += "#define SPOT_FALLOFF\n";
    if (variant & kVariantSpecular) s += "#define SPECULAR\n";
    return s + kVertexInputs + kTransformedMain;
}

// Only the variant's low four bits count here: 0x12 gives two stages. The other switches come from
// the key. With no stages the diffuse colour goes straight to the tail.
std::string fragmentSource(uint32_t variant, const FragmentKey& key) {
    const int stages = static_cast<int>(variant & kVariantStagesMask);
    std::string s = "#version 330 core\n";
    for (int i = 0; i < stages; ++i) s += "uniform sampler2D uTex" + std::to_string(i) + ";\n";
    // These constants must stand before the head, whose main already uses kFlat.
    s += "const bool kFlat = " + glslBool(key.flat) + ";\n";
    s += "const bool kColourKey = " + glslBool(key.colourKey) + ";\n";
    s += "const bool kSpecularAdd = " + glslBool(key.specularAdd) + ";\n";
    s += "const bool kFogOn = " + glslBool(key.fogOn) + ";\n";
    s += "const int kAlphaTest = " + std::to_string(key.alphaTest) + ";\n";
    s += kFragmentHead;
    // Bounded by both counts: the first keeps a block from naming a sampler that was not declared,
    // the second from using operations the key does not hold.
    for (int i = 0; i < stages && i < static_cast<int>(key.stageCount); ++i) s += stageBlock(i, key);
    return s + kFragmentTail;
}

// Takes a snapshot of the state for the first stageCount stages, which must not exceed
// kGfxMaxStages. The words of the stages after them stay 0.
FragmentKey FragmentKey::of(const FixedState& s, int stageCount) {
    FragmentKey key;
    key.stageCount = static_cast<uint32_t>(stageCount);
    for (int i = 0; i < stageCount; ++i) {
        uint32_t* k = key.ops[i];
        // stageBlock reads the six words by position, so this order has to match it.
        k[0] = s.ss(i, GfxStageState::ColourOp);
        k[1] = s.ss(i, GfxStageState::ColourArg1);
        k[2] = s.ss(i, GfxStageState::ColourArg2);
        k[3] = s.ss(i, GfxStageState::AlphaOp);
        k[4] = s.ss(i, GfxStageState::AlphaArg1);
        k[5] = s.ss(i, GfxStageState::AlphaArg2);
        // Only whether a texture is set goes into the key, not which one, so draws with different
        // textures can share a program.
        if (s.stages[i].texture != 0) key.textureBound |= 1u << i;
    }
    key.colourKey = s.rs(GfxRenderState::ColourKeyEnable) != 0;
    // With the test off the comparison is left out, so states that differ only in an unused
    // comparison make the same key. The reference value is a uniform and doesn't belong here.
    key.alphaTest = s.rs(GfxRenderState::AlphaTestEnable) ? s.rs(GfxRenderState::AlphaFunc) : 0;
    key.specularAdd = s.rs(GfxRenderState::SpecularEnable) != 0;
    key.flat = s.rs(GfxRenderState::ShadeMode) == kGfxShadeFlat;
    key.fogOn = s.rs(GfxRenderState::FogEnable) != 0;
    return key;
}

// A field added to the key has to be added here and in bytes(), or draws that need different
// programs would be taken as alike.
bool FragmentKey::operator==(const FragmentKey& o) const {
    if (stageCount != o.stageCount || textureBound != o.textureBound || alphaTest != o.alphaTest ||
        colourKey != o.colourKey || specularAdd != o.specularAdd || flat != o.flat || fogOn != o.fogOn)
        return false;
    // The stage counts are known to be equal by now, so one bound serves both arrays; words beyond
    // it are not compared.
    for (uint32_t i = 0; i < stageCount; ++i)
        for (int k = 0; k < 6; ++k)
            if (ops[i][k] != o.ops[i][k]) return false;
    return true;
}

// The fields are appended one by one, which keeps the struct's padding out. The length is 4 + 6n
// words for n stages: two stages take 16 words, or 64 bytes. The count comes first, so keys with
// different numbers of stages can't coincide. The words are in the machine's own byte order,
// enough for a lookup within the running program.
std::string FragmentKey::bytes() const {
    std::string out;
    auto word = [&](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); };
    word(stageCount);
    for (uint32_t i = 0; i < stageCount; ++i)
        for (uint32_t v : ops[i]) word(v);
    word(textureBound);
    word(alphaTest);
    // One bit per switch: colour key and fog alone give 1 + 8 = 9.
    word((colourKey ? 1u : 0u) | (specularAdd ? 2u : 0u) | (flat ? 4u : 0u) | (fogOn ? 8u : 0u));
    return out;
}

// Takes positions in pixels from the top left and flips y, since GL's clip space points up. On a
// 640 by 480 target, pixel (320, 120) lands at x = 320 / 640 · 2 − 1 = 0 and y = 1 − 120 / 480 · 2
// = 0.5.
std::string fillVertexSource() {
    return R"(#version 330 core
layout(location = 0) in vec2 aPixel;
uniform vec2 uTarget;
void main() {
    gl_Position = vec4(aPixel.x / uTarget.x * 2.0 - 1.0, 1.0 - aPixel.y / uTarget.y * 2.0, 0.0, 1.0);
}
)";
}

std::string fillFragmentSource() {
    return R"(#version 330 core
uniform vec4 uColour;
out vec4 fragColour;
void main() { fragColour = uColour; }
)";
}

// Texel positions are passed on in whole texels, not scaled to 0..1, because the fragment stage
// fetches by integer position.
std::string keyedBlitVertexSource() {
    return R"(#version 330 core
layout(location = 0) in vec2 aPixel;
layout(location = 1) in vec2 aTexel;
uniform vec2 uTarget;
out vec2 vTexel;
void main() {
    vTexel = aTexel;
    gl_Position = vec4(aPixel.x / uTarget.x * 2.0 - 1.0, 1.0 - aPixel.y / uTarget.y * 2.0, 0.0, 1.0);
}
)";
}

// The interpolated position is cut to an integer, so 3.5 fetches texel 3. texelFetch ignores
// filtering and addressing, so key pixels don't blend into their neighbours.
std::string keyedBlitFragmentSource() {
    // The picture's pixels are copied as they are, their alpha channel 0
    // like the other copies into the target; a key pixel keeps what is there.
    return R"(#version 330 core
uniform sampler2D uPicture;
in vec2 vTexel;
out vec4 fragColour;
void main() {
    vec4 texel = texelFetch(uPicture, ivec2(vTexel), 0);
    if (texel.a < 0.5) discard;
    fragColour = vec4(texel.rgb, 0.0);
}
)";
}

// The first four floats become w and the last four x of the GLSL argument(). For the texture
// complemented, out[2] = 1, out[5] = 1 and out[6] = −1, which makes 1 − texture.
void encodeArgument(uint32_t argument, float out[8]) {
    for (int i = 0; i < 8; ++i) out[i] = 0;
    // The low four bits name the source. One that matches neither branch leaves the weights at 0,
    // so the argument is 0, or 1 when complemented.
    const uint32_t which = argument & 0xF;
    if (which <= kGfxArgFactor)
        out[which] = 1;  // diffuse, current, texture, factor
    else if (which == kGfxArgSpecular)
        out[4] = 1;
    // Complemented: 1 − v; else 0 + 1·v.
    const bool complement = (argument & kGfxArgComplement) != 0;
    // The shader complements before it replicates: an alpha of 0.25 with both flags gives 0.75 in
    // each channel.
    out[5] = complement ? 1.0f : 0.0f;
    out[6] = complement ? -1.0f : 1.0f;
    out[7] = (argument & kGfxArgAlphaReplicate) ? 1.0f : 0.0f;
}

// The twelve floats become c, b and weights of the GLSL operation(). They are cleared first, so a
// case sets only what it needs, and after a false return they are all 0. The shader clamps once,
// after the whole sum.
bool encodeOperation(uint32_t operation, float out[12]) {
    for (int i = 0; i < 12; ++i) out[i] = 0;
    float* c = out;      // a1, a2, a1·a2, constant
    float* b = out + 4;  // a1 and a2 scaled by the blend weight
    float* w = out + 8;  // the weight: diffuse, texture, factor, current alpha
    // Gives a2 + (a1 − a2)·s, with s the chosen alpha. For a1 = 0.8, a2 = 0.4 and s = 0.25 that is
    // 0.4 + 0.4 · 0.25 = 0.5.
    auto blend = [&](int weight) {
        c[1] = 1;
        b[0] = 1;
        b[1] = -1;
        w[weight] = 1;
    };
    switch (operation) {
        case kGfxOpSelectArg1:
            c[0] = 1;
            break;
        case kGfxOpSelectArg2:
            c[1] = 1;
            break;
        case kGfxOpModulate:
            c[2] = 1;
            break;
        case kGfxOpModulate2x:
            c[2] = 2;
            break;
        case kGfxOpModulate4x:
            c[2] = 4;
            break;
        case kGfxOpAdd:
            c[0] = c[1] = 1;
            break;
        case kGfxOpAddSigned:
            // The offset lets an argument below one half darken: 0.7 + 0.6 − 0.5 = 0.8.
            c[0] = c[1] = 1, c[3] = -0.5f;
            break;
        case kGfxOpAddSigned2x:
            // Twice a1 + a2 − 0.5, multiplied out: 0.5 and 0.25 give 1 + 0.5 − 1 = 0.5.
            c[0] = c[1] = 2, c[3] = -1;
            break;
        case kGfxOpSubtract:
            // A negative difference ends as 0 through the shader's clamp.
            c[0] = 1, c[1] = -1;
            break;
        case kGfxOpAddSmooth:
            // a1 + a2 − a1·a2 cannot pass 1 for arguments in 0..1: 0.5 and 0.5 give 0.75.
            c[0] = c[1] = 1, c[2] = -1;
            break;
        case kGfxOpBlendDiffuseAlpha:
            blend(0);
            break;
        case kGfxOpBlendTextureAlpha:
            blend(1);
            break;
        case kGfxOpBlendFactorAlpha:
            blend(2);
            break;
        case kGfxOpBlendCurrentAlpha:
            blend(3);
            break;
        case kGfxOpBlendTextureAlphaPm:
            // a1 + a2·(1 − texture alpha): the first argument is taken as already multiplied by
            // its alpha, so only the second is scaled. With 0.25, 0.5 and an alpha of 0.5 the
            // result is 0.5.
            c[0] = c[1] = 1;
            b[1] = -1;
            w[1] = 1;
            break;
        // Switched-off operations end here as well; stageBlock then passes the current value on.
        default:
            return false;
    }
    return true;
}

// Returns 0 if either shader fails to compile or the link fails, and leaves no GL object behind in
// those cases. On success the caller owns the program.
GLuint buildProgram(const std::string& vertex, const std::string& fragment, std::string* log) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertex, log);
    if (!vs) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, log);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked for deletion and goes with the program, so both can be
    // given up here whether or not the link worked.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        if (log) {
            char buffer[2048] = {};
            glGetProgramInfoLog(program, sizeof buffer - 1, nullptr, buffer);
            *log = buffer;
        }
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Needs p.id to be a linked program. A name the variant lacks, or whose uniform the compiler
// dropped, gives −1, and GL ignores values set at −1. For the light arrays the plain name gives
// the location of element 0.
void locateUniforms(Program& p) {
    auto at = [&](const char* name) { return glGetUniformLocation(p.id, name); };
    p.worldView = at("uWorldView");
    p.projection = at("uProjection");
    p.normalMatrix = at("uNormalMatrix");
    p.halfPixel = at("uHalfPixel");
    p.viewport = at("uViewport");
    p.vertexColoursAt = at("uVertexColours");
    p.colourVertex = at("uColourVertex");
    p.sources = at("uSources");
    p.matDiffuse = at("uMatDiffuse");
    p.matAmbient = at("uMatAmbient");
    p.matSpecular = at("uMatSpecular");
    p.matEmissive = at("uMatEmissive");
    p.matPower = at("uMatPower");
    p.globalAmbient = at("uGlobalAmbient");
    p.localViewer = at("uLocalViewer");
    p.directionalEnd = at("uDirectionalEnd");
    p.pointEnd = at("uPointEnd");
    p.lightCount = at("uLightCount");
    p.lightPosition = at("uLightPosition");
    p.lightDirection = at("uLightDirection");
    p.lightAttenuation = at("uLightAttenuation");
    p.lightCone = at("uLightCone");
    p.lightDiffuse = at("uLightDiffuse");
    p.lightSpecular = at("uLightSpecular");
    p.lightAmbient = at("uLightAmbient");
    p.fogVertex = at("uFogVertex");
    p.fogParams = at("uFogParams");
    p.factor = at("uFactor");
    p.alphaRef = at("uAlphaRef");
    p.fogColour = at("uFogColour");
    // glUniform1i writes to the program in use, so it has to be bound first. It stays bound on
    // return, and Gl::currentProgram is not updated here.
    glUseProgram(p.id);
    for (int i = 0; i < kGfxMaxStages; ++i) {
        const std::string name = "uTex" + std::to_string(i);
        const GLint unit = glGetUniformLocation(p.id, name.c_str());
        // The unit is stored in the program, so setting it once is enough. Variants with fewer
        // stages lack the later samplers and skip them.
        if (unit >= 0) glUniform1i(unit, i);
    }
}

}  // namespace platform::gfxgl
