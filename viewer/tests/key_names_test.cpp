/*
 * Checks the text tables for control codes and actions, whose exact spelling and padding matter
 * because the definition files use them. Codes inside a table without a name give a numbered
 * "undefined" text, while codes outside it give a null pointer.
 */
#include "viewer/key_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(KeyNamesTest, EntriesReadAsTheFileGrammarSpellsThem) {
    struct Case {
        int code;
        const char* text;
    };
    // Joystick buttons start at 259, so 290 is button 31. Axes take four codes each from 300: 331
    // = 300 + 4 * 7 + 3, the fourth form of axis 7.
    const Case cases[] = {
        {0, "000 (VK_undefined)"},
        {21, "VK_HANGUL    "},
        {25, "VK_KANJI     "},
        {38, "VK_UP        "},
        {65, "A            "},
        {48, "0            "},
        {96, "VK_NUMPAD0   "},
        {135, "VK_F24       "},
        {256, "VK_LMBUTTON"},
        {259, "J B1       (VK_JOYBUTTON_00)"},
        {290, "J B32       (VK_JOYBUTTON_31)"},
        {294, "J povB4    (VK_JOYPOVBUTTON_03)"},
        {299, "299 (VK_undefined)"},
        {300, "J A1+      (VA_JOYSTICK_00)"},
        {302, "J A1+F     (VA_JOYSTICK_00)"},
        {331, "J A8-F     (VA_JOYSTICK_07)"},
    };
    for (const Case& c : cases) EXPECT_STREQ(keyName(c.code), c.text) << "code " << c.code;
    EXPECT_EQ(keyName(-1), nullptr);
    EXPECT_EQ(keyName(kKeyNameCount), nullptr);
}

TEST(KeyNamesTest, ActionsArePaddedToTwentySixAndTheLastTwoAreUnnamed) {
    EXPECT_STREQ(actionName(VVK_CARV_ACCEL), "VVK_CARV_ACCEL            ");
    EXPECT_STREQ(actionName(VVK_VIEWER_OUTSIDEVIEWMODE), "VVK_VIEWER_OUTSIDEVIEWMODE");
    EXPECT_STREQ(actionName(44), "VVK_MCOMP                 ");
    EXPECT_STREQ(actionName(45), "45 (VVK_undefined)");
    EXPECT_STREQ(actionName(46), "46 (VVK_undefined)");
    EXPECT_EQ(actionName(47), nullptr);
}

TEST(KeyNamesTest, BuildingAgainGivesTheSameTables) {
    // Copied into a string, since a kept pointer could end up being compared with itself after the
    // rebuild.
    const std::string before = keyName(259);
    initKeyNames();
    EXPECT_EQ(before, keyName(259));
    EXPECT_STREQ(keyName(21), "VK_HANGUL    ");
}

}  // namespace
