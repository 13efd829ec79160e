/*
 * Exercises the file layer that lets Windows-style paths work on a case-sensitive disk. Names are
 * given with backslashes and in the wrong case, and the tests check which file on disk answers. On
 * top of that matching they cover listing, attributes, whole-file reads and writes, copies,
 * folders, times and the working folder. Most tests build their files in a temporary folder and
 * reach them by relative paths, so the working folder is state they depend on.
 */
#include "platform/fs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

#include "testkit/temp_dir.h"

namespace {

using namespace platform;

// Keeps the order of the listing, so comparing the result also checks how findFiles sorts.
std::vector<std::string> names(const std::vector<FoundFile>& found) {
    std::vector<std::string> out;
    for (const FoundFile& f : found) out.push_back(f.name);
    return out;
}

TEST(FsTest, ResolvesWindowsPaths) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("Common/common.b3d", "x");
    dir.write("truck.ini", "x");
    dir.write("both.txt", "lower");
    dir.write("BOTH.TXT", "upper");
    dir.write("Readme", "1");
    dir.write("README", "2");
    struct {
        const char* given;
        const char* expected;
    } const cases[] = {
        {".\\truck.ini", "./truck.ini"},
        {".\\TRUCK.INI", "./truck.ini"},
        {"COMMON\\COMMON.B3D", "Common/common.b3d"},
        {"common\\\\Common.B3D", "Common/common.b3d"},     // doubled separator
        {"Both.txt", "BOTH.TXT"},                          // several matches: the smallest name
        {"both.txt", "both.txt"},                          // the exact spelling wins
        {"readME", "README"},                              //
        {"COMMON\\new.txt", "Common/new.txt"},             // a new file in an existing folder
        {"NEW\\Sub\\File.txt", "NEW/Sub/File.txt"},        // missing parts keep their spelling
        {"COMMON\\..\\TRUCK.INI", "Common/../truck.ini"},  //
        {"", ""},
    };
    // Each part is matched on its own: in "COMMON\new.txt" the folder is found as "Common", while
    // the file matches nothing and keeps the spelling given. An exact name is preferred to any
    // other match, so "both.txt" stays although "BOTH.TXT" sorts before it.
    for (const auto& c : cases) EXPECT_EQ(resolvePath(c.given), c.expected) << c.given;
    // An absolute path with backslashes comes back with forward slashes, and its last part takes
    // the spelling on disk.
    EXPECT_EQ(resolvePath(toNativeSeparators(dir.path()) + "\\COMMON"), dir.path() + "/Common");
}

TEST(FsTest, OpensAndCreatesFilesThroughMatchedFolders) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("Data/Level.dat", "abc");
    std::FILE* in = openFile(".\\DATA\\LEVEL.DAT", "rb");
    ASSERT_NE(in, nullptr);
    char buffer[4] = {};
    EXPECT_EQ(std::fread(buffer, 1, 3, in), 3u);
    std::fclose(in);
    EXPECT_STREQ(buffer, "abc");

    // The file does not exist yet, but its folder does under another case: the new file must land
    // in "Data", not in a second folder called "data".
    std::FILE* out = openFile("data\\new.log", "wb");
    ASSERT_NE(out, nullptr);
    std::fclose(out);
    EXPECT_TRUE(std::filesystem::exists(dir.file("Data/new.log")));
    EXPECT_EQ(openFile("missing\\x", "rb"), nullptr);
}

TEST(FsTest, MatchesWildcards) {
    struct {
        const char* pattern;
        const char* name;
        bool match;
    } const cases[] = {
        {"*.way", "roads.way", true},
        {"*.way", "ROADS.WAY", true},
        {"*.way", "roads.wayx", false},
        {"*.way", "way", false},
        {"*.way", ".way", true},
        {"mod_*.sch", "MOD_town.SCH", true},
        {"mod_*.sch", "mod_.sch", true},
        {"mod_*.sch", "xmod_a.sch", false},
        {"photo????.tga", "photo0001.tga", true},
        {"photo????.tga", "photo01.tga", false},
        {"*", "", true},
        {"", "", true},
        {"", "a", false},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"**x", "abx", true},
        {"*?", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchWildcard(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(FsTest, ListsMatchingFilesSortedAsTheGameReadsThem) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    for (const char* name : {"b.WAY", "a.way", "_x.way", "C.Way", "notes.wayx", "a.txt", "World/mod_b.sch",
                             "World/MOD_A.SCH", "World/mod.sch"}) {
        dir.write(name, "1234");
    }
    // A folder whose name fits the pattern is listed among the files, so callers have to look at
    // the attributes to tell them apart.
    std::filesystem::create_directory(dir.file("dir.way"));

    const auto ways = findFiles(".\\*.way");
    // The order ignores case by comparing lower-case letters: the underscore (0x5F) comes before
    // "a" (0x61) but would come after "A" (0x41), and "_x.way" is first here.
    EXPECT_EQ(names(ways), (std::vector<std::string>{"_x.way", "a.way", "b.WAY", "C.Way", "dir.way"}));
    EXPECT_EQ(ways[1].size, 4u);
    EXPECT_EQ(ways[1].attributes, kAttributeNormal);
    EXPECT_EQ(ways[4].attributes & kAttributeDirectory, kAttributeDirectory);

    EXPECT_EQ(names(findFiles("WORLD\\mod_*.sch")), (std::vector<std::string>{"MOD_A.SCH", "mod_b.sch"}));
    // The dot (0x2E) sorts before the underscore, which puts "mod.sch" ahead of "MOD_A.SCH".
    EXPECT_EQ(names(findFiles(dir.path() + "\\world\\*.*")),
              (std::vector<std::string>{"mod.sch", "MOD_A.SCH", "mod_b.sch"}));
    EXPECT_EQ(names(findFiles("common\\COMMON.B3D")), std::vector<std::string>{});
    EXPECT_EQ(names(findFiles("A.TXT")), std::vector<std::string>{"a.txt"});
    // A missing folder and a pattern that ends in a separator both give an empty list, not an
    // error.
    EXPECT_TRUE(findFiles("nowhere\\*.way").empty());
    EXPECT_TRUE(findFiles("World\\").empty());
}

TEST(FsTest, ReportsAndChangesAttributes) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("list.tch", "x");
    std::filesystem::create_directory(dir.file("Folder"));
    EXPECT_EQ(fileAttributes("LIST.TCH"), kAttributeNormal);
    EXPECT_EQ(fileAttributes("folder"), kAttributeDirectory);
    EXPECT_EQ(fileAttributes("missing"), std::nullopt);

    EXPECT_TRUE(setReadOnly("list.tch", true));
    // The read-only attribute takes the place of the normal one; the two are not combined.
    EXPECT_EQ(fileAttributes("list.tch"), kAttributeReadOnly);
    EXPECT_FALSE(writeFile("list.tch", "y", 1));  // a read-only file refuses a whole-file write
    EXPECT_EQ(dir.read("list.tch"), "x");
    EXPECT_TRUE(setReadOnly("list.tch", false));
    EXPECT_EQ(fileAttributes("list.tch"), kAttributeNormal);
    EXPECT_FALSE(setReadOnly("missing", true));
}

TEST(FsTest, WritesWholeFilesAtomically) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("Save/game.dat", "old contents");
    ::chmod(dir.file("Save/game.dat").c_str(), 0640);
    const std::string fresh = "new";
    EXPECT_TRUE(writeFile("SAVE\\GAME.DAT", fresh.data(), fresh.size()));
    EXPECT_EQ(dir.read("Save/game.dat"), "new");
    struct stat st;
    ASSERT_EQ(::stat(dir.file("Save/game.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // the old file's permissions are kept

    // The missing folder is not made for the write, which fails instead.
    EXPECT_FALSE(writeFile("nowhere\\x.dat", "a", 1));
    EXPECT_FALSE(writeFile("Save", "a", 1));  // a folder is not replaced
    // No temporary file is left behind.
    EXPECT_EQ(names(findFiles("Save\\*")), std::vector<std::string>{"game.dat"});

    const auto back = readFile("save\\game.dat");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(std::string(back->begin(), back->end()), "new");
    EXPECT_FALSE(readFile("missing.dat").has_value());
    // A null pointer is accepted with a length of 0 and makes an empty file. Reading it back gives
    // a value holding no bytes, unlike a missing file, which gives no value.
    EXPECT_TRUE(writeFile("empty.dat", nullptr, 0));
    EXPECT_EQ(readFile("empty.dat")->size(), 0u);
}

// The oversize reports a test has seen.
std::vector<std::string>& oversizeTexts() {
    // The callback below is handed only the text, so the list has to be reachable without the
    // test. It outlives a single run, which is why the test clears it before use.
    static std::vector<std::string> texts;
    return texts;
}
void keepOversizeText(const char* text) {
    oversizeTexts().push_back(text);
}

// A file read whole is looked at for its size first: one past the limit is
// refused without being read (a sparse terabyte costs nothing), said once,
// and one at the limit is read; a stream with no size (a device) is held to
// the limit as it is read.
TEST(FsTest, WholeFileReadsRefuseWhatPassesTheirLimit) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    setOversizeFileReport(keepOversizeText);
    oversizeTexts().clear();
    dir.write("ten.dat", "0123456789");
    dir.write("huge.dat", "head");
    // The size becomes 2^40 = 1099511627776 bytes, with only the first four ever written.
    ASSERT_TRUE(truncateFile(dir.file("huge.dat"), uint64_t(1) << 40));

    std::vector<uint8_t> bytes;
    EXPECT_EQ(readFileWithin("ten.dat", 10, bytes), WholeFileRead::Read);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123456789");
    EXPECT_TRUE(oversizeTexts().empty());
    // The buffer still holds the ten bytes of the read before; a refused read must empty it, so
    // that old contents are not taken for the file's.
    EXPECT_EQ(readFileWithin("ten.dat", 9, bytes), WholeFileRead::TooLarge);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(readFileWithin("huge.dat", 1 << 20, bytes), WholeFileRead::TooLarge);
    // Asked for twice on purpose: both calls are refused but the file is reported once, so four
    // refusals in this test leave three reports.
    EXPECT_EQ(readFileWithin("huge.dat", 1 << 20, bytes), WholeFileRead::TooLarge);
    EXPECT_EQ(readFileWithin("missing.dat", 10, bytes), WholeFileRead::CannotRead);
    // This device never runs out of bytes, so the read ends only because the limit is checked
    // along the way.
    EXPECT_EQ(readFileWithin("/dev/zero", 100000, bytes), WholeFileRead::TooLarge);
    EXPECT_TRUE(bytes.empty());
    ASSERT_EQ(oversizeTexts().size(), 3u);
    EXPECT_EQ(oversizeTexts()[0], "File too large to read, left as it is: ten.dat (10 bytes, at most 9)");
    EXPECT_EQ(oversizeTexts()[1],
              "File too large to read, left as it is: huge.dat (1099511627776 bytes, at most 1048576)");
    EXPECT_NE(oversizeTexts()[2].find("/dev/zero"), std::string::npos);

    // An open file's bytes left, from its position.
    std::FILE* f = std::fopen(dir.file("huge.dat").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fseek(f, 4, SEEK_SET), 0);
    // From position 4 there are 2^40 - 4 bytes left, which is under the limit of 2^41. With the
    // limit of 2^20 the answer is -1, and in neither case does the position move.
    EXPECT_EQ(bytesLeftWithin(f, uint64_t(1) << 41, "huge.dat"), (int64_t(1) << 40) - 4);
    EXPECT_EQ(bytesLeftWithin(f, 1 << 20, "huge.dat"), -1);
    EXPECT_EQ(std::ftell(f), 4);
    std::fclose(f);
    // The report hook stays set beyond this test, so it is taken out again at the end.
    setOversizeFileReport(nullptr);
}

// A save killed before its rename leaves its full-size temporary file
// beside the target; the next write of that file removes such leftovers,
// but not a temporary file whose write is still under way (it is locked)
// nor files of other names.
TEST(FsTest, WritesRemoveTheLeftoversOfKilledWrites) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("Tester.pl1", "old");
    // The two leftovers have a number, an underscore and a number after ".tmp"; "tmpnotes" does
    // not have that form and must survive.
    dir.write("Tester.pl1.tmp4242_0", std::string(5000, 'x'));
    dir.write("Tester.pl1.tmp4243_17", std::string(5000, 'y'));
    dir.write("Tester.pl1.tmpnotes", "kept");
    dir.write("Other.pl1.tmp4242_1", "kept");
    dir.write("Tester.pl1.tmp4244_2", "under way");
    const int busy = ::open(dir.file("Tester.pl1.tmp4244_2").c_str(), O_RDONLY);
    ASSERT_GE(busy, 0);
    // The lock plays the part of a write still running. LOCK_NB makes the test fail at once, not
    // hang, should the lock be held already.
    ASSERT_EQ(::flock(busy, LOCK_EX | LOCK_NB), 0);

    ASSERT_TRUE(writeFile("Tester.pl1", "new", 3));
    EXPECT_EQ(dir.read("Tester.pl1"), "new");
    EXPECT_EQ(names(findFiles("*")),
              (std::vector<std::string>{"Other.pl1.tmp4242_1", "Tester.pl1", "Tester.pl1.tmp4244_2",
                                        "Tester.pl1.tmpnotes"}));
    ::close(busy);
    // Closing the descriptor released the lock, so this write may now remove the file that the one
    // before had to spare.
    ASSERT_TRUE(writeFile("Tester.pl1", "newer", 5));
    EXPECT_EQ(names(findFiles("Tester.pl1.tmp*")), std::vector<std::string>{"Tester.pl1.tmpnotes"});
}

TEST(FsTest, CopiesRenamesAndRemoves) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("a.txt", "A");
    dir.write("b.txt", "B");
    // Without leave to overwrite, an existing target makes the copy fail and keeps its contents.
    EXPECT_FALSE(copyFile("A.TXT", "b.txt", false));
    EXPECT_EQ(dir.read("b.txt"), "B");
    EXPECT_TRUE(copyFile("A.TXT", "b.txt", true));
    EXPECT_EQ(dir.read("b.txt"), "A");
    EXPECT_TRUE(copyFile("a.txt", "c.txt", false));
    EXPECT_FALSE(copyFile("missing", "d.txt", true));
    // Callers learn the cause from errno, so it is checked before another file call can change it.
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(fileExists("d.txt"));

    EXPECT_TRUE(renameFile("C.TXT", "moved.txt"));
    EXPECT_EQ(dir.read("moved.txt"), "A");
    EXPECT_TRUE(removeFile("MOVED.TXT"));
    EXPECT_FALSE(fileExists("moved.txt"));
    EXPECT_FALSE(removeFile("moved.txt"));
}

// A copy replaces the target whole or not at all: a read-only target is
// replaced, and a stopped copy leaves the old target and no stray file.
TEST(FsTest, CopiesAreWholeOrNotAtAll) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    const std::string big(300000, 'n');
    dir.write("new.dat", big);
    dir.write("old.dat", "old");
    ASSERT_TRUE(setReadOnly("old.dat", true));
    // The flag is already up when the copy starts, so the outcome does not depend on timing. The
    // copy fails with ECANCELED, which tells a stopped copy from a broken one.
    std::atomic<bool> stop{true};
    EXPECT_FALSE(copyFile("new.dat", "old.dat", true, {&stop}));
    EXPECT_EQ(errno, ECANCELED);
    EXPECT_EQ(dir.read("old.dat"), "old");
    stop = false;
    EXPECT_TRUE(copyFile("new.dat", "old.dat", true, {&stop, false}));
    EXPECT_TRUE(flushFileSystem("."));
    EXPECT_EQ(dir.read("old.dat"), big);
    // The two are new.dat and old.dat, after one stopped copy and one finished one.
    EXPECT_EQ(findFiles("*.*").size(), 2u);  // no temporary left beside them
    EXPECT_FALSE(copyFile(".", "folder.dat", true));
    EXPECT_EQ(errno, EISDIR);
}

TEST(FsTest, FindsOneFileByItsName) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("Data/Big.Dat", std::string(70000, 'b'));
    auto file = findFile("data\\BIG.DAT");
    ASSERT_TRUE(file.has_value());
    // The name comes back as it is spelled on disk, not as it was asked for.
    EXPECT_EQ(file->name, "Big.Dat");
    EXPECT_EQ(file->size, 70000u);
    EXPECT_EQ(file->attributes, static_cast<uint32_t>(kAttributeNormal));
    auto folder = findFile("DATA");
    ASSERT_TRUE(folder.has_value());
    // A folder reports size 0, so the size alone cannot tell it from an empty file.
    EXPECT_EQ(folder->size, 0u);
    EXPECT_EQ(folder->attributes & kAttributeDirectory, static_cast<uint32_t>(kAttributeDirectory));
    EXPECT_FALSE(findFile("data\\missing.dat").has_value());
    EXPECT_FALSE(findFile("").has_value());
}

// Within a listing cache, names a folder lacks are matched against one
// listing; changes made through the layer are seen at once.
TEST(FsTest, ListingCacheMatchesAsTheFolderDoes) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("Data/Town.Map", "t");
    dir.write("Data/TOWN.MAP", "T");
    FolderListingCache cache;
    EXPECT_EQ(resolvePath("data\\town.map"), "Data/TOWN.MAP");  // the smallest spelling
    // This miss matters for what follows: had the folder's listing been kept unchanged, the file
    // written next would still seem to be absent.
    EXPECT_FALSE(fileExists("data\\road.map"));
    ASSERT_TRUE(writeFile("Data/Road.Map", "r", 1));
    EXPECT_TRUE(fileExists("data\\road.map"));
    {
        // Caches may be nested; after the inner one ends, lookups under the outer one must still
        // work.
        FolderListingCache inner;
        EXPECT_EQ(resolvePath("DATA\\ROAD.MAP"), "Data/Road.Map");
    }
    EXPECT_EQ(resolvePath("data\\missing"), "Data/missing");
}

TEST(FsTest, KnowsTheProgramsFolder) {
    EXPECT_TRUE(isDirectory(programDirectory()));
}

TEST(FsTest, FoldersSizesAndTimes) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    // All three levels are made in one call.
    EXPECT_TRUE(makeDirectory("F5DIR\\shots\\today"));
    EXPECT_TRUE(isDirectory("f5dir\\SHOTS"));
    EXPECT_TRUE(makeDirectory("F5DIR"));  // already there
    EXPECT_FALSE(isDirectory("missing"));

    dir.write("f.bin", std::string(1000, 'x'));
    EXPECT_EQ(fileSize("F.BIN"), 1000u);
    EXPECT_EQ(fileSize("missing"), std::nullopt);
    EXPECT_TRUE(setFileTime("f.bin", 1000000000.5));
    // The half second has to survive. A double near 10^9 has steps of about 1.2e-7, so a tolerance
    // of 1e-6 allows for rounding and little more.
    EXPECT_NEAR(*fileTime("F.bin"), 1000000000.5, 1e-6);
    EXPECT_EQ(fileTime("missing"), std::nullopt);
}

TEST(FsTest, MakesPathsAbsoluteWithoutThemExisting) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    const std::string here = currentDirectory();
    // None of these folders exist: "world\.." cancels out and "." drops away by the text of the
    // path alone.
    EXPECT_EQ(absolutePath("world\\..\\maps\\.\\europe"), here + "/maps/europe");
    // A separator at the end is kept.
    EXPECT_EQ(absolutePath(".\\"), here + "/");
    EXPECT_EQ(absolutePath("/a/b/../c"), "/a/c");
    EXPECT_GT(freeDiskSpace(".\\"), 0u);
    EXPECT_GT(freeDiskSpace("not\\yet\\there"), 0u);  // the nearest existing folder answers
}

TEST(FsTest, ChangesTheWorkingFolderAndNotesChanges) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    std::filesystem::create_directory(dir.file("Game"));
    const uint64_t before = fileSystemGeneration();
    EXPECT_TRUE(setCurrentDirectory(".\\GAME"));
    EXPECT_EQ(currentDirectory(), dir.path() + "/Game");
    // The number grows when the working folder changes, since relative paths then name other
    // files; anything remembered about them can be checked against it.
    EXPECT_GT(fileSystemGeneration(), before);
    EXPECT_FALSE(setCurrentDirectory("missing"));
}

}  // namespace
