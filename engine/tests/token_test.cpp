// Cutting lines into tokens in place.
#include "engine/token.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// nextToken writes zeros into the text, so it gets a writable copy with a closing zero, not the
// string itself. The check on the cursor holds for each line, also for one without tokens.
std::vector<std::string> tokens(std::string line) {
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back(0);
    char* cursor = buffer.data();
    std::vector<std::string> out;
    while (char* t = nextToken(&cursor)) out.push_back(t);
    EXPECT_EQ(cursor, nullptr);
    return out;
}

TEST(TokenTest, Cases) {
    using V = std::vector<std::string>;
    struct Case {
        const char* line;
        V expected;
    };
    const Case cases[] = {
        {"  ab\tcd\n", {"ab", "cd"}},
        {"", {}},
        {"     ", {}},
        {"\t \t", {}},
        {"one", {"one"}},
        {"one two  three", {"one", "two", "three"}},
        {"ab \n cd", {"ab"}},  // a line end stops the reading
        {"ab\rcd", {"ab"}},    // so does any control character
        {"x\t\ty", {"x", "y"}},
        {"\xcf\xf0\xe8\xe2\xe5\xf2 ok", {"\xcf\xf0\xe8\xe2\xe5\xf2", "ok"}},  // high bytes belong to tokens
    };
    for (const Case& c : cases) EXPECT_EQ(tokens(c.line), c.expected) << '"' << c.line << '"';
}

TEST(TokenTest, TerminatesInPlaceAndAdvances) {
    char line[] = "  ab\tcd\n";
    char* cursor = line;
    char* first = nextToken(&cursor);
    ASSERT_NE(first, nullptr);
    // The two leading blanks are skipped, the tab at index 4 becomes the zero that ends "ab", and
    // the cursor moves past it to "cd" at index 5.
    EXPECT_EQ(first, line + 2);
    EXPECT_STREQ(first, "ab");
    EXPECT_EQ(cursor, line + 5);
    char* second = nextToken(&cursor);
    EXPECT_STREQ(second, "cd");
    EXPECT_EQ(line[7], 0);  // the line feed was overwritten
    EXPECT_EQ(cursor, nullptr);
    EXPECT_EQ(nextToken(&cursor), nullptr);
}

TEST(TokenTest, TokenFollowedByBlankAndLineEndLeavesNoCursor) {
    char line[] = "ab \n";
    char* cursor = line;
    EXPECT_STREQ(nextToken(&cursor), "ab");
    // The blank at index 2 ends the token and only a line feed remains, so the cursor is already
    // null here. A caller can tell from it that no token follows.
    EXPECT_EQ(cursor, nullptr);
    EXPECT_EQ(nextToken(nullptr), nullptr);
}

}  // namespace
