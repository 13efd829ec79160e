// Numbered messages: formats, severity letters, log, callback and the end
// of the program at severity 1.
#include "scheme/scheme_messages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "scheme_test_support.h"

namespace {

// Checks how a message number and a severity become one line of text, and where that line goes. A
// report is written to the schemeLog stream and then handed to the installed callback; severity 1
// ends the program after both. The log stream and the callback are process-wide, so tests that
// change them in the test process put the earlier values back. The helper here swaps in a
// temporary log around one action and returns what was written; it takes a plain function pointer,
// so the lambdas passed to it cannot capture.
std::string logged(void (*action)()) {
    std::FILE* log = std::tmpfile();
    std::FILE* previous = schemeLog;
    schemeLog = log;
    action();
    schemeLog = previous;
    // A stream that was just written must be repositioned before it is read.
    std::rewind(log);
    std::string out;
    // c is an int so that a byte 0xFF stays distinct from EOF.
    for (int c; (c = std::fgetc(log)) != EOF;) out.push_back(static_cast<char>(c));
    std::fclose(log);
    return out;
}

TEST(SchemeMessages, FormatsCarryLetterNumberAndTableText) {
    EXPECT_STREQ(formatSchemeMessage(12, 1), "**** F [012] Scheme Stack is empty\n");
    EXPECT_STREQ(formatSchemeMessage(5, 768), "**** I [005] Memory leak!\n");
    // Number 7 has an empty table text, so the blank after the bracket and the newline are what
    // remains.
    EXPECT_STREQ(formatSchemeMessage(7, 512), "**** W [007] \n");
    // Evaluation messages carry no severity letter, and their %s is left in place for the caller
    // to fill.
    EXPECT_STREQ(formatEvalMessage(32), "**** [032] Unbound variable: %s\n");
    EXPECT_STREQ(formatEvalMessage(33), "**** [033] Illegal number of arguments for embedded procedure %s\n");
    EXPECT_STREQ(formatEvalMessage(4), "**** [004] \n");
}

TEST(SchemeMessages, SeverityLetters) {
    const struct {
        int severity;
        char letter;
    } cases[] = {{1000, 'I'}, {768, 'I'}, {767, 'W'}, {512, 'W'}, {511, 'E'},
                 {256, 'E'},  {255, 'F'}, {1, 'F'},   {0, '?'},   {-1, '?'}};
    for (const auto& c : cases) EXPECT_EQ(schemeSeverityLetter(c.severity), c.letter) << c.severity;
}

TEST(SchemeMessages, ReportIsLoggedAndPassedToTheCallback) {
    EXPECT_EQ(logged([] { schemeReport(5, 768); }), "**** I [005] Memory leak!\n");
    EXPECT_EQ(logged([] { schemeReport2(20, 768, "Unexpected EOF", "(1:2)"); }),
              "**** I [020] Syntax error Unexpected EOF (1:2)\n");
    // A text that looks like a format is printed as it stands.
    EXPECT_EQ(logged([] { schemeReport1(21, 256, "%s%n%x"); }), "**** E [021] Unsupported type %s%n%x\n");

    schemetest::ReportRecorder recorder;
    schemeReport1(21, 256, "Closure");
    // Severity 0 gets the letter ? and returns to the caller, unlike severities 1 and -1 in the
    // death test below.
    schemeReport(0, 0);
    ASSERT_EQ(recorder.reports().size(), 2u);
    EXPECT_EQ(recorder.reports()[0].number, 21);
    EXPECT_EQ(recorder.reports()[0].severity, 256);
    EXPECT_EQ(recorder.reports()[0].text, "**** E [021] Unsupported type Closure\n");
    EXPECT_EQ(recorder.reports()[1].text, "**** ? [000] NULL dereference\n");
}

// Does nothing; the test needs two distinct addresses to tell which callback was handed back.
int firstCallback(int, int, const char*) {
    return 0;
}
int secondCallback(int, int, const char*) {
    return 0;
}

TEST(SchemeMessages, SetCallbackReturnsThePreviousOne) {
    SchemeErrorCallback original = setSchemeErrorCallback(nullptr);
    EXPECT_EQ(setSchemeErrorCallback(&firstCallback), nullptr);
    EXPECT_EQ(setSchemeErrorCallback(&secondCallback), &firstCallback);
    // Restores the callback found at the start and checks the last exchange in the same call.
    EXPECT_EQ(setSchemeErrorCallback(original), &secondCallback);
}

TEST(SchemeMessages, NoLogAndNoCallbackIsSilent) {
    SchemeErrorCallback original = setSchemeErrorCallback(nullptr);
    std::FILE* previous = schemeLog;
    schemeLog = nullptr;
    // Both standard streams are captured to show that a report without a log does not fall back to
    // either.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    schemeReport(5, 768);
    schemeReport2(20, 768, "Unexpected EOF", "(1:2)");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    schemeLog = previous;
    setSchemeErrorCallback(original);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    // The message was still formed: the next log gets it whole.
    EXPECT_EQ(logged([] { schemeReport(5, 768); }), "**** I [005] Memory leak!\n");
}

int echoingCallback(int number, int severity, const char* text) {
    std::fprintf(stderr, "callback %d %d [%s]", number, severity, text);
    return 0;
}

TEST(SchemeMessagesDeathTest, SeverityOneEndsTheProgramAfterLogAndCallback) {
    EXPECT_EXIT(
        {
            schemeLog = stderr;
            setSchemeErrorCallback(&echoingCallback);
            schemeReport2(2, 1, "Number", "Pair");
        },
        testing::ExitedWithCode(255),
        "\\*\\*\\*\\* F \\[002\\] Illegal Reference Conversion Number to Pair\n"
        "callback 2 1 \\[\\*\\*\\*\\* F \\[002\\] Illegal Reference Conversion Number to Pair\n\\]");
    // A negative severity ends the program too, although its letter is ? rather than F.
    EXPECT_EXIT(schemeReport(0, -1), testing::ExitedWithCode(255), "");
}

}  // namespace
