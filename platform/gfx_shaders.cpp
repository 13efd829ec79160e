// The GLSL that reproduces the fixed-function device: a vertex stage for
// transformed vertices (transforms, vertex lighting with material sources,
// vertex fog), one for pre-transformed vertices, and the fragment stage both
// share (eight texture stages, colour key, specular, fog, alpha test).
#include <string>

#include "platform/gfx_pipeline.h"

namespace platform::gfxgl {

namespace {

const char* const kVertexInputs = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aDiffuse;
layout(location = 3) in vec4 aSpecular;
layout(location = 4) in vec2 aTex0;
layout(location = 5) in vec2 aTex1;
layout(location = 6) in vec2 aTex2;
layout(location = 7) in vec2 aTex3;
layout(location = 8) in vec2 aTex4;
layout(location = 9) in vec2 aTex5;
layout(location = 10) in vec2 aTex6;
layout(location = 11) in vec2 aTex7;

uniform vec2 uHalfPixel;
uniform int uCoordIndex[8];
uniform int uVertexColours;  // bit 0: the vertex has a diffuse colour, bit 1 a specular one

out vec4 vDiffuse;
flat out vec4 vDiffuseFlat;
out vec4 vSpecular;
flat out vec4 vSpecularFlat;
out float vFog;
out vec2 vUv[8];

void passCoordinates() {
    vec2 sets[8] = vec2[8](aTex0, aTex1, aTex2, aTex3, aTex4, aTex5, aTex6, aTex7);
    for (int i = 0; i < 8; ++i) vUv[i] = sets[clamp(uCoordIndex[i], 0, 7)];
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
const char* const kTransformedMain = R"(
uniform mat4 uWorldView;
uniform mat4 uProjection;
uniform mat3 uNormalMatrix;
uniform bool uLighting;
uniform bool uColourVertex;
uniform ivec4 uSources;  // diffuse, specular, ambient, emissive: 0 material, 1 colour 1, 2 colour 2
uniform vec4 uMatDiffuse;
uniform vec4 uMatAmbient;
uniform vec4 uMatSpecular;
uniform vec4 uMatEmissive;
uniform float uMatPower;
uniform vec4 uGlobalAmbient;
uniform bool uSpecularOn;
uniform bool uLocalViewer;
uniform int uLightCount;
uniform vec4 uLightPosition[20];     // eye space; w: range
uniform vec4 uLightDirection[20];    // eye space, unit; w: 1 point, 2 spot, 3 directional
uniform vec4 uLightAttenuation[20];  // a0, a1, a2, falloff
uniform vec2 uLightCone[20];         // cos(theta / 2), cos(phi / 2)
uniform vec4 uLightDiffuse[20];
uniform vec4 uLightSpecular[20];
uniform vec4 uLightAmbient[20];
uniform int uFogVertex;  // 0 none, 1 exp, 2 exp2, 3 linear; + 4: by distance, not depth
uniform vec3 uFogParams; // start, end, density

vec4 source(int which, vec4 material) {
    if (uColourVertex) {
        if (which == 1 && (uVertexColours & 1) != 0) return aDiffuse;
        if (which == 2 && (uVertexColours & 2) != 0) return aSpecular;
    }
    return material;
}

void main() {
    vec4 eye = uWorldView * vec4(aPosition.xyz, 1.0);
    vec4 clip = uProjection * eye;
    clip.z = 2.0 * clip.z - clip.w;
    clip.xy += uHalfPixel * clip.w;
    gl_Position = clip;
    passCoordinates();

    if (uLighting) {
        vec3 n = uNormalMatrix * aNormal;
        float len = length(n);
        if (len > 0.0) n /= len;
        vec3 p = eye.xyz;
        vec3 toEye = uLocalViewer && length(p) > 0.0 ? -normalize(p) : vec3(0.0, 0.0, -1.0);
        vec3 d = vec3(0.0);
        vec3 s = vec3(0.0);
        vec3 a = vec3(0.0);
        for (int i = 0; i < uLightCount; ++i) {
            float type = uLightDirection[i].w;
            vec3 l;
            float k = 1.0;
            if (type > 2.5) {
                l = -uLightDirection[i].xyz;
            } else {
                vec3 toLight = uLightPosition[i].xyz - p;
                float dist = length(toLight);
                if (dist > uLightPosition[i].w) continue;
                l = dist > 0.0 ? toLight / dist : -uLightDirection[i].xyz;
                vec4 at = uLightAttenuation[i];
                k = 1.0 / max(at.x + at.y * dist + at.z * dist * dist, 1e-6);
                if (type > 1.5) {
                    float rho = dot(-l, uLightDirection[i].xyz);
                    vec2 cone = uLightCone[i];
                    if (rho <= cone.x) {
                        // Equal cones leave no penumbra: a hard edge.
                        if (rho <= cone.y) continue;
                        k *= pow((rho - cone.y) / (cone.x - cone.y), at.w);
                    }
                }
            }
            a += uLightAmbient[i].rgb * k;
            float nl = dot(n, l);
            if (nl > 0.0) {
                d += uLightDiffuse[i].rgb * (nl * k);
                if (uSpecularOn) {
                    float nh = dot(n, normalize(l + toEye));
                    if (nh > 0.0) s += uLightSpecular[i].rgb * (pow(nh, uMatPower) * k);
                }
            }
        }
        vec4 cd = source(uSources.x, uMatDiffuse);
        vec4 cs = source(uSources.y, uMatSpecular);
        vec4 ca = source(uSources.z, uMatAmbient);
        vec4 ce = source(uSources.w, uMatEmissive);
        passColours(vec4(clamp(ce.rgb + ca.rgb * (uGlobalAmbient.rgb + a) + cd.rgb * d, 0.0, 1.0), cd.a),
                    vec4(clamp(cs.rgb * s, 0.0, 1.0), 0.0));
    } else {
        passColours(vertexDiffuse(), vertexSpecular());
    }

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
    vFog = clamp(fog, 0.0, 1.0);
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

const char* const kFragmentHead = R"(#version 330 core
in vec4 vDiffuse;
flat in vec4 vDiffuseFlat;
in vec4 vSpecular;
flat in vec4 vSpecularFlat;
in float vFog;
in vec2 vUv[8];

uniform sampler2D uTex0;
uniform sampler2D uTex1;
uniform sampler2D uTex2;
uniform sampler2D uTex3;
uniform sampler2D uTex4;
uniform sampler2D uTex5;
uniform sampler2D uTex6;
uniform sampler2D uTex7;
uniform int uStageCount;
uniform ivec3 uColourOps[8];  // operation, argument 1, argument 2
uniform ivec3 uAlphaOps[8];
uniform int uTextureBound;    // bit n: stage n has a texture
uniform vec4 uFactor;
uniform bool uColourKey;
uniform int uAlphaTest;       // 0 off, else the comparison
uniform float uAlphaRef;
uniform bool uSpecularAdd;
uniform bool uFogOn;
uniform vec3 uFogColour;
uniform bool uFlat;

out vec4 fragColour;

vec4 arg(int a, vec4 tex, vec4 cur, vec4 diff, vec4 spec) {
    int which = a & 15;
    vec4 v = which == 0 ? diff : which == 1 ? cur : which == 2 ? tex : which == 3 ? uFactor : spec;
    if ((a & 16) != 0) v = vec4(1.0) - v;
    if ((a & 32) != 0) v = vec4(v.a);
    return v;
}

vec4 combine(int op, vec4 a1, vec4 a2, vec4 tex, vec4 cur, vec4 diff) {
    if (op == 2) return a1;
    if (op == 3) return a2;
    if (op == 4) return a1 * a2;
    if (op == 5) return clamp(2.0 * a1 * a2, 0.0, 1.0);
    if (op == 6) return clamp(4.0 * a1 * a2, 0.0, 1.0);
    if (op == 7) return clamp(a1 + a2, 0.0, 1.0);
    if (op == 8) return clamp(a1 + a2 - 0.5, 0.0, 1.0);
    if (op == 9) return clamp(2.0 * (a1 + a2 - 0.5), 0.0, 1.0);
    if (op == 10) return clamp(a1 - a2, 0.0, 1.0);
    if (op == 11) return clamp(a1 + a2 * (1.0 - a1), 0.0, 1.0);
    if (op == 12) return mix(a2, a1, diff.a);
    if (op == 13) return mix(a2, a1, tex.a);
    if (op == 14) return mix(a2, a1, uFactor.a);
    if (op == 15) return clamp(a1 + a2 * (1.0 - tex.a), 0.0, 1.0);
    if (op == 16) return mix(a2, a1, cur.a);
    // Bump-environment mapping is not offered: the stage passes what it got.
    return cur;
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
    vec4 diff = uFlat ? vDiffuseFlat : vDiffuse;
    vec4 spec = uFlat ? vSpecularFlat : vSpecular;
    vec4 cur = diff;
    bool keyed = false;
)";

const char* const kFragmentTail = R"(
    vec4 colour = cur;
    if (uSpecularAdd) colour.rgb = min(colour.rgb + spec.rgb, vec3(1.0));
    if (uFogOn) colour.rgb = mix(uFogColour, colour.rgb, vFog);
    if (keyed) discard;
    if (uAlphaTest != 0 && !passes(uAlphaTest, floor(colour.a * 255.0 + 0.5), uAlphaRef)) discard;
    fragColour = colour;
}
)";

// One texture stage; samplers can only be chosen by constant indices, so
// each stage is written out.
std::string stageBlock(int i) {
    const std::string n = std::to_string(i);
    return "    if (uStageCount > " + n +
           ") {\n"
           "        vec4 tex = vec4(1.0);\n"
           "        if ((uTextureBound & " +
           std::to_string(1 << i) +
           ") != 0) {\n"
           "            tex = texture(uTex" +
           n + ", vUv[" + n +
           "]);\n"
           "            if (uColourKey && tex == vec4(0.0)) keyed = true;\n"
           "        }\n"
           "        ivec3 c = uColourOps[" +
           n + "];\n        ivec3 a = uAlphaOps[" + n +
           "];\n"
           "        vec3 rgb = combine(c.x, arg(c.y, tex, cur, diff, spec), arg(c.z, tex, cur, diff, spec),\n"
           "                           tex, cur, diff).rgb;\n"
           "        float alpha = a.x == 1 ? cur.a\n"
           "                               : combine(a.x, arg(a.y, tex, cur, diff, spec),\n"
           "                                         arg(a.z, tex, cur, diff, spec), tex, cur, diff).a;\n"
           "        cur = vec4(rgb, alpha);\n"
           "    }\n";
}

GLuint compile(GLenum kind, const std::string& source, std::string* log) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        if (log) {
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

std::string transformedVertexSource() {
    return std::string(kVertexInputs) + kTransformedMain;
}

std::string screenVertexSource() {
    return std::string(kVertexInputs) + kScreenMain;
}

std::string fragmentSource() {
    std::string s = kFragmentHead;
    for (int i = 0; i < kGfxMaxStages; ++i) s += stageBlock(i);
    return s + kFragmentTail;
}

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

void locateUniforms(Program& p) {
    auto at = [&](const char* name) { return glGetUniformLocation(p.id, name); };
    p.worldView = at("uWorldView");
    p.projection = at("uProjection");
    p.normalMatrix = at("uNormalMatrix");
    p.halfPixel = at("uHalfPixel");
    p.viewport = at("uViewport");
    p.coordIndex = at("uCoordIndex");
    p.vertexColours = at("uVertexColours");
    p.lighting = at("uLighting");
    p.colourVertex = at("uColourVertex");
    p.sources = at("uSources");
    p.matDiffuse = at("uMatDiffuse");
    p.matAmbient = at("uMatAmbient");
    p.matSpecular = at("uMatSpecular");
    p.matEmissive = at("uMatEmissive");
    p.matPower = at("uMatPower");
    p.globalAmbient = at("uGlobalAmbient");
    p.specularOn = at("uSpecularOn");
    p.localViewer = at("uLocalViewer");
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
    p.stageCount = at("uStageCount");
    p.colourOps = at("uColourOps");
    p.alphaOps = at("uAlphaOps");
    p.textureBound = at("uTextureBound");
    p.factor = at("uFactor");
    p.colourKey = at("uColourKey");
    p.alphaTest = at("uAlphaTest");
    p.alphaRef = at("uAlphaRef");
    p.specularAdd = at("uSpecularAdd");
    p.fogOn = at("uFogOn");
    p.fogColour = at("uFogColour");
    p.flat = at("uFlat");
    glUseProgram(p.id);
    for (int i = 0; i < kGfxMaxStages; ++i) {
        const std::string name = "uTex" + std::to_string(i);
        const GLint unit = glGetUniformLocation(p.id, name.c_str());
        if (unit >= 0) glUniform1i(unit, i);
    }
}

}  // namespace platform::gfxgl
