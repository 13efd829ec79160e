// The parameters of a MATERIALS line: a run of keywords, each followed by
// its numbers.
#include <cstring>
#include <span>
#include <string>

#include "engine/token.h"
#include "render/display_format.h"
#include "render/material.h"
#include "render/resource_text.h"

namespace {

// The value of pi the material files' angles were made with.
constexpr double kMaterialPi = 3.1415926;

// The tokens of one line. A number that a keyword needs is taken only when
// the next token is one, so a missing number reads as 0 and never swallows
// the keyword after it.
class Tokens {
public:
    explicit Tokens(char* text) : cursor_(text) { advance(); }
    const char* next() {
        const char* t = current_;
        advance();
        return t;
    }
    bool hasNumber() const { return looksNumeric(current_); }
    int integer() { return hasNumber() ? resourceInt(next()) : 0; }
    float real() { return hasNumber() ? resourceFloat(next()) : 0.0f; }

private:
    void advance() { current_ = nextToken(&cursor_); }
    char* cursor_;
    const char* current_ = nullptr;
};

// Words that only set flags: the textured ones with their texture number,
// and the ones without numbers.
struct FlagWord {
    const char* word;
    uint32_t flags;
};
constexpr FlagWord kTextureWords[] = {
    {"tex", kMaterialTextured},
    {"ttx", kMaterialTextured | kMaterialTextureAlpha},
    {"itx", kMaterialTextured | kMaterialModulateBelow},
};
constexpr FlagWord kPlainWords[] = {
    {"alphamirr", kMaterialAlphaMirror}, {"wave", kMaterialWave},       {"bumpcoord", kMaterialBumpLayer},
    {"usecol", kMaterialUseColour},      {"noz", kMaterialNoZ},         {"nof", kMaterialNoFog},
    {"notile", kMaterialNoTile},         {"notileu", kMaterialNoTileU}, {"notilev", kMaterialNoTileV},
};

const FlagWord* find(const char* word, std::span<const FlagWord> words) {
    for (const FlagWord& w : words)
        if (std::strcmp(word, w.word) == 0) return &w;
    return nullptr;
}

// "env" and "env<c>": the mode is the fourth character's distance from '0'.
void environment(Tokens& t, const char* word, MaterialRecord& m) {
    m.envMode = word[3] ? word[3] - '0' : 0;
    if (t.hasNumber()) m.envA = t.real();
    if (t.hasNumber()) m.envB = t.real();
    m.flags |= kMaterialEnvironment;
}

}  // namespace

int parseMaterial(const char* text, MaterialRecord& m) {
    std::string line = text ? text : "";
    for (char& c : line)
        if (c == '"') c = ' ';
    m.flags = 0;
    m.texture = nullptr;
    m.mask = nullptr;
    Tokens t(line.data());
    while (const char* word = t.next()) {
        if (const FlagWord* w = find(word, kTextureWords)) {
            m.flags |= w->flags;
            m.textureIndex = t.integer() - 1;
        } else if (const FlagWord* plain = find(word, kPlainWords)) {
            m.flags |= plain->flags;
        } else if (!std::strcmp(word, "col")) {
            m.colourIndex = t.integer() - 1;
        } else if (!std::strcmp(word, "msk")) {
            m.flags |= kMaterialMasked;
            m.maskIndex = t.integer() - 1;
        } else if (!std::strcmp(word, "transp")) {
            m.flags |= kMaterialTransparent;
            // Without a 3-D device translucent faces are drawn last, unsorted:
            // they neither test depth nor take fog.
            if (!displayFormat().direct3D) m.flags |= kMaterialNoZ | kMaterialNoFog;
            m.transparency = t.real();
        } else if (!std::strcmp(word, "specular")) {
            if (t.hasNumber()) m.specular = t.real();
        } else if (!std::strcmp(word, "reflect")) {
            if (t.hasNumber()) m.reflection = t.real();
            m.flags |= kMaterialReflect;
        } else if (!std::strcmp(word, "power")) {
            if (t.hasNumber()) m.power = t.integer();
        } else if (!std::strncmp(word, "env", 3)) {
            environment(t, word, m);
        } else if (!std::strcmp(word, "coord")) {
            if (t.hasNumber()) m.coordSet = t.integer() - 1;
        } else if (!std::strcmp(word, "att")) {
            if (t.hasNumber()) {
                m.nextLayer = t.integer() - 1;
                m.flags |= kMaterialAttached;
            }
        } else if (!std::strcmp(word, "par")) {
            if (t.hasNumber()) m.alternative = t.integer() - 1;
        } else if (!std::strcmp(word, "move")) {
            m.flags |= kMaterialMove;
            m.moveU = t.real();
            m.moveV = t.real();
        } else if (!std::strcmp(word, "RotPoint")) {
            m.rotPointU = t.real();
            m.rotPointV = t.real();
        } else if (!std::strcmp(word, "rot")) {
            m.flags |= kMaterialRotate;
            m.rotation = static_cast<float>(t.real() * kMaterialPi / 180.0);
        }
        // Any other word is skipped.
    }
    return 1;
}
