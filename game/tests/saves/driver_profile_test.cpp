// Driver profiles: the new profile's file, names, the "settings" stream,
// the device streams and the profile list of the game folder.
#include "game/saves/driver_profile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "engine/warning_log.h"
#include "platform/fs.h"
#include "testkit/profile_writer.h"
#include "testkit/temp_dir.h"

namespace {

namespace tp = testkit::profile;

// Checks driver profiles on disk and their streams in memory. Profiles are opened by bare driver
// name and found as .pl1 files in the working folder, so the tests that touch files first enter a
// temporary one. Expected bytes come from the testkit's own profile writer, which keeps the
// reading and writing code from being checked only against itself. The settings and device stream
// tests work on byte vectors or a storage root without opening a profile by name.
TEST(DriverProfile, NewProfileIsACompoundFileWithSettingsVersionAndNoGames) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    auto created = openDriverFile("Ann", kProfileCreate);
    fillNewProfile(created->root(), {3, 44});
    // The bytes reach the file with the commit, so it must succeed before the file is read back.
    ASSERT_EQ(created->commit(), platform::kStorageOk);

    const auto bytes = platform::readFile("./Ann.pl1");
    ASSERT_TRUE(bytes && bytes->size() >= 8);
    // Compound files begin with these eight bytes; they are compared raw, without the storage
    // code.
    const std::vector<uint8_t> signature{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    EXPECT_EQ(std::vector<uint8_t>(bytes->begin(), bytes->begin() + 8), signature);

    auto back = openDriverFile("Ann", kProfileRead);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(*back->root().readStream(kSettingsStream), tp::settingsStream(3, 44));
    EXPECT_EQ(profileFormat(back->root()), kProfileFormat);
    ASSERT_TRUE(back->root().hasStorage(kGamesStorage));
    EXPECT_TRUE(savedGameNames(back->root()).empty());
    // Opening for reading gives null for a missing profile.
    EXPECT_EQ(openDriverFile("Nobody", kProfileRead), nullptr);
}

// A profile padded far beyond what its tables reach (a terabyte, sparse)
// opens with its saved games; one whose tables claim more than can be read
// is left as it is, said once in the log, and the game goes on.
TEST(DriverProfile, AProfileLargerThanMemoryIsReadAsFarAsItsTablesReach) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    setWarningLogName(dir.file("warn.log").c_str());
    tp::Profile profile;
    profile.games = {tp::soundGame("Trip", 10, 0.5)};
    std::vector<uint8_t> bytes = tp::profileBytes(profile);
    constexpr off_t kTerabyte = 1000000000000;
    dir.write("Victim.pl1", bytes.data(), bytes.size());
    // Growing the file this way leaves a hole that takes no disk space; a file system that can't
    // do so skips the test.
    if (::truncate("Victim.pl1", kTerabyte) != 0) GTEST_SKIP() << "no sparse file of 1 TB here";
    // Byte 0x2F is the highest of the little-endian four-byte count at 0x2C, so a 1 here adds 1 <<
    // 24 = 16,777,216 sectors. Victim is already written and keeps its true count.
    bytes[0x2F] = 1;  // an allocation table of 2^24 sectors and more
    dir.write("Huge.pl1", bytes.data(), bytes.size());
    ASSERT_EQ(::truncate("Huge.pl1", kTerabyte), 0);

    auto victim = openDriverFile("Victim", kProfileRead);
    ASSERT_NE(victim, nullptr);
    EXPECT_EQ(savedGameNames(victim->root()), std::vector<std::string>{"Trip"});
    EXPECT_EQ(openDriverFile("Huge", kProfileRead), nullptr);
    EXPECT_EQ(openDriverFile("Huge", kProfileReadWrite), nullptr);
    // The log's name is set back before the temporary folder goes, so later warnings don't aim at
    // a path inside it.
    setWarningLogName("warn.log");
    const std::string log = dir.read("warn.log");
    const std::string said = "Driver profile too large to read, left as it is: ./Huge.pl1";
    ASSERT_NE(log.find(said), std::string::npos) << log;
    // The second search starts one character past the first hit; finding nothing proves that two
    // refused openings, in two modes, wrote one message.
    EXPECT_EQ(log.find(said, log.find(said) + 1), std::string::npos) << "said once";
}

TEST(DriverProfile, NamesThatWouldLeaveTheGameFolderAreRefused) {
    for (const char* good : {"Ann", "Jean-Luc", "a.b", "Водитель", "x y"})
        EXPECT_TRUE(validDriverName(good)) << good;
    // Path separators, the drive colon, wildcards, quotes, control characters and names made of
    // dots alone are refused, while a dot inside a name is fine.
    for (const char* bad :
         {"", ".", "..", "../x", "a/b", "a\\b", "c:x", "a*", "a?", "a\"b", "<a>", "a|b", "a\tb", "a\x7f"})
        EXPECT_FALSE(validDriverName(bad)) << bad;
    // 32 characters is the longest name taken.
    EXPECT_TRUE(validDriverName(std::string(32, 'n')));
    EXPECT_FALSE(validDriverName(std::string(33, 'n')));
    EXPECT_EQ(stripBlanks("  Ann B \t"), "Ann B");
    EXPECT_EQ(stripBlanks(" \t "), "");
}

TEST(DriverProfile, SettingsStreamIsCheckedAndMayHoldTheLogoAlone) {
    // The stream holds the logo, then the photo, as four-byte little-endian numbers: {2, 0, 0, 0}
    // is logo 2 with no photo. A number that is missing or cut short leaves the caller's value,
    // while one out of range (logo 8, photo 51, or -1) becomes the default.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int logo, photo;
    } cases[] = {
        {"both", tp::settingsStream(7, 50), 7, 50},
        {"logo alone", {2, 0, 0, 0}, 2, 9},
        {"empty", {}, 1, 9},
        {"logo 8 and photo 51", tp::settingsStream(8, 51), kDefaultLogo, kDefaultPhoto},
        {"negative", tp::settingsStream(-1, -1), kDefaultLogo, kDefaultPhoto},
        {"three bytes", {3, 0, 0}, 1, 9},
    };
    for (const Case& c : cases) {
        // Starting from 1 and 9 makes a value left alone visible in the result.
        DriverLook look{1, 9};
        readSettingsStream(c.bytes, look);
        EXPECT_EQ(look.logo, c.logo) << c.what;
        EXPECT_EQ(look.photo, c.photo) << c.what;
    }
}

TEST(DriverProfile, DeviceStreamsAreNumberedWithoutGapsAndReusedInPlace) {
    auto file = platform::CompoundFile::create("");
    platform::Storage& root = file->root();
    // Equal sizes but different fill bytes, so a record read back shows which write it came from.
    const std::vector<uint8_t> a(376, 1), b(376, 2), c(376, 3), d(376, 4);
    EXPECT_FALSE(writeDeviceRecord(root, "Wheel", a, false));  // mode 2 without a stream
    ASSERT_TRUE(writeDeviceRecord(root, "Wheel", a, true));
    ASSERT_TRUE(writeDeviceRecord(root, "Pad", b, true));
    ASSERT_TRUE(writeDeviceRecord(root, "KEYBOARD only", c, true));
    EXPECT_EQ(openDeviceStream(root, "Wheel"), 0);
    EXPECT_EQ(openDeviceStream(root, "Pad"), 1);
    EXPECT_EQ(openDeviceStream(root, "KEYBOARD only"), 2);
    EXPECT_EQ(openDeviceStream(root, "pad"), -1);  // exact comparison
    ASSERT_TRUE(writeDeviceRecord(root, "Stick", d, true));
    EXPECT_EQ(openDeviceStream(root, "Stick"), 3);

    // Updating needs no leave to create: the record is replaced in its own stream, so Pad keeps
    // number 1 and the count stays at four.
    ASSERT_TRUE(writeDeviceRecord(root, "Pad", d, false));
    EXPECT_EQ(openDeviceStream(root, "Pad"), 1);
    EXPECT_EQ(root.list().size(), 4u);
    EXPECT_EQ(*readDeviceRecord(root, "Pad"), d);
    // Number 1 is stored under the three-digit name $dev_001, with the device's name beside its
    // record.
    EXPECT_EQ(*root.readStream("$dev_001"), tp::deviceStream("Pad", d));
    EXPECT_FALSE(readDeviceRecord(root, "Mouse").has_value());

    // The search stops at the first missing number.
    root.remove("$dev_001");
    // Streams 000, 002 and 003 remain; the search passes 000, misses 001 and gives up before it
    // reaches the keyboard's 002.
    EXPECT_EQ(openDeviceStream(root, "KEYBOARD only"), -1);
    // A new device takes the first free number, here 1, which closes the gap.
    ASSERT_TRUE(writeDeviceRecord(root, "Mouse", a, true));
    EXPECT_EQ(openDeviceStream(root, "Mouse"), 1);
}

TEST(DriverProfile, ProfileListCutsOnlyTheExtension) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    tp::writeProfile("Ann", {});
    tp::writeProfile("a.b", {});
    dir.write("notes.txt", "x");
    // Neither the extension in capitals nor a folder with the right extension may appear in the
    // list.
    dir.write("Bob.PL1", "x");
    platform::makeDirectory("./folder.pl1");
    std::vector<std::string> names = listProfiles();
    // Sorted because the order of the listing is not part of what is checked.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Ann", "a.b"}));
}

}  // namespace
