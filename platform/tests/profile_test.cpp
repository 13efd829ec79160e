/*
 * Checks how INI text is looked up, listed, edited and cached, using real files in a temporary
 * folder that each test enters so that relative names resolve there. The rules for reading and
 * writing sit in tables of cases run by a loop; the later tests resize, lock, remove or replace
 * files between calls to see when the cache goes back to the disk. Edits are compared with the
 * file's exact bytes, and often read back as well, because a write may change only the lines it is
 * about. The cache outlives a single call, so a test that changes a file by other means may have
 * to flush it, notify it or wait.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/fs.h"
#include "platform/text.h"
#include "testkit/temp_dir.h"

namespace {

using platform::profileGetInt;
using platform::profileGetString;
using platform::profileWriteString;

// Nearly every line here stands for one parsing rule, and both the look-up test and the listing
// test read it. A key added to the first [ENV] also changes the expected key list and the count of
// seven values.
const char* const kSettings =
    "; settings\r\n"
    "orphan=1\r\n"
    "[ENV]\r\n"
    "  display = 1024x768  \r\n"
    "Language=\"rus\"\r\n"
    "single='x y'\r\n"
    "half=\"open\r\n"
    "empty=\r\n"
    "novalue\r\n"
    "; comment=5\r\n"
    "display=second\r\n"
    "spaced = \" keep \" \r\n"
    "[render] ; trailing\r\n"
    "depth=16\r\n"
    "[ENV]\r\n"
    "late=1\r\n"
    "[  Odd Name  ]\r\n"
    "k=v\r\n";

// One look-up in kSettings. The default is expected when the section or key is missing, but not
// when the key is there with nothing after it.
struct ReadCase {
    const char* section;
    const char* key;
    const char* def;
    // Counts the closing zero of a C buffer: 5 leaves room for "1024" out of "1024x768", and 1
    // leaves room for no text at all. 0 means no limit.
    size_t bufferSize;
    const char* expected;
};

TEST(ProfileTest, ReadsWithWindowsSemantics) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("truck.ini", kSettings);
    const ReadCase cases[] = {
        {"ENV", "display", "d", 0, "1024x768"},      // trimmed; first match wins
        {"env", "DISPLAY", "d", 0, "1024x768"},      // case-insensitive section and key
        {"ENV", "language", "d", 0, "rus"},          // enclosing quotes stripped
        {"ENV", "single", "d", 0, "x y"},            // single quotes too
        {"ENV", "half", "d", 0, "\"open"},           // an unmatched quote stays
        {"ENV", "spaced", "d", 0, " keep "},         // blanks inside quotes stay
        {"ENV", "empty", "d", 0, ""},                // empty value is not the default
        {"ENV", "novalue", "d", 0, ""},              // key without '='
        {"ENV", "; comment", "d", 0, "d"},           // comments are no keys
        {"ENV", "late", "d", 0, "d"},                // a repeated section is not searched
        {"ENV", "orphan", "d", 0, "d"},              // lines before any section belong to none
        {"ENV", "missing", "def  ", 0, "def"},       // default, trailing blanks cut
        {"NOPE", "display", "N", 0, "N"},            // missing section
        {"RENDER", "depth", "d", 0, "16"},           // header with a trailing comment
        {"odd name", "k", "d", 0, "v"},              // section name trimmed
        {"ENV", "display", "d", 5, "1024"},          // cut to bufferSize - 1
        {"ENV", "display", "d", 1, ""},              //
        {"ENV", "missing", "default", 4, "def"},     // the default is cut too
        {" ENV ", " display ", "d", 0, "1024x768"},  // caller's names trimmed
    };
    for (const ReadCase& c : cases) {
        EXPECT_EQ(profileGetString(".\\truck.ini", c.section, c.key, c.def, c.bufferSize), c.expected)
            << "[" << c.section << "] " << c.key << " size " << c.bufferSize;
    }
}

// A missing file is no error: strings and numbers fall back to the caller's default, a negative
// one included, and the lists come back empty.
TEST(ProfileTest, MissingFileGivesDefaults) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    EXPECT_EQ(profileGetString(".\\none.ini", "ENV", "a", "N", 96), "N");
    EXPECT_EQ(profileGetInt(".\\none.ini", "ENV", "a", -7), -7);
    EXPECT_TRUE(platform::profileSectionKeys(".\\none.ini", "ENV").empty());
    EXPECT_TRUE(platform::profileSectionNames(".\\none.ini").empty());
}

// Parsing takes an optional sign and then digits up to the first other character, so "3.9" gives 3
// and "0x10" stops at the x and gives 0. Text without digits is 0, while an empty or blank value
// counts as missing. Values beyond the range of int stop at its limits.
TEST(ProfileTest, ReadsIntegersLikeTheSystem) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("n.ini",
              "[N]\nplain=42\nneg=-17\nplus=+5\ntail=12abc\nword=abc\nhex=0x10\nempty=\nblank=   \n"
              "huge=99999999999\nsmall=-99999999999\nfrac=3.9\n");
    struct {
        const char* key;
        int expected;
    } const cases[] = {
        {"plain", 42},
        {"neg", -17},
        {"plus", 5},
        {"tail", 12},
        {"word", 0},
        {"hex", 0},
        {"empty", 99},
        {"blank", 99},
        {"missing", 99},
        {"huge", 2147483647},
        {"small", -2147483647 - 1},
        {"frac", 3},
    };
    // No value in the file parses to 99, so a result of 99 can only be the default and a 0 can
    // only come from parsing.
    for (const auto& c : cases) EXPECT_EQ(profileGetInt("n.ini", "N", c.key, 99), c.expected) << c.key;
}

// The names are stored as single bytes of code page 1251. Folding only the ASCII letters would
// find neither the section nor the key.
TEST(ProfileTest, CyrillicNamesCompareWithoutCase) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("c.ini", "[" + platform::cp1251("ВОДИТЕЛЬ") + "]\n" + platform::cp1251("Имя") + "=1\n");
    EXPECT_EQ(profileGetString("c.ini", platform::cp1251("водитель"), platform::cp1251("ИМЯ"), "d"), "1");
}

TEST(ProfileTest, ListsKeysAndSections) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("truck.ini", kSettings);
    // Keys come in file order and in the file's spelling. The second display, the comment line and
    // late from the repeated [ENV] are left out, as the single look-ups pass over them too.
    EXPECT_EQ(
        platform::profileSectionKeys("truck.ini", "env"),
        (std::vector<std::string>{"display", "Language", "single", "half", "empty", "novalue", "spaced"}));
    // ENV has two headers but is listed once, at its first place.
    EXPECT_EQ(platform::profileSectionNames("truck.ini"),
              (std::vector<std::string>{"ENV", "render", "Odd Name"}));
    EXPECT_TRUE(platform::profileSectionKeys("truck.ini", "NOPE").empty());
    // A whole section's values as the single look-ups read them: the first
    // of a repeated key, trimmed, quotes stripped.
    const auto values = platform::profileSectionValues("truck.ini", "Env");
    // Stops the test here on a wrong count, because values[0] is read below.
    ASSERT_EQ(values.size(), 7u);
    for (const auto& [key, value] : values)
        EXPECT_EQ(value, profileGetString("truck.ini", "ENV", key, "d")) << key;
    EXPECT_EQ(values[0], (std::pair<std::string, std::string>{"display", "1024x768"}));
    EXPECT_TRUE(platform::profileSectionValues("truck.ini", "NOPE").empty());
}

// One write and the whole file expected after it, byte for byte.
struct WriteCase {
    const char* name;
    // Null means that the file does not exist before the write.
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

// A replaced line is written anew as key=value, so " Sound = 1 " loses its blanks but keeps its
// spelling. A new key goes right after the section's last key, ahead of blank lines and notes.
// Added lines use the file's own kind of break, or CRLF where there is none to copy, as with the
// bare "[A]".
TEST(ProfileTest, WritesKeepEveryOtherByte) {
    const WriteCase cases[] = {
        {"replace keeps the file's key spelling and other lines", "; c\r\n[ENV]\r\n Sound = 1 \r\nx=2\r\n",
         "env", "SOUND", "0", "; c\r\n[ENV]\r\nSound=0\r\nx=2\r\n"},
        {"replace only the first of two", "[A]\nk=1\nk=2\n", "A", "k", "9", "[A]\nk=9\nk=2\n"},
        {"append after the section's last key", "[A]\nk=1\n\n; note\n[B]\nz=1\n", "A", "n", "2",
         "[A]\nk=1\nn=2\n\n; note\n[B]\nz=1\n"},
        {"append to a section without keys", "[A]\r\n[B]\r\n", "A", "n", "2", "[A]\r\nn=2\r\n[B]\r\n"},
        {"append to a last line without a break", "[A]\nk=1", "A", "n", "2", "[A]\nk=1\nn=2\n"},
        {"append to a bare last header", "[A]", "A", "n", "2", "[A]\r\nn=2\r\n"},
        {"missing section goes to the end", "[A]\nk=1\n", "B", "n", "2", "[A]\nk=1\n[B]\nn=2\n"},
        {"missing section after a last line without a break", "[A]\r\nk=1", "B", "n", "2",
         "[A]\r\nk=1\r\n[B]\r\nn=2\r\n"},
        {"append after a last line cut after its CR", "[A]\r\nk=1\r", "A", "n", "2", "[A]\r\nk=1\r\nn=2\r\n"},
        {"missing section after a last line cut after its CR", "[A]\r\nk=1\r", "B", "n", "2",
         "[A]\r\nk=1\r\n[B]\r\nn=2\r\n"},
        {"new file uses CRLF", nullptr, "EFFECTS", "lastp", "Ivan", "[EFFECTS]\r\nlastp=Ivan\r\n"},
        {"empty value", "[A]\nk=1\n", "A", "k", "", "[A]\nk=\n"},
    };
    for (const WriteCase& c : cases) {
        // A new folder for each case, so the case without a file does not find the one before it.
        testkit::TempDir dir(testkit::TempDir::Enter::Yes);
        if (c.before) dir.write("t.ini", c.before);
        EXPECT_TRUE(profileWriteString(".\\t.ini", c.section, c.key, c.value)) << c.name;
        EXPECT_EQ(dir.read("t.ini"), c.after) << c.name;
        // The default "d" differs from every written value, so the empty value is told apart from
        // a key that is not found.
        EXPECT_EQ(profileGetString(".\\t.ini", c.section, c.key, "d"), c.value) << c.name;
    }
}

// A file cut between the CR and LF of its last line: a write that adds a
// line must complete that break, or the CR would become part of the value.
TEST(ProfileTest, WriteAfterABareCarriageReturnKeepsTheLastValue) {
    // "A" adds a key to the section that holds the cut line, "B" adds a whole section after it;
    // both put text behind the bare CR.
    for (const char* section : {"A", "B"}) {
        testkit::TempDir dir(testkit::TempDir::Enter::Yes);
        dir.write("t.ini", "[A]\r\nk=1\r");
        ASSERT_EQ(profileGetString("t.ini", "A", "k", "d"), "1");
        EXPECT_TRUE(profileWriteString("t.ini", section, "n", "2"));
        EXPECT_EQ(profileGetString("t.ini", "A", "k", "d"), "1") << section;
        EXPECT_EQ(profileGetString("t.ini", section, "n", "d"), "2") << section;
    }
}

// Each refused text would read back as something else: a break starts new lines, "k=2" would be
// split at its first '=', and ";k" would become a comment. The file must stay untouched after all
// five.
TEST(ProfileTest, RefusesTextsThatWouldAddLines) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("t.ini", "[A]\nk=1\n");
    EXPECT_FALSE(profileWriteString("t.ini", "A", "k", "1\n[B]\nx=1"));
    EXPECT_FALSE(profileWriteString("t.ini", "A", "k=2", "1"));
    EXPECT_FALSE(profileWriteString("t.ini", "A", "", "1"));
    EXPECT_FALSE(profileWriteString("t.ini", "A", ";k", "1"));
    EXPECT_FALSE(profileWriteString("t.ini", "A]\n[B", "k", "1"));
    EXPECT_EQ(dir.read("t.ini"), "[A]\nk=1\n");
}

TEST(ProfileTest, DeletesKeysAndSections) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("t.ini", "[A]\r\nk=1\r\nj=2\r\n[B]\r\nz=1\r\n\r\n[C]\r\nc=3\r\n");
    EXPECT_TRUE(platform::profileDeleteKey("t.ini", "a", "K"));
    EXPECT_EQ(dir.read("t.ini"), "[A]\r\nj=2\r\n[B]\r\nz=1\r\n\r\n[C]\r\nc=3\r\n");
    EXPECT_TRUE(platform::profileDeleteSection("t.ini", "b"));
    // The section went with its header and the blank line before [C].
    EXPECT_EQ(dir.read("t.ini"), "[A]\r\nj=2\r\n[C]\r\nc=3\r\n");
    // Deleting a key that is not there counts as success.
    EXPECT_TRUE(platform::profileDeleteKey("t.ini", "A", "missing"));
    EXPECT_EQ(profileGetString("t.ini", "C", "c", "d"), "3");
}

// A settings file padded past any settings file's size reads as empty and
// is never written: a write would leave one key in place of everything it
// held. It is said once, however often it is looked at.
TEST(ProfileTest, AFileTooLargeToReadIsLeftAsItIs) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    // Static because the report lambda captures nothing and could not reach a local. Being static
    // it also outlives the test, hence the clear.
    static std::vector<std::string> reports;
    reports.clear();
    platform::setOversizeFileReport([](const char* text) { reports.push_back(text); });
    dir.write("big.ini", "[ENV]\r\nlastp=Victim\r\n");
    // 2^40 is the 1099511627776 bytes expected in the report. Growing the file by truncation
    // leaves its text in front and fills the rest with zeros.
    const uint64_t size = uint64_t(1) << 40;
    ASSERT_TRUE(platform::truncateFile(dir.file("big.ini"), size));
    platform::profileFlushCache();

    for (int look = 0; look < 3; ++look) {
        EXPECT_EQ(profileGetString("big.ini", "ENV", "lastp", "none", 0), "none");
        EXPECT_TRUE(platform::profileSectionNames("big.ini").empty());
    }
    EXPECT_FALSE(profileWriteString("big.ini", "ENV", "lastp", "Other"));
    EXPECT_FALSE(platform::profileWriteStringLater("big.ini", "ENV", "lastp", "Other"));
    // True because the refused write above was not kept back; there is nothing to fail on.
    EXPECT_TRUE(platform::profileFlushWrites());
    struct stat st;
    ASSERT_EQ(::stat(dir.file("big.ini").c_str(), &st), 0);
    EXPECT_EQ(static_cast<uint64_t>(st.st_size), size);
    std::ifstream in(dir.file("big.ini"), std::ios::binary);
    // Only the first 7 bytes are read, the header and its CRLF, as the whole file would not fit in
    // memory.
    std::string head(7, '\0');
    in.read(head.data(), 7);
    EXPECT_EQ(head, "[ENV]\r\n");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("big.ini (1099511627776 bytes"), std::string::npos) << reports[0];

    // Cut back to its own size, it is read and written again.
    ASSERT_TRUE(platform::truncateFile(dir.file("big.ini"), 21));
    // The 21 bytes are "[ENV]" and its CRLF, 7, plus "lastp=Victim" and its CRLF, 14.
    platform::noteFileSystemChange();
    EXPECT_EQ(profileGetString("big.ini", "ENV", "lastp", "none", 0), "Victim");
    EXPECT_TRUE(profileWriteString("big.ini", "ENV", "lastp", "Other"));
    EXPECT_EQ(dir.read("big.ini"), "[ENV]\r\nlastp=Other\r\n");
    // Unhooks the lambda so that later tests do not add to this one's list.
    platform::setOversizeFileReport(nullptr);
}

TEST(ProfileTest, ReadOnlyFileRefusesWrites) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("t.ini", "[A]\nk=1\n");
    ::chmod(dir.file("t.ini").c_str(), 0444);
    // Mode 0444 stops opening the file for writing but not renaming another over it, which needs
    // rights on the folder only. The write has to be refused either way.
    EXPECT_FALSE(profileWriteString("t.ini", "A", "k", "2"));
    EXPECT_EQ(dir.read("t.ini"), "[A]\nk=1\n");
    // The refused 2 must not stay behind in the cache.
    EXPECT_EQ(profileGetString("t.ini", "A", "k", "d"), "1");
}

TEST(ProfileTest, CacheSeesChangesMadeBehindItsBack) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("t.ini", "[A]\nk=1\n");
    EXPECT_EQ(profileGetString("t.ini", "A", "k", "d"), "1");
    dir.write("t.ini", "[A]\nk=22\n");  // another size
    EXPECT_EQ(profileGetString("t.ini", "A", "k", "d"), "22");
    dir.write("t.ini", "[A]\nk=33\n");  // same size, same inode: the change time tells
    EXPECT_EQ(profileGetString("t.ini", "A", "k", "d"), "33");
    platform::removeFile("t.ini");
    EXPECT_EQ(profileGetString("t.ini", "A", "k", "d"), "d");
    dir.write("T.INI", "[A]\nk=4\n");  // reappears with another spelling
    EXPECT_EQ(profileGetString("t.ini", "A", "k", "d"), "4");
}

TEST(ProfileTest, ChangesByAnotherProgramShowAfterTheRecheckInterval) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    // Writes through a plain stream, past the platform layer, so nothing tells the cache about it.
    // The stream closes on return, which puts the text on the disk.
    const auto writeBehind = [&](const char* text) {
        std::ofstream out(dir.file("t.ini"), std::ios::binary | std::ios::trunc);
        out << text;
    };
    writeBehind("[A]\nk=1\n");
    platform::profileFlushCache();
    std::this_thread::sleep_for(std::chrono::milliseconds(80));  // let the file's times settle
    EXPECT_EQ(profileGetString("t.ini", "A", "k", "d"), "1");
    // The new text has the same length as the old, so the size gives no hint of the change.
    writeBehind("[A]\nk=2\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    EXPECT_EQ(profileGetString("t.ini", "A", "k", "d"), "2");
}

// The cache has to tell files apart by folder as well as by the name given, or the second read
// would return the first file's 1.
TEST(ProfileTest, SameNameInAnotherFolderIsAnotherFile) {
    testkit::TempDir first(testkit::TempDir::Enter::Yes);
    first.write("t.ini", "[A]\nk=1\n");
    EXPECT_EQ(profileGetString(".\\t.ini", "A", "k", "d"), "1");
    {
        testkit::TempDir second(testkit::TempDir::Enter::Yes);
        second.write("t.ini", "[A]\nk=2\n");
        EXPECT_EQ(profileGetString(".\\t.ini", "A", "k", "d"), "2");
    }
}

TEST(ProfileTest, FindsTheFileWithoutRegardToCase) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("Data/Truck.INI", "[A]\nk=1\n");
    EXPECT_EQ(profileGetString(".\\DATA\\truck.ini", "A", "k", "d"), "1");
    EXPECT_TRUE(profileWriteString(".\\DATA\\truck.ini", "A", "k", "2"));
    // The write went into the existing file under its own spelling.
    EXPECT_EQ(dir.read("Data/Truck.INI"), "[A]\nk=2\n");
}

}  // namespace
