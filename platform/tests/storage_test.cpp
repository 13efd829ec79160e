/*
 * Checks that trees of storages and streams survive the way from memory to a compound file and
 * back. A tree is filled through Storage, turned into bytes by commit or toBytes, and read again
 * by open, openLocked or fromBytes. libgsf, used directly, acts as an independent writer and
 * reader, so the format is not judged by the platform code alone. Other tests damage single header
 * or directory fields, or make a commit fail, and check both the result code and what is left on
 * disk.
 */
#include "platform/storage.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/text.h"
#include "testkit/temp_dir.h"

namespace {

using platform::CompoundFile;
using platform::Storage;

// Repeatable test data in which misplaced blocks show. The product i * 31 repeats every 256 bytes,
// so i >> 8 is added to shift each following run by one: with salt 1, byte 0 is 1, byte 256 is 2
// and byte 512 is 3. Two swapped 512-byte sectors therefore compare unequal. Different salts keep
// the streams of one tree apart.
std::vector<uint8_t> pattern(size_t n, uint8_t salt) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 31 + salt + (i >> 8));
    return v;
}

// A file that cannot be read comes back as an empty vector, so a comparison with expected bytes
// fails instead of an empty optional being dereferenced.
std::vector<uint8_t> fileBytes(const std::string& path) {
    return platform::readFile(path).value_or(std::vector<uint8_t>{});
}

// A profile-like tree: streams around the small-block boundary (4096)
// and a large one, a storage of saved games with a game inside.
void fillProfile(Storage& root) {
    // 4095 bytes is the largest size kept in small blocks and 4096 the first kept in ordinary
    // sectors. A failing ASSERT leaves only this function, which must return void for that; the
    // calling test carries on with a partly filled tree.
    ASSERT_EQ(root.writeStream("settings", pattern(4095, 1)), platform::kStorageOk);
    ASSERT_EQ(root.writeStream("$dev_000", pattern(4096, 2)), platform::kStorageOk);
    ASSERT_EQ(root.writeStream("empty", {}), platform::kStorageOk);
    Storage* games = root.createStorage("listofgames", false);
    ASSERT_NE(games, nullptr);
    Storage* game = games->createStorage(platform::cp1251("Игра у моста"), false);
    ASSERT_NE(game, nullptr);
    // 100000 bytes take 196 sectors of 512 bytes, more than the 128 entries of one allocation
    // table sector, so the chain has to be followed across table sectors.
    ASSERT_EQ(game->writeStream("XAI", pattern(100000, 3)), platform::kStorageOk);
    ASSERT_EQ(game->writeStream("env", pattern(17, 4)), platform::kStorageOk);
    ASSERT_NE(game->createStorage("nothing", false), nullptr);
}

TEST(StorageTest, NestedTreeSurvivesCommitAndOpen) {
    testkit::TempDir dir;
    const std::string path = dir.file("driver.pl1");
    {
        // The writing object lives only in this block, so whatever is checked after it comes from
        // the disk and not from memory.
        auto file = CompoundFile::create(path);
        fillProfile(file->root());
        EXPECT_FALSE(platform::fileExists(path));  // nothing before the commit
        ASSERT_EQ(file->commit(), platform::kStorageOk);
    }
    uint32_t result = 1;
    auto file = CompoundFile::open(path, &result);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(result, platform::kStorageOk);

    const Storage& root = file->root();
    std::vector<std::string> names;
    for (const Storage::Entry& e : root.list()) names.push_back(e.name);
    // The list is in name order, not in the order of creation: settings was written first and
    // comes last.
    EXPECT_EQ(names, (std::vector<std::string>{"$dev_000", "empty", "listofgames", "settings"}));
    EXPECT_EQ(*root.readStream("settings"), pattern(4095, 1));
    EXPECT_EQ(*root.readStream("$dev_000"), pattern(4096, 2));
    // A null pointer means there is no such stream, while an empty stream gives a pointer to an
    // empty vector. The two must stay distinct after a round trip.
    ASSERT_NE(root.readStream("empty"), nullptr);
    EXPECT_TRUE(root.readStream("empty")->empty());

    const Storage* games = root.openStorage("listofgames");
    ASSERT_NE(games, nullptr);
    const Storage* game = games->openStorage(platform::cp1251("ИГРА У МОСТА"));  // any case
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(*game->readStream("XAI"), pattern(100000, 3));
    EXPECT_EQ(*game->readStream("env"), pattern(17, 4));
    ASSERT_NE(game->openStorage("nothing"), nullptr);
    EXPECT_TRUE(game->openStorage("nothing")->list().empty());
    // Counts the whole tree without the root itself: four elements at the top, the game, and XAI,
    // env and nothing inside it.
    EXPECT_EQ(root.elementCount(), 8u);
}

TEST(StorageTest, NamesAreCheckedAndMatchedWithoutCase) {
    // The path is never written to, because this test works on the tree in memory and does not
    // commit.
    auto file = CompoundFile::create("unused.pl1");
    Storage& root = file->root();
    // A directory entry has 64 bytes for the name, that is 32 UTF-16 units. One is taken by the
    // terminating zero, which leaves 31 characters.
    const std::string longest(31, 'n');
    EXPECT_EQ(root.writeStream(longest, pattern(3, 0)), platform::kStorageOk);
    // One character too many, no name at all, the four reserved characters and a control
    // character. Permission to replace, the true passed to createStorage, does not get a bad name
    // through.
    for (const std::string& bad :
         {std::string(32, 'n'), std::string(), std::string("a/b"), std::string("a\\b"), std::string("x:"),
          std::string("!x"), std::string("tab\t")}) {
        EXPECT_EQ(root.writeStream(bad, pattern(3, 0)), platform::kStorageInvalidName) << bad;
        uint32_t result = 0;
        EXPECT_EQ(root.createStorage(bad, true, &result), nullptr) << bad;
        EXPECT_EQ(result, platform::kStorageInvalidName);
    }

    ASSERT_EQ(root.writeStream("Settings", pattern(5, 1)), platform::kStorageOk);
    ASSERT_EQ(root.writeStream("SETTINGS", pattern(6, 2)), platform::kStorageOk);  // replaces
    EXPECT_EQ(*root.readStream("settings"), pattern(6, 2));
    // The 31-character stream and a single settings stream; the second spelling did not add an
    // entry.
    EXPECT_EQ(root.list().size(), 2u);

    uint32_t result = 0;
    // Streams and storages share one set of names. With false an existing stream blocks the new
    // storage; with true the storage takes the stream's place.
    EXPECT_EQ(root.createStorage("settings", false, &result), nullptr);
    EXPECT_EQ(result, platform::kStorageAlreadyExists);
    Storage* games = root.createStorage("settings", true, &result);
    ASSERT_NE(games, nullptr);
    EXPECT_FALSE(root.hasStream("settings"));
    ASSERT_EQ(games->writeStream("a", pattern(1, 0)), platform::kStorageOk);
    // Replacement works in one direction only: a stream may not take the place of a storage, as
    // that would drop the whole subtree.
    EXPECT_EQ(root.writeStream("Settings", pattern(1, 0)), platform::kStorageAccessDenied);

    EXPECT_EQ(root.remove("SETTINGS"), platform::kStorageOk);  // with what is below it
    EXPECT_EQ(root.remove("settings"), platform::kStorageFileNotFound);
    // Only the 31-character stream is left. The stream named a went together with its storage,
    // otherwise the count would be 2.
    EXPECT_EQ(root.elementCount(), 1u);
}

// A file made by libgsf itself, as another program would write it.
TEST(StorageTest, ReadsFileWrittenByLibgsf) {
    // libgsf is called directly here, so its types have to be registered before the first object
    // is made.
    gsf_init();
    testkit::TempDir dir;
    const std::string path = dir.file("other.pl1");
    const std::vector<uint8_t> data = pattern(5000, 9);
    {
        GsfOutput* sink = gsf_output_stdio_new(path.c_str(), nullptr);
        ASSERT_NE(sink, nullptr);
        GsfOutfile* ole = gsf_outfile_msole_new(sink);
        GsfOutput* games = gsf_outfile_new_child(ole, "listofgames", TRUE);
        // libgsf takes names as UTF-8, so the literal is passed as it stands; Storage reports the
        // same name in Windows-1251, hence the cp1251 calls below.
        GsfOutput* game = gsf_outfile_new_child(GSF_OUTFILE(games), "Рейс 7", TRUE);
        GsfOutput* xai = gsf_outfile_new_child(GSF_OUTFILE(game), "XAI", FALSE);
        gsf_output_write(xai, data.size(), data.data());
        // Innermost first: children must be closed before the container, whose closing writes the
        // directory and the allocation table. The sink is released last because the container
        // writes into it.
        for (GsfOutput* o : {xai, game, games, GSF_OUTPUT(ole)}) {
            gsf_output_close(o);
            g_object_unref(o);
        }
        g_object_unref(sink);
    }
    auto file = CompoundFile::open(path);
    ASSERT_NE(file, nullptr);
    const Storage* games = file->root().openStorage("listofgames");
    ASSERT_NE(games, nullptr);
    ASSERT_EQ(games->list().size(), 1u);
    EXPECT_EQ(games->list()[0].name, platform::cp1251("Рейс 7"));
    const Storage* game = games->openStorage(platform::cp1251("Рейс 7"));
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(*game->readStream("XAI"), data);
}

// Our Cyrillic names land in the file as UTF-16, which libgsf hands out as
// UTF-8.
TEST(StorageTest, CyrillicNamesAreUtf16InTheFile) {
    // No path is needed, since the bytes are taken with toBytes and nothing is committed.
    auto file = CompoundFile::create("");
    ASSERT_NE(file->root().createStorage(platform::cp1251("Водитель"), false), nullptr);
    const std::vector<uint8_t> bytes = file->toBytes();
    ASSERT_FALSE(bytes.empty());

    gsf_init();
    // FALSE leaves the buffer with the caller: libgsf neither copies nor frees it, so bytes must
    // outlive the input.
    GsfInput* input = gsf_input_memory_new(bytes.data(), static_cast<gsf_off_t>(bytes.size()), FALSE);
    GsfInfile* ole = gsf_infile_msole_new(input, nullptr);
    ASSERT_NE(ole, nullptr);
    ASSERT_EQ(gsf_infile_num_children(ole), 1);
    EXPECT_STREQ(gsf_infile_name_by_index(ole, 0), "Водитель");
    g_object_unref(ole);
    g_object_unref(input);
}

TEST(StorageTest, RefusesFilesThatAreNoCompoundFiles) {
    testkit::TempDir dir;
    auto good = CompoundFile::create("");
    fillProfile(good->root());
    const std::vector<uint8_t> whole = good->toBytes();
    // Makes sure that the cuts below, at 512 bytes and at half the size, really fall inside the
    // file.
    ASSERT_GT(whole.size(), 4096u);

    std::vector<uint8_t> badHeader = whole;
    // The first byte of the signature. Flipping all its bits is certain to change it, whatever it
    // held.
    badHeader[0] ^= 0xFF;
    const std::string text = "[ENV]\r\nsound=on\r\n";
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"text", std::vector<uint8_t>(text.begin(), text.end())},
        {"header only", std::vector<uint8_t>(whole.begin(), whole.begin() + 512)},
        {"cut in the middle", std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2)},
        {"signature damaged", badHeader},
    };
    for (const Case& c : cases) {
        const std::string path = dir.write(std::string(c.what) + ".pl1", c.bytes.data(), c.bytes.size());
        // Set anew for each case, so a code left by the previous one cannot satisfy the check.
        uint32_t result = 0;
        EXPECT_EQ(CompoundFile::open(path, &result), nullptr) << c.what;
        EXPECT_EQ(result, platform::kStorageInvalidHeader) << c.what;
    }
    uint32_t result = 0;
    // An absent file has its own code, which lets a caller tell a missing profile from a damaged
    // one.
    EXPECT_EQ(CompoundFile::open(dir.file("missing.pl1"), &result), nullptr);
    EXPECT_EQ(result, platform::kStorageFileNotFound);
}

// A profile is read only as far as its allocation table reaches: trailing
// bytes, however many, are never read, and a file whose table claims more
// than can be held is refused without being read.
TEST(StorageTest, OnlyWhatTheTablesReachIsRead) {
    testkit::TempDir dir;
    const std::string path = dir.file("driver.pl1");
    {
        auto file = CompoundFile::create(path);
        fillProfile(file->root());
        ASSERT_EQ(file->commit(), platform::kStorageOk);
    }
    const std::vector<uint8_t> whole = fileBytes(path);
    constexpr off_t kTerabyte = 1000000000000;
    // Truncating beyond the end extends the file with a hole that takes no disk space. A file
    // system that does not allow such a size makes the test skip, not fail.
    if (::truncate(path.c_str(), kTerabyte) != 0) GTEST_SKIP() << "no sparse file of 1 TB here";
    uint32_t result = 1;
    auto file = CompoundFile::open(path, &result);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(result, platform::kStorageOk);
    const Storage* games = file->root().openStorage("listofgames");
    ASSERT_NE(games, nullptr);
    const Storage* game = games->openStorage(platform::cp1251("Игра у моста"));
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->readStream("XAI"), nullptr);
    EXPECT_EQ(*game->readStream("XAI"), pattern(100000, 3));

    // The table claims 2^24 sectors of entries: 2^31 sectors of 512 bytes.
    std::vector<uint8_t> claims = whole;
    // The number of allocation table sectors, stored with the low byte first: 00 00 00 01 is
    // 0x01000000, or 2^24. The claimed 2^31 sectors come to 2^40 bytes.
    claims[0x2C] = 0;
    claims[0x2D] = 0;
    claims[0x2E] = 0;
    claims[0x2F] = 1;
    const std::string large = dir.write("large.pl1", claims.data(), claims.size());
    ASSERT_EQ(::truncate(large.c_str(), kTerabyte), 0);
    EXPECT_EQ(CompoundFile::open(large, &result), nullptr);
    EXPECT_EQ(result, platform::kStorageTooLarge);
}

// The names of a file (in UTF-16) the game's Windows-1251 names cannot
// spell are written back as they were when the file is written again,
// however many read alike; names the game gives are its own.
TEST(StorageTest, NamesOutsideWindows1251AreWrittenBackAsTheyWere) {
    gsf_init();
    testkit::TempDir dir;
    const std::string path = dir.file("other.pl1");
    // Characters without a Windows-1251 form read as a question mark, so the first two names both
    // become "Game ?" and the last becomes "GAME ?", which is equal to them when case is ignored.
    // Three storages of the file thus share one readable name.
    const char* names[] = {"Game 中", "Game 日", "Игра", "GAME 中"};
    {
        GsfOutput* sink = gsf_output_stdio_new(path.c_str(), nullptr);
        ASSERT_NE(sink, nullptr);
        GsfOutfile* ole = gsf_outfile_msole_new(sink);
        GsfOutput* games = gsf_outfile_new_child(ole, "listofgames", TRUE);
        std::vector<GsfOutput*> open;
        for (const char* name : names) {
            GsfOutput* game = gsf_outfile_new_child(GSF_OUTFILE(games), name, TRUE);
            GsfOutput* env = gsf_outfile_new_child(GSF_OUTFILE(game), "env", FALSE);
            // Each env stream holds the name of its own storage, so the end of the test can tell
            // whether contents were swapped between names that read alike.
            gsf_output_write(env, std::strlen(name), reinterpret_cast<const guint8*>(name));
            // The child goes in before its parent, and the container last of all, which makes the
            // loop below close them in the order libgsf needs.
            open.insert(open.end(), {env, game});
        }
        open.insert(open.end(), {games, GSF_OUTPUT(ole)});
        for (GsfOutput* o : open) {
            gsf_output_close(o);
            g_object_unref(o);
        }
        g_object_unref(sink);
    }
    {
        auto file = CompoundFile::open(path);
        ASSERT_NE(file, nullptr);
        Storage* games = file->root().openStorage("listofgames");
        ASSERT_NE(games, nullptr);
        std::vector<std::string> listed;
        for (const Storage::Entry& e : games->list()) listed.push_back(e.name);
        // Only one of the three colliding names is listed, yet the commit below must still write
        // all three.
        EXPECT_EQ(listed, (std::vector<std::string>{"Game ?", platform::cp1251("Игра")}));
        // A change between open and commit, so the file is truly written anew with old and new
        // names side by side.
        ASSERT_NE(games->createStorage(platform::cp1251("Новая"), false), nullptr);
        ASSERT_EQ(file->commit(), platform::kStorageOk);
    }
    const std::vector<uint8_t> bytes = fileBytes(path);
    GsfInput* input = gsf_input_memory_new(bytes.data(), static_cast<gsf_off_t>(bytes.size()), FALSE);
    GsfInfile* ole = gsf_infile_msole_new(input, nullptr);
    ASSERT_NE(ole, nullptr);
    GsfInput* games = gsf_infile_child_by_name(ole, "listofgames");
    ASSERT_NE(games, nullptr);
    std::vector<std::string> written;
    for (int i = 0; i < gsf_infile_num_children(GSF_INFILE(games)); ++i)
        written.push_back(gsf_infile_name_by_index(GSF_INFILE(games), i));
    // The order of entries in the directory is not what is tested, so both lists are sorted the
    // same way before they are compared.
    std::sort(written.begin(), written.end());
    std::vector<std::string> expected = {"Game 中", "Game 日", "Игра", "GAME 中", "Новая"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(written, expected);
    for (const char* name : names) {
        GsfInput* game = gsf_infile_child_by_name(GSF_INFILE(games), name);
        ASSERT_NE(game, nullptr) << name;
        GsfInput* env = gsf_infile_child_by_name(GSF_INFILE(game), "env");
        ASSERT_NE(env, nullptr) << name;
        std::string text(static_cast<size_t>(gsf_input_size(env)), '\0');
        gsf_input_read(env, text.size(), reinterpret_cast<guint8*>(text.data()));
        EXPECT_EQ(text, name);
        g_object_unref(env);
        g_object_unref(game);
    }
    g_object_unref(games);
    g_object_unref(ole);
    g_object_unref(input);
}

// The directory entry of `name` in a compound file's bytes (its UTF-16
// name starts the 128-byte entry); npos when there is none.
size_t entryOf(const std::vector<uint8_t>& bytes, const std::string& name) {
    // Widening each char with a zero byte gives UTF-16 for ASCII names only. The two closing zeros
    // are the terminator: ver becomes 76 00 65 00 72 00 00 00 and does not match a longer name
    // that begins with ver.
    std::vector<uint8_t> utf16;
    for (char c : name) {
        utf16.push_back(static_cast<uint8_t>(c));
        utf16.push_back(0);
    }
    utf16.push_back(0);
    utf16.push_back(0);
    // The search starts behind the 512-byte header. Sectors are 512 bytes and hold four entries,
    // so an entry can begin only at a multiple of 128.
    for (size_t at = 512; at + 128 <= bytes.size(); at += 128)
        if (std::equal(utf16.begin(), utf16.end(), bytes.begin() + static_cast<ptrdiff_t>(at))) return at;
    return std::string::npos;
}

// Stores the word with the low byte first, as the format does: 100000, or 0x186A0, becomes A0 86
// 01 00. The caller must leave four bytes of room at the offset.
void putWord(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A directory the reader underneath would read only in part, or walk in a
// loop, is refused as damaged: a profile read in part and written back
// would lose what was left out (one flipped type byte lost every saved
// game), and a loop back to the root leaked inside the reader.
TEST(StorageTest, RefusesDirectoriesThatCannotBeReadWhole) {
    auto good = CompoundFile::create("");
    fillProfile(good->root());
    ASSERT_EQ(good->root().writeStream("ver", pattern(4, 5)), platform::kStorageOk);
    const std::vector<uint8_t> whole = good->toBytes();
    // The undamaged bytes have to be accepted and complete first; otherwise the refusals below
    // would prove nothing about the damage.
    auto back = CompoundFile::fromBytes(whole);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->root().elementCount(), good->root().elementCount());

    const size_t ver = entryOf(whole, "ver");
    const size_t games = entryOf(whole, "listofgames");
    const size_t root = entryOf(whole, "Root Entry");
    ASSERT_NE(ver, std::string::npos);
    ASSERT_NE(games, std::string::npos);
    ASSERT_NE(root, std::string::npos);
    struct Case {
        const char* what;
        // Offset from the start of the file, not from the start of a directory entry.
        size_t at;
        int width;  // 1: a byte, 4: a word
        uint32_t value;
    };
    // Within an entry, 64 is the name length in bytes, 66 the type, 68 and 72 the left and right
    // sibling and 76 the child; links are entry numbers. The root is entry 0, so a sibling of 0
    // leads back to it, and the distance from it divided by 128 gives a storage's own number: 384
    // bytes on is entry 3. A length of 200 exceeds the 64-byte name field. In the header, 0x30
    // holds the first directory sector.
    const Case cases[] = {
        {"a stream's type byte flipped", ver + 66, 1, 0x02 ^ 0x04},  // type 2, one bit flipped
        {"an unknown entry type", games + 66, 1, 7},
        {"a name length past the name", games + 64, 1, 200},
        {"a sibling back to the root", ver + 72, 4, 0},
        {"a sibling back to the root on the left", ver + 68, 4, 0},
        {"a storage that is its own child", games + 76, 4, static_cast<uint32_t>((games - root) / 128)},
        {"the root's child beyond the directory", root + 76, 4, 100000},
        {"the root with a sibling", root + 72, 4, 1},
        {"the directory outside the file", 0x30, 4, 0xFFFFFFF0u},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps exactly one field wrong at a time, so the refusal can
        // be put down to that field.
        std::vector<uint8_t> damaged = whole;
        if (c.width == 1)
            damaged[c.at] = static_cast<uint8_t>(c.value);
        else
            putWord(damaged, c.at, c.value);
        uint32_t result = 0;
        EXPECT_EQ(CompoundFile::fromBytes(damaged, &result), nullptr) << c.what;
        EXPECT_EQ(result, platform::kStorageInvalidHeader) << c.what;
    }
}

// A commit that cannot be written leaves the previous file whole and no
// temporary file behind.
TEST(StorageTest, FailedCommitKeepsTheOldFile) {
    testkit::TempDir dir;
    const std::string folder = dir.path() + "/profiles";
    ASSERT_TRUE(platform::makeDirectory(folder));
    const std::string path = folder + "/driver.pl1";
    auto file = CompoundFile::create(path);
    ASSERT_EQ(file->root().writeStream("settings", pattern(10, 1)), platform::kStorageOk);
    ASSERT_EQ(file->commit(), platform::kStorageOk);
    const std::vector<uint8_t> old = fileBytes(path);
    // Changes only the tree in memory. The file on disk stays at the old bytes until a commit
    // succeeds.
    ASSERT_EQ(file->root().writeStream("XAI", pattern(200000, 2)), platform::kStorageOk);

    auto expectOldFileOnly = [&] {
        EXPECT_EQ(fileBytes(path), old);
        // One match is the profile itself; a temporary file left in the folder would make it two.
        EXPECT_EQ(platform::findFiles(folder + "/*").size(), 1u);
    };

    // A read-only folder (the superuser writes into it all the same).
    ::chmod(folder.c_str(), 0555);
    if (::access(folder.c_str(), W_OK) != 0) {
        EXPECT_NE(file->commit(), platform::kStorageOk);
        expectOldFileOnly();
    }
    ::chmod(folder.c_str(), 0755);

    // A disk that takes only part of the new file.
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // Only the soft limit is lowered, because an unprivileged process may raise that again up to
    // the hard one. 8192 bytes is far less than the 200000-byte stream needs, so the write stops
    // partway.
    small.rlim_cur = 8192;
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
    // the write fail with an error that commit can report.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked only after the limit and the signal handler are restored, so
    // the limit does not affect anything the test framework writes.
    const uint32_t result = file->commit();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, platform::kStorageWriteFault);
    expectOldFileOnly();

    // The failed attempts must not have cost the tree its changes: the same object commits once
    // the obstacles are gone.
    EXPECT_EQ(file->commit(), platform::kStorageOk);
    auto back = CompoundFile::open(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(*back->root().readStream("XAI"), pattern(200000, 2));
}

// One holder of the lock at a time; reading without the lock still works.
TEST(StorageTest, LockedOpenKeepsOthersOutUntilReleased) {
    testkit::TempDir dir;
    const std::string path = dir.file("driver.pl1");
    auto made = CompoundFile::create(path);
    ASSERT_EQ(made->root().writeStream("ver", pattern(4, 4)), platform::kStorageOk);
    ASSERT_EQ(made->commit(), platform::kStorageOk);
    uint32_t result = 0;
    auto first = CompoundFile::openLocked(path, &result);
    ASSERT_NE(first, nullptr);
    // The second attempt comes from the same process, so the lock must also hold between two
    // objects of one program, not just between processes.
    EXPECT_EQ(CompoundFile::openLocked(path, &result), nullptr);
    EXPECT_EQ(result, platform::kStorageLockViolation);
    EXPECT_NE(CompoundFile::open(path), nullptr);
    // Destroying the object gives up the lock; there is no separate unlock call. The next object
    // is a temporary and lets go at the end of its statement.
    first.reset();
    EXPECT_NE(CompoundFile::openLocked(path, &result), nullptr);
    EXPECT_EQ(CompoundFile::openLocked(dir.file("missing.pl1"), &result), nullptr);
    EXPECT_EQ(result, platform::kStorageFileNotFound);
}

}  // namespace
