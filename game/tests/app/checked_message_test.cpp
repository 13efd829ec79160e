/*
 * Checks that a message text is filled in only when its conversions match the numbers in count and
 * kind, and is shown as it stands otherwise. The fixture sends the warning log to a temporary
 * directory, and the tests count warnings by searching that log. The table test writes its own
 * message file there and loads it before formatting by message number.
 */
#include "game/app/checked_message.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/warning_log.h"
#include "testkit/message_table_writer.h"
#include "testkit/temp_dir.h"

namespace {

class CheckedMessageTest : public ::testing::Test {
protected:
    // Warnings are remembered per message number, so without the reset an earlier test's warning
    // for 125 could keep this test's from being logged.
    void SetUp() override {
        setWarningLogName(dir.file("warn.log").c_str());
        resetMessageWarnings();
    }
    // The log name and the loaded table outlive the fixture. They are put back here, before the
    // temporary directory is destroyed.
    void TearDown() override {
        setWarningLogName("warn.log");
        loadMessages();
    }
    void loadTable(const std::map<int, std::string>& entries) {
        const std::string path = dir.write("mess.txt", testkit::messageTable(entries));
        std::FILE* f = std::fopen(path.c_str(), "rb");
        // This assertion returns from the helper only: the test is marked failed, but its body
        // goes on.
        ASSERT_NE(f, nullptr);
        loadMessages(f);
        std::fclose(f);
    }
    int warnings() const {
        const std::string log = dir.read("warn.log");
        int n = 0;
        for (size_t at = log.find("does not fit"); at != std::string::npos;
             at = log.find("does not fit", at + 1))
            ++n;
        return n;
    }
    testkit::TempDir dir;
};

TEST_F(CheckedMessageTest, FillsTextsWhoseConversionsFitTheNumbers) {
    struct Case {
        const char* text;
        std::vector<MessageNumber> numbers;
        const char* shown;
    };
    // 12.25 is exact in binary, so %.1f meets a tie, and the expected 12.2 is the even digit.
    // %5.2f pads 1.50 with one space to five characters.
    const Case cases[] = {
        {"Back to 1024x768 in %d s", {12}, "Back to 1024x768 in 12 s"},
        {"%d of %d, %.1f%%", {3, 7, 12.25}, "3 of 7, 12.2%"},
        {"%5.2f km", {1.5}, " 1.50 km"},
        {"no numbers, 100%%", {}, "no numbers, 100%"},
        {"%ld left", {9}, "9 left"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatCheckedText(c.text, 125, c.numbers), c.shown) << c.text;
    EXPECT_EQ(warnings(), 0);
}

TEST_F(CheckedMessageTest, ShowsTextsThatDoNotFitUnformattedWarningOncePerNumber) {
    struct Case {
        const char* text;
        std::vector<MessageNumber> numbers;
    };
    const Case cases[] = {
        {"%s seconds", {15}},    // a string conversion
        {"%n%d", {15}},          // a write through a pointer
        {"%*d", {15}},           // a width from the arguments
        {"%d and %d", {15}},     // more conversions than numbers
        {"just text", {15}},     // fewer
        {"%f seconds", {15}},    // a real conversion for an integer
        {"%d seconds", {15.0}},  // an integer conversion for a real
        {"%9999d", {15}},        // a width beyond three digits
    };
    for (const Case& c : cases) EXPECT_EQ(formatCheckedText(c.text, 125, c.numbers), c.text) << c.text;
    // Eight misfits under number 125 log one warning; the first under 124 adds the second.
    EXPECT_EQ(warnings(), 1);
    EXPECT_EQ(formatCheckedText("%s", 124, std::vector<MessageNumber>{1}), "%s");
    EXPECT_EQ(warnings(), 2);
}

TEST_F(CheckedMessageTest, ReadsTheTextFromTheMessageTable) {
    loadTable({{123, "Keep 1600x1200?"}, {125, "%d seconds left"}});
    EXPECT_EQ(formatGameMessage(125, {14}), "14 seconds left");
    EXPECT_EQ(formatGameMessage(123, {}), "Keep 1600x1200?");
    // Number 124 is not in the table, which gives an empty text.
    EXPECT_EQ(formatGameMessage(124, {1}), "");
}

}  // namespace
