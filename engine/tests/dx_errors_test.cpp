// Result-code names and descriptions, and the formatted reporters.
#include "engine/dx_errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/warning_log.h"
#include "testkit/temp_dir.h"

namespace {

// Checks the text helpers by exact comparison, and the reporters through the log they write or the
// exit code they end with. Descriptions and names are tested apart because they cover different
// codes: success has a name but no description. The reporter tests enter a temporary folder before
// anything is logged, and calls expected to end the process run in a child process, so the test
// program itself carries on.
const std::string kSurfaceLost =
    "Access to the surface is refused because the surface memory is gone. The DirectDrawSurface object "
    "representing this surface should have the IDirectDrawSurface3::Restore method called on it. ";

TEST(DdErrorText, PrefixesAndUnknownCodes) {
    // A prefix is joined to the description by one blank; with a null prefix the description
    // starts at once.
    EXPECT_EQ(std::string(ddErrorText(0x887601C2, "attach")), "attach " + kSurfaceLost);
    EXPECT_EQ(std::string(ddErrorText(0x12345678, nullptr)), "(unknown)");
    EXPECT_EQ(std::string(ddErrorText(0x80004002, nullptr)), "(nointerface)");
    EXPECT_EQ(std::string(ddErrorText(0x80070057, nullptr)),
              "One or more of the parameters passed to the method are incorrect. ");
    EXPECT_EQ(std::string(ddErrorText(0x88760005, nullptr)), "already initialized");
    // 3-D codes read as their names padded with blanks.
    EXPECT_EQ(std::string(ddErrorText(0x887602BC, nullptr)), "BADMAJORVERSION        ");
    // The padding brings both names to 23 characters: 15 letters and 8 blanks above, 22 letters
    // and 1 blank here.
    EXPECT_EQ(std::string(ddErrorText(0x88760821, nullptr)), "CONFLICTINGRENDERSTATE ");
    // Neither success nor the program's own codes have a description.
    EXPECT_EQ(std::string(ddErrorText(0, nullptr)), "(unknown)");
    EXPECT_EQ(std::string(ddErrorText(kAppErrNotFound, nullptr)), "(unknown)");
    // The longest text with the longest prefix the display device passes fits.
    std::string prefix(39, 'p');
    // The 40 is the 39 prefix characters and the joining blank.
    EXPECT_EQ(std::strlen(ddErrorText(0x887601C2, prefix.c_str())), 40 + kSurfaceLost.size());
}

TEST(DxErrorName, TableAndUnknownCodes) {
    char buffer[64];
    struct Case {
        uint32_t code;
        const char* name;
    } cases[] = {
        {0, "DD_OK"},
        {0x80004005, "DDERR_GENERIC"},
        {0x887601C2, "DDERR_SURFACELOST"},
        {0x887602CD, "D3DERR_CLIPPED_FAILED"},
        {0x887602D5, "D3DERR_LOAD_FAILED"},
        {0x887602D6, "D3DERR_SWAP_FAILED"},
        {0x887602DD, "D3DERR_MAXTRIX_GETDATA_FAILED"},
        {0x8876081E, "DDERR_CONFLICTINGTEXTUREFILTER"},
        {0x887602F8, "D3DERR_SCENE_IN_SCENE"},
        {0x88762715, "APPERR_NOTFOUND"},
        {0x88760999, "Unknown Error #2457"},
        {0x88760258, "Unknown Error #600"},  // described, but not named
    };
    for (const Case& c : cases) {
        // The answer 1 means the buffer was filled, not that the code is known: 0x88760999 also
        // gives 1, its ending 0x0999 printed as 2457.
        EXPECT_EQ(dxErrorName(c.code, buffer, sizeof buffer), 1);
        EXPECT_STREQ(buffer, c.name) << std::hex << c.code;
    }
    // Filled with x, so the comparison holds only if the function writes the terminator itself:
    // six bytes take "DDERR" and its zero.
    char small[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(dxErrorName(0x80004005, small, sizeof small), 1);
    EXPECT_STREQ(small, "DDERR");
    EXPECT_EQ(dxErrorName(0, nullptr, 10), 0);
    EXPECT_EQ(dxErrorName(0, small, 0), 0);
}

TEST(Report, WarningsAndFatalReports) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    setWarningLogName("warn.log");
    reportHr(0, "never %s", "written");
    // Level 4 logs and returns, where level 2 ends the process. The line number must be a long to
    // match %ld, since variadic arguments are not converted to the format.
    report(4, "Assertion violated: %s, File = %s, Line = #%ld Date = %s ", "x > 0", "sea.cpp", 12L, "today");
    const std::string log = dir.read("warn.log");
    EXPECT_NE(log.find("Assertion violated: x > 0, File = sea.cpp, Line = #12"), std::string::npos);
    EXPECT_EQ(log.find("never"), std::string::npos);
    // A message longer than 255 characters is cut, not overrun.
    report(4, "%s", std::string(400, 'a').c_str());
    // The log is read afresh, as the string above was taken before this report. Finding 255 but
    // not 256 letters in a row fixes the cut exactly.
    EXPECT_NE(dir.read("warn.log").find(std::string(255, 'a')), std::string::npos);
    EXPECT_EQ(dir.read("warn.log").find(std::string(256, 'a')), std::string::npos);
}

TEST(ReportDeathTest, FailedResultIsFatal) {
    // The folder belongs to this process: the ended one never removes it.
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    // The empty pattern accepts whatever the child prints; only its exit code is compared.
    EXPECT_EXIT(reportHr(0x887601C2, " File = %s, Line = #%ld", "terrain.cpp", 7L),
                ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_EXIT(report(2, "level %d", 2), ::testing::ExitedWithCode(kFatalExitCode), "");
}

}  // namespace
