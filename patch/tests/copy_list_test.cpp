// The copy list: its lines, the names it may hold, and the space it needs.
#include "patch/copy_list.h"

#include <gtest/gtest.h>

#include "patch/installer_fatal.h"
#include "patch_test_support.h"
#include "platform/fs.h"

namespace {

using patchtest::Folders;

// Checks the copy list from its smallest rules up: rounding a size to clusters, splitting the text
// into lines, judging a name, and then the space a whole patch needs, computed from real folders
// on disk. The parsing functions answer with a return value and the refused name, so they are
// called directly. computeRequiredSpace ends the installer on a list it cannot use, so those cases
// run as death tests, which match the exit code and the printed text.
TEST(CopyList, SizesAreRoundedUpToWholeClusters) {
    const struct {
        uint64_t bytes;
        double mb;
    } cases[] = {
        {0, 0},
        {1, 0.03125},
        {32768, 0.03125},
        {32769, 0.0625},
        {1048576, 1.0},
        // Sizes past 4 GB keep their high part.
        {(uint64_t(1) << 32) + 1, 4096.03125},
    };
    // A cluster is 32768 bytes, 1/32 MB, so the expected values are exact in binary and can be
    // compared for equality: 32769 bytes take two clusters, 0.0625, and 4 GB and one byte take
    // 131073, which is 4096.03125.
    for (const auto& c : cases) EXPECT_EQ(roundedMB(c.bytes), c.mb) << c.bytes;
}

TEST(CopyList, LinesAreNamesFoldersOrComments) {
    std::vector<ListLine> lines;
    std::string refused;
    ASSERT_TRUE(parseCopyList("data\\a.dat  \t\r\n\r\n   \n;old\\b.dat\nNew\\Deep\\\\\r\n;gone\\\nlast",
                              lines, refused));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].name, "data\\a.dat");
    EXPECT_FALSE(lines[0].folder || lines[0].comment);
    EXPECT_TRUE(lines[1].comment);
    // Both closing backslashes are taken off the name; only the folder flag remembers them.
    EXPECT_EQ(lines[2].name, "New\\Deep");
    EXPECT_TRUE(lines[2].folder);
    EXPECT_TRUE(lines[3].comment && lines[3].folder);
    EXPECT_EQ(lines[4].name, "last");
}

TEST(CopyList, NamesMustStayInsideTheirFolder) {
    const struct {
        const char* name;
        bool inside;
    } cases[] = {
        {"a.dat", true},
        {"data\\sub\\a.dat", true},
        {"data/a..b/c", true},
        {"...\\x", true},
        {"..\\x", false},
        {"data\\..\\..\\x", false},
        {"data/../x", false},
        {"a\\..", false},
        {"\\x", false},
        {"/etc/x", false},
        {"\\\\server\\share\\x", false},
        {"C:\\x", false},
        {"c:x", false},
    };
    // Names are judged part by part: "a..b" and "..." are ordinary parts, while a part that is
    // exactly ".." is refused even in "a\..", which would not leave the folder.
    for (const auto& c : cases) EXPECT_EQ(staysInsideFolder(c.name), c.inside) << c.name;
    // The length is given because a plain literal would end at the zero byte and test only "a".
    EXPECT_FALSE(staysInsideFolder(std::string("a\0b", 3)));

    std::vector<ListLine> lines;
    std::string refused;
    EXPECT_FALSE(parseCopyList("ok.dat\n..\\x\nlater.dat\n", lines, refused));
    EXPECT_EQ(refused, "..\\x");
    // Comments are never acted on and never refused.
    lines.clear();
    EXPECT_TRUE(parseCopyList(";..\\x\n", lines, refused));
    // A name longer than a line may be is refused, not cut.
    lines.clear();
    // The limit itself still passes; one character more is refused.
    EXPECT_TRUE(parseCopyList(std::string(kListLineLimit, 'a'), lines, refused));
    EXPECT_FALSE(parseCopyList(std::string(kListLineLimit + 1, 'a') + "\n", lines, refused));
}

TEST(CopyList, RequiredSpaceCountsWhatThePatchAddsToTheGame) {
    Folders f(patchtest::patchSpec({"one.dat", "big.dat  ", "data\\same.dat", "newfolder\\", ";one.dat",
                                    ";comment folder\\", "missing.dat"},
                                   {{"one.dat", "1"},
                                    {"big.dat", std::string(32769, 'b')},
                                    {"data/same.dat", std::string(40000, 's')}}),
              patchtest::gameSpec({{"DATA/Same.dat", std::string(100, 'o')}}));
    // The blanks after big.dat are dropped, the game's DATA/Same.dat is found in spite of its
    // case, and missing.dat and the commented file add nothing. That makes copyMB 0.15625 and
    // requiredMB 0.1875.
    RequiredSpace space = computeRequiredSpace(f.folders());
    EXPECT_DOUBLE_EQ(space.copyMB, 0.03125 + 0.0625 + 0.0625);
    // The file the game has already frees its own size; the folder and the
    // commented folder take one cluster each.
    EXPECT_DOUBLE_EQ(space.requiredMB, 0.03125 + 0.0625 + (0.0625 - 0.03125) + 0.03125 + 0.03125);
}

using CopyListDeathTest = testing::Test;

TEST_F(CopyListDeathTest, AnUnreadableOrHostileListEndsTheInstaller) {
    Folders f(patchtest::patchSpec({"a.dat", "..\\x"}));
    EXPECT_EXIT(computeRequiredSpace(f.folders()), testing::ExitedWithCode(kInstallerFatalExitCode),
                "\\[224/4/16\\] \nRefused line of the copy list\n \\.\\.\\\\x");
    PatchFolders nowhere{f.patch("missing"), f.gameFolder()};
    EXPECT_EXIT(computeRequiredSpace(nowhere), testing::ExitedWithCode(kInstallerFatalExitCode),
                "\\[222/1/2\\] \nCannot open .*upgrade.lst");
}

// A list padded far past any list (a sparse terabyte) is refused unread,
// before the installer asks anything.
TEST_F(CopyListDeathTest, AListLargerThanAnyListIsRefusedUnread) {
    Folders f(patchtest::patchSpec({"a.dat"}, {{"a.dat", "a"}}));
    ASSERT_TRUE(platform::truncateFile(f.patch(kCopyListFile), uint64_t(1) << 40));
    std::vector<ListLine> lines;
    std::string refused;
    // loadCopyList only reports the size; computeRequiredSpace below turns the same result into
    // the end of the process.
    EXPECT_EQ(loadCopyList(f.patch(kCopyListFile), lines, refused), ListResult::TooLarge);
    EXPECT_TRUE(lines.empty());
    EXPECT_EXIT(computeRequiredSpace(f.folders()), testing::ExitedWithCode(kInstallerFatalExitCode),
                "\\[224/4/1B\\] \nCopy list too large to be a copy list\n .*upgrade.lst");
}

}  // namespace
