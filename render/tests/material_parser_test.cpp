// The parameters of a MATERIALS line: every keyword, numbers counted from 1,
// optional numbers, quotes, and what a line leaves as it was.
#include <gtest/gtest.h>

#include <string>

#include "render/material.h"
#include "render/tests/format_guard.h"

namespace {

// The record is taken by value, so the parser changes a copy and the caller's record stays as it
// was; without a start the line is applied to a default record.
MaterialRecord parsed(const std::string& text, MaterialRecord start = {}) {
    parseMaterial(text.c_str(), start);
    return start;
}

TEST(MaterialParser, KeywordsSetTheirFlagsAndFieldsCountingFromOne) {
    // The last argument says a device is present; without one the "transp" row would also carry
    // the no-depth and no-fog flags.
    FormatGuard format(2, true, true);
    struct Case {
        const char* text;
        uint32_t flags;
    };
    // "att" without a number reads 0, which names no layer, so its flag stays clear, while "att 2"
    // sets it.
    const Case cases[] = {
        {"tex 3", kMaterialTextured},
        {"ttx 3", kMaterialTextured | kMaterialTextureAlpha},
        {"itx 3", kMaterialTextured | kMaterialModulateBelow},
        {"msk 2", kMaterialMasked},
        {"transp 0.5", kMaterialTransparent},
        {"reflect", kMaterialReflect},
        {"alphamirr wave bumpcoord usecol",
         kMaterialAlphaMirror | kMaterialWave | kMaterialBumpLayer | kMaterialUseColour},
        {"env", kMaterialEnvironment},
        {"att 2", kMaterialAttached},
        {"att", 0},
        {"move 1 2", kMaterialMove},
        {"rot 45", kMaterialRotate},
        {"noz nof notile notileu notilev",
         kMaterialNoZ | kMaterialNoFog | kMaterialNoTile | kMaterialNoTileU | kMaterialNoTileV},
        {"sparkle tex 1", kMaterialTextured},  // an unknown word is skipped
        {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(parsed(c.text).flags, c.flags) << c.text;

    const MaterialRecord m =
        parsed("col 7 tex 3 msk 2 coord 2 att 4 par 5 power 12 specular 0.25 reflect 0.75");
    // Indices are written from 1 and stored from 0, so "col 7" becomes 6; power, specular and
    // reflect are amounts and are stored unchanged.
    EXPECT_EQ(m.colourIndex, 6);
    EXPECT_EQ(m.textureIndex, 2);
    EXPECT_EQ(m.maskIndex, 1);
    EXPECT_EQ(m.coordSet, 1);
    EXPECT_EQ(m.nextLayer, 3);
    EXPECT_EQ(m.alternative, 4);
    EXPECT_EQ(m.power, 12);
    EXPECT_FLOAT_EQ(m.specular, 0.25f);
    EXPECT_FLOAT_EQ(m.reflection, 0.75f);
}

TEST(MaterialParser, AnglesEnvironmentsAndMovesTakeTheirNumbers) {
    // Degrees become radians: 90 × π / 180 = 1.5707963.
    EXPECT_FLOAT_EQ(parsed("rot 90").rotation, 1.5707963f);
    // The digit belongs to the word "env3" and picks the mode; the two numbers after it are the
    // parameters.
    const MaterialRecord m = parsed("move 0.5 -0.25 RotPoint 0.1 0.2 env3 0.4 0.6 transp 0.3");
    EXPECT_FLOAT_EQ(m.moveU, 0.5f);
    EXPECT_FLOAT_EQ(m.moveV, -0.25f);
    EXPECT_FLOAT_EQ(m.rotPointU, 0.1f);
    EXPECT_FLOAT_EQ(m.rotPointV, 0.2f);
    EXPECT_EQ(m.envMode, 3);
    EXPECT_FLOAT_EQ(m.envA, 0.4f);
    EXPECT_FLOAT_EQ(m.envB, 0.6f);
    EXPECT_FLOAT_EQ(m.transparency, 0.3f);
    // "env" alone is mode 0 and keeps the parameters it is not given.
    const MaterialRecord plain = parsed("env 0.5", m);
    EXPECT_EQ(plain.envMode, 0);
    EXPECT_FLOAT_EQ(plain.envA, 0.5f);
    EXPECT_FLOAT_EQ(plain.envB, 0.6f);
}

TEST(MaterialParser, QuotesAreBlanksAndMissingNumbersReadAsZero) {
    // The quotes are part of the parsed text; read as blanks they leave tex 4, stored as 3.
    EXPECT_EQ(parsed("\"tex\"\"4\"").textureIndex, 3);
    // A missing number is 0 (stored as −1) and never swallows the keyword after it.
    const MaterialRecord m = parsed("tex notile");
    EXPECT_EQ(m.textureIndex, -1);
    EXPECT_EQ(m.flags, kMaterialTextured | kMaterialNoTile);
    // Optional numbers leave their field alone when absent.
    MaterialRecord before;
    before.specular = 0.9f;
    before.power = 3;
    // Were the absent numbers read as 0 here, specular would drop from 0.9 to 0 and power from 3
    // to 0.
    const MaterialRecord kept = parsed("specular power", before);
    EXPECT_FLOAT_EQ(kept.specular, 0.9f);
    EXPECT_EQ(kept.power, 3);
    // The line ends at its first control character.
    EXPECT_EQ(parsed("tex 2\nnoz").flags, kMaterialTextured);
}

TEST(MaterialParser, FlagsAndPicturesAreClearedOtherFieldsKept) {
    MaterialRecord m;
    // Sixteen flags set at once show that parsing replaces the flags instead of adding to them.
    m.flags = 0xFFFF;
    // Any non-null address will do, since the test compares the pointers with nullptr and does not
    // follow them.
    m.texture = reinterpret_cast<Texture*>(&m);
    m.mask = reinterpret_cast<Mask*>(&m);
    m.colourIndex = 9;
    m.transparency = 0.4f;
    parseMaterial("nof", m);
    EXPECT_EQ(m.flags, kMaterialNoFog);
    EXPECT_EQ(m.texture, nullptr);
    EXPECT_EQ(m.mask, nullptr);
    EXPECT_EQ(m.colourIndex, 9);
    EXPECT_FLOAT_EQ(m.transparency, 0.4f);
}

TEST(MaterialParser, TranslucencyWithoutADeviceNeitherTestsDepthNorTakesFog) {
    for (bool device : {false, true}) {
        FormatGuard format(2, true, device);
        // With a device "transp" leaves depth and fog alone; without one it adds both exclusion
        // flags.
        const uint32_t expected = kMaterialTransparent | (device ? 0u : kMaterialNoZ | kMaterialNoFog);
        EXPECT_EQ(parsed("transp 0.5").flags, expected) << device;
    }
}

}  // namespace
