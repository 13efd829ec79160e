// The warning log, the message table and the fatal exit.
#include "engine/warning_log.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "engine/fatal_crash.h"
#include "engine/release_chain.h"
#include "testkit/temp_dir.h"

namespace {

using testkit::TempDir;

class WarningLogTest : public ::testing::Test {
protected:
    TempDir dir{TempDir::Enter::Yes};
    // The version text and the message table are global and would leak into the next test. The
    // file has to go before loadMessages, which then falls back to the default texts; the folder
    // is still there, as members are destroyed after TearDown.
    void TearDown() override {
        setVersionText("");
        std::remove("mess.txt");
        loadMessages();
    }
    std::string log() { return dir.read("warn.log"); }
    void loadTable(const std::string& text) {
        dir.write("mess.txt", text);
        loadMessages();
    }
};

TEST_F(WarningLogTest, WarningLineFormat) {
    warning("x", 255);
    warning("second line", 0);
    warning(nullptr, -1);
    // The number is written in hexadecimal without padding, so 255 gives ff and -1 gives its
    // 32-bit pattern. A null text is written as "(null)".
    EXPECT_EQ(log(), "warning : x ff\nwarning : second line 0\nwarning : (null) ffffffff\n");
}

TEST_F(WarningLogTest, WarningConvertsCyrillicToUtf8) {
    warning("\xc2\xee\xe4\xe8\xf2\xe5\xeb\xfc", 1);
    EXPECT_EQ(log(), "warning : Водитель 1\n");
}

TEST_F(WarningLogTest, LogCanBePointedElsewhere) {
    setWarningLogName("other.log");
    warning("elsewhere", 2);
    setWarningLogName("");
    warning("dropped", 3);
    // The fixture does not reset the log name, so the test has to restore it for those that
    // follow.
    setWarningLogName("warn.log");
    EXPECT_EQ(dir.read("other.log"), "warning : elsewhere 2\n");
    EXPECT_EQ(log(), "");
}

TEST_F(WarningLogTest, DefaultsWithoutMessageFile) {
    loadMessages();
    // Without a file only indices 0 to 2 have a text. Others give null, including those outside
    // the table on either side.
    for (int i = 0; i < 3; ++i) EXPECT_STREQ(messageText(i), "Internal error, please contact ");
    EXPECT_EQ(messageText(3), nullptr);
    EXPECT_EQ(messageText(999), nullptr);
    EXPECT_EQ(messageText(1000), nullptr);
    EXPECT_EQ(messageText(-1), nullptr);
}

TEST_F(WarningLogTest, MessageFileEdgeCases) {
    // Lines without a quote take no index, and a number before the quote is ignored: the entry
    // with 0002 gets index 2 because it is the third quoted line. Escapes are three octal digits,
    // so \101 is 65, an "A".
    loadTable(
        "header line without quotes\n"
        "another one\n"
        "\"first\" trailing text\n"
        "\"A\\101B\"\n"
        "0002 \"\\342\\000end\"\r\n"
        "\"no closing quote\n"
        "\"\"\n"
        "\"escape at the end \\12\n"
        "\"tab\\011x\n");
    EXPECT_STREQ(messageText(0), "first");
    EXPECT_STREQ(messageText(1), "AAB");
    // \342 is one byte; \000 ends the C string early.
    EXPECT_STREQ(messageText(2), "\xe2");
    EXPECT_STREQ(messageText(3), "no closing quote\n");
    EXPECT_STREQ(messageText(4), "");
    // A backslash without three characters after it on the line stands for
    // itself (and never reads past the line).
    EXPECT_STREQ(messageText(5), "escape at the end \\12\n");
    EXPECT_STREQ(messageText(6), "tab\tx\n");
    EXPECT_EQ(messageText(7), nullptr);
}

TEST_F(WarningLogTest, EscapeCodesWrapAt256) {
    loadTable("\"\\777|\\101\"\n");
    // Octal 777 is 511, and its low byte is 255, written here as \xff.
    EXPECT_STREQ(messageText(0), "\xff|A");
}

TEST_F(WarningLogTest, LongLinesAreReadInPieces) {
    // A line is read 99 characters at a time; the rest counts as a line of
    // its own.
    std::string text(120, 'a');
    text[0] = '"';
    text[110] = '"';
    loadTable(text + "\n\"next\"\n");
    // The first piece holds the quote and 98 letters. The second starts at character 99, finds its
    // opening quote at 110, and keeps the 9 letters and the line feed after it.
    EXPECT_EQ(std::string(messageText(0)), std::string(98, 'a'));
    EXPECT_EQ(std::string(messageText(1)), std::string(9, 'a') + "\n");
    EXPECT_STREQ(messageText(2), "next");
}

TEST_F(WarningLogTest, TableHoldsAtMostAThousandEntries) {
    std::string text;
    for (int i = 0; i < 1005; ++i) text += "\"m" + std::to_string(i) + "\"\n";
    loadTable(text);
    EXPECT_STREQ(messageText(999), "m999");
    EXPECT_EQ(messageText(1000), nullptr);
}

TEST_F(WarningLogTest, FatalErrorReportAndExitCode) {
    setVersionText("1.02");
    EXPECT_EXIT(fatalError("T"), ::testing::ExitedWithCode(kFatalExitCode), "");
    // The date and time vary, so the pattern only checks their digits. The closing 0 is the number
    // of the warning that carries the report.
    std::regex report(
        "warning : \n\n\tv 1\\.02 \\(\\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d\\) \n"
        "Internal error, please contact \n\\(T\\)\n 0\n");
    EXPECT_TRUE(std::regex_match(log(), report)) << log();
}

// A fuzz build ends a fatal error as a crash, with the report and the
// stack on stderr, so the fuzzer keeps the input as a finding.
TEST_F(WarningLogTest, FatalErrorAsCrashInFuzzBuilds) {
#ifdef ROVAN_LIBFUZZER
    EXPECT_TRUE(fatalEndsAsCrash());
#else
    EXPECT_FALSE(fatalEndsAsCrash());
#endif
    // The switch is set inside the child process, so the tests that follow in the parent keep the
    // normal exit.
    EXPECT_DEATH(
        {
            setFatalEndsAsCrash(true);
            fatalError("Check_V");
        },
        "fatal error:.*[(]Check_V[)]");
    EXPECT_NE(log().find("(Check_V)"), std::string::npos) << log();
}

TEST_F(WarningLogTest, FatalErrorWithDetailUsesMessageZero) {
    loadTable("\"Zero: \"\n");
    EXPECT_EXIT(fatalError("Out of memory ", "1234"), ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(log().find("\nZero: \n(Out of memory 1234)\n 0\n"), std::string::npos) << log();
    EXPECT_NE(log().find("\tv  ("), std::string::npos);  // no version set
}

TEST_F(WarningLogTest, OverlongTextsAreCut) {
    std::string huge(5000, 'x');
    setVersionText(std::string(100, 'v').c_str());
    EXPECT_EXIT(fatalError(huge.c_str(), huge.c_str()), ::testing::ExitedWithCode(kFatalExitCode), "");
    std::string text = log();
    // The version is cut to 63 characters: 63 in front of the bracket are found, and 64 in a row
    // are nowhere in the log.
    EXPECT_NE(text.find(std::string(63, 'v') + " ("), std::string::npos);
    EXPECT_EQ(text.find(std::string(64, 'v')), std::string::npos);
    // "warning : ", at most 1023 characters of report, " 0\n".
    EXPECT_LE(text.size(), 10u + 1023u + 3u);
    EXPECT_EQ(text.substr(text.size() - 3), " 0\n");
}

void firstStep() {
    warning("first step", 1);
}
void secondStep() {
    warning("second step", 2);
}
// A release step that itself fails, to show that a fatal error during the release does not start
// the release over.
void failingStep() {
    fatalError("inside a release step");
}

TEST_F(WarningLogTest, FatalExitRunsReleaseChainNewestFirst) {
    EXPECT_EXIT(
        {
            addReleaseStep(firstStep);
            addReleaseStep(secondStep);
            fatalExit("bye");
        },
        ::testing::ExitedWithCode(kFatalExitCode), "");
    std::string text = log();
    size_t report = text.find(") bye 0\n");
    size_t second = text.find("second step 2");
    size_t first = text.find("first step 1");
    ASSERT_NE(report, std::string::npos);
    // The report is written before the steps run, so it is in the log even if a step goes wrong.
    // The steps then run in reverse order of adding, and their own warnings still reach the log.
    EXPECT_LT(report, second);
    EXPECT_LT(second, first);
}

TEST_F(WarningLogTest, FatalErrorInsideReleaseStepEnds) {
    EXPECT_EXIT(
        {
            addReleaseStep(firstStep);
            addReleaseStep(failingStep);
            fatalExit("outer");
        },
        ::testing::ExitedWithCode(kFatalExitCode), "");
    std::string text = log();
    EXPECT_NE(text.find("outer"), std::string::npos);
    EXPECT_NE(text.find("(inside a release step)"), std::string::npos);
    // The chain is not started again by the second fatal error.
    EXPECT_EQ(text.find("first step"), std::string::npos);
}

}  // namespace
