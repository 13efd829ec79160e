// INI number helpers: the "N" rule, bases, cutting and writing.
#include "engine/ini.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/profile.h"
#include "testkit/temp_dir.h"

namespace {

using testkit::TempDir;

// Writes small INI files into a temporary folder and reads them back through the number helpers,
// comparing each value with a table. The path member is built from the folder member, so the
// folder must be declared first. Each rewrite of the file is followed by a cache flush, so later
// reads see the new text even when a test writes the same file twice.
class IniTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string file = dir.file("test.ini");
    void write(const std::string& text) {
        dir.write("test.ini", text);
        platform::profileFlushCache();
    }
};

TEST_F(IniTest, ReadIniIntCases) {
    write(
        "[S]\nhex=0x10\noct=010\ndec=-42\nn=N\nno=No\nnone=NONE\nempty=\nlower=n\nword=abc\n"
        "digits=12abc\nbig=99999999999\nupper=0X1f\nspaced=  7  \n");
    struct Case {
        const char* key;
        int expected;
    };
    // A value starting with a capital N, an empty value and a missing key give the default -5,
    // while other text without digits gives 0, a lower-case n included. Prefixes choose the base
    // (010 is 8, 0X1f is 31), and too large a number stops at the largest int.
    const Case cases[] = {
        {"hex", 16},         {"oct", 8},      {"dec", -42},  {"n", -5},     {"no", -5},
        {"none", -5},        {"empty", -5},   {"lower", 0},  {"word", 0},   {"digits", 12},
        {"big", 2147483647}, {"missing", -5}, {"upper", 31}, {"spaced", 7},
    };
    for (const Case& c : cases) {
        // No case expects 1234, so a call that left the output unwritten would show. The result 0
        // is also given when the default is used.
        int out = 1234;
        EXPECT_EQ(readIniInt("S", c.key, -5, &out, file.c_str()), 0);
        EXPECT_EQ(out, c.expected) << c.key;
        EXPECT_EQ(readIniInt("S", c.key, -5, file.c_str()), c.expected) << c.key;
    }
    int out = 0;
    readIniInt("NoSection", "hex", 77, &out, file.c_str());
    EXPECT_EQ(out, 77);
    readIniInt("S", "hex", 77, &out, dir.file("absent.ini").c_str());
    EXPECT_EQ(out, 77);
}

TEST_F(IniTest, ReadIniShortCases) {
    write("[S]\nbig=70000\nhex=0x10\nneg=-3\nn=Nope\n");
    struct Case {
        const char* key;
        int16_t expected;
    };
    // Shorts keep the low 16 bits instead of stopping at a limit: 70000 - 65536 = 4464. They are
    // read in base ten only, so 0x10 ends at the x and gives 0.
    const Case cases[] = {{"big", 4464}, {"hex", 0}, {"neg", -3}, {"n", 9}, {"missing", 9}};
    for (const Case& c : cases) {
        int16_t out = 0;
        EXPECT_EQ(readIniShort("S", c.key, 9, &out, file.c_str()), 0);
        EXPECT_EQ(out, c.expected) << c.key;
    }
}

TEST_F(IniTest, ReadIniDoubleAndFloat) {
    write("[S]\na=1.5\nb=-2e3\nc= +0.25\nd=N/A\ne=3.5kg\nf=x\n");
    struct Case {
        const char* key;
        double expected;
    };
    // Trailing text such as "kg" is ignored, and the capital N again selects the default, here for
    // "N/A".
    const Case cases[] = {{"a", 1.5}, {"b", -2000}, {"c", 0.25}, {"d", 0.125},
                          {"e", 3.5}, {"f", 0},     {"z", 0.125}};
    for (const Case& c : cases) {
        double d = -1;
        float f = -1;
        readIniDouble("S", c.key, 0.125, &d, file.c_str());
        readIniFloat("S", c.key, 0.125, &f, file.c_str());
        EXPECT_EQ(d, c.expected) << c.key;
        EXPECT_EQ(f, static_cast<float>(c.expected)) << c.key;
    }
    // Doubles beyond a float's range read as floats of infinite size.
    write("[S]\nbig=1e300\nsmall=-4e38\n");
    EXPECT_EQ(readIniDouble("S", "big", 0, file.c_str()), 1e300);
    // The largest float is about 3.4e38, so both 1e300 and -4e38 lie outside its range.
    EXPECT_EQ(readIniFloat("S", "big", 0, file.c_str()), std::numeric_limits<float>::infinity());
    EXPECT_EQ(readIniFloat("S", "small", 0, file.c_str()), -std::numeric_limits<float>::infinity());
}

TEST_F(IniTest, LongValuesAreCutTo95Characters) {
    std::string digits(94, '0');
    write("[S]\nlong=" + digits + "12345\n");
    // 94 zeros and the first digit survive.
    EXPECT_EQ(readIniInt("S", "long", 0, file.c_str()), 1);
}

TEST_F(IniTest, Writers) {
    write("; comment\n[S]\nkeep=1\n");
    EXPECT_TRUE(writeIniInt("S", "count", -12, file.c_str()));
    EXPECT_TRUE(writeIniDouble("S", "ratio", 0.123456789, file.c_str()));
    EXPECT_TRUE(writeIniDouble("S", "whole", 2.0, file.c_str()));
    EXPECT_TRUE(writeIniDouble("S", "large", 1234567.0, file.c_str()));
    // Reads the stored text itself, since parsing it would hide the format: doubles keep six
    // significant digits, lose trailing zeros and switch to an exponent when large.
    EXPECT_EQ(platform::profileGetString(file, "S", "count", ""), "-12");
    EXPECT_EQ(platform::profileGetString(file, "S", "ratio", ""), "0.123457");
    EXPECT_EQ(platform::profileGetString(file, "S", "whole", ""), "2");
    EXPECT_EQ(platform::profileGetString(file, "S", "large", ""), "1.23457e+06");
    // The key that was there before the writes must survive them.
    EXPECT_EQ(readIniInt("S", "keep", 0, file.c_str()), 1);
    EXPECT_EQ(readIniInt("S", "count", 0, file.c_str()), -12);
    // The folders in this path do not exist; the writer reports failure and does not create them.
    EXPECT_FALSE(writeIniInt("S", "k", 1, dir.file("no/such/folder/x.ini").c_str()));
}

}  // namespace
