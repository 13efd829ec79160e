/*
 * Checks the conversions between Windows-1251, UTF-8 and UTF-16, and the case folding of single
 * Windows-1251 bytes. Known text is sent along several routes and must come back unchanged. Input
 * that has no counterpart or is malformed must turn into a replacement: a question mark in
 * Windows-1251, U+FFFD in the Unicode forms.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

TEST(TextTest, CyrillicRoundTrips) {
    const std::string utf8 = "Водитель Ёжиков: «ГРУЗ» № 5 — ok";
    const std::string bytes = cp1251(utf8);
    EXPECT_EQ(
        bytes,
        "\xC2\xEE\xE4\xE8\xF2\xE5\xEB\xFC \xA8\xE6\xE8\xEA\xEE\xE2: \xAB\xC3\xD0\xD3\xC7\xBB \xB9 5 \x97 ok");
    EXPECT_EQ(cp1251ToUtf8(bytes), utf8);
    EXPECT_EQ(utf16ToUtf8(cp1251ToUtf16(bytes)), utf8);
    EXPECT_EQ(utf16ToCp1251(utf8ToUtf16(utf8)), bytes);
    EXPECT_EQ(cp1251ToUtf16("\xC0\xFF"), u"Ая");
}

TEST(TextTest, EveryDefinedByteSurvivesTheRoundTrip) {
    for (int c = 0; c < 256; ++c) {
        if (c == 0x98) continue;
        // Built from a count and a char, so that the zero byte gives a string of length one and
        // not an empty one.
        const std::string one(1, static_cast<char>(c));
        EXPECT_EQ(utf8ToCp1251(cp1251ToUtf8(one)), one) << c;
        EXPECT_EQ(utf16ToCp1251(cp1251ToUtf16(one)), one) << c;
    }
    EXPECT_EQ(cp1251ToUtf8("\x98"), "\xEF\xBF\xBD");  // the one byte without a character
}

TEST(TextTest, UnrepresentableAndMalformedInputBecomesQuestionMarks) {
    // A well-formed character without a counterpart costs one question mark, however many bytes it
    // has; malformed input costs one per rejected byte. So the four-byte emoji gives one and the
    // three-byte surrogate three.
    struct {
        const char* utf8;
        const char* cp1251;
    } const cases[] = {
        {"日本", "??"},  // no Windows-1251 form
        {"a\xFF"
         "b",
         "a?b"},        // invalid lead byte
        {"\xD0", "?"},  // truncated sequence
        {"\xD0"
         "A",
         "?A"},                     // continuation missing
        {"\xC0\xAF", "??"},         // overlong '/'
        {"\xED\xA0\x80", "???"},    // an encoded surrogate
        {"\xF0\x9F\x98\x80", "?"},  // beyond the basic plane
    };
    for (const auto& c : cases) EXPECT_EQ(utf8ToCp1251(c.utf8), c.cp1251) << c.utf8;
    EXPECT_EQ(utf8ToUtf16("\xF0\x9F\x98\x80"), u"\U0001F600");
    EXPECT_EQ(utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");  // unpaired surrogate
    EXPECT_EQ(utf8ToUtf16("\xFF"), u"\xFFFD");
}

TEST(TextTest, FoldsLatinAndCyrillicCase) {
    const std::string lower = cp1251("abcz абвгдеёжзийклмнопрстуфхцчшщъыьэюя ђѓєѕіїјљњћќўџґ 1_[");
    const std::string upper = cp1251("ABCZ АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ ЂЃЄЅІЇЈЉЊЋЌЎЏҐ 1_[");
    ASSERT_EQ(lower.size(), upper.size());
    // Spaces, digits and punctuation are the same in both strings, so they must map to themselves
    // in both directions.
    for (size_t i = 0; i < lower.size(); ++i) {
        const auto l = static_cast<unsigned char>(lower[i]);
        const auto u = static_cast<unsigned char>(upper[i]);
        EXPECT_EQ(cp1251ToUpper(l), u) << i;
        EXPECT_EQ(cp1251ToLower(u), l) << i;
    }
    EXPECT_EQ(cp1251ToUpper(0xB5), 0xB5);  // micro sign has no upper case here
}

}  // namespace
