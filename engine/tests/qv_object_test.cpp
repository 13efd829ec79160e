// Object links and their saved record.
#include "engine/qv_object.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/warning_log.h"
#include "testkit/temp_dir.h"

namespace {

// Checks how qvObject instances link to their neighbours and what is left of those links in the
// ten-byte record they save. Linking puts an object directly behind another, and unlinking joins
// its two neighbours and returns the one that followed. A saved link is reduced to set or not set.
TEST(QvObjectTest, LinkAfterAndUnlink) {
    qvObject a, b, c;
    b.linkAfter(&a);
    c.linkAfter(&a);  // a, c, b
    EXPECT_EQ(a.next(), &c);
    EXPECT_EQ(c.previous(), &a);
    EXPECT_EQ(c.next(), &b);
    EXPECT_EQ(b.previous(), &c);
    EXPECT_EQ(c.unlink(), &b);
    EXPECT_EQ(a.next(), &b);
    EXPECT_EQ(b.previous(), &a);
    EXPECT_EQ(c.next(), nullptr);
    EXPECT_EQ(c.previous(), nullptr);
    EXPECT_EQ(c.unlink(), nullptr);  // unlinked: nothing happens
    EXPECT_EQ(a.unlink(), &b);
    EXPECT_EQ(b.previous(), nullptr);
}

TEST(QvObjectTest, SaveAndLoadKeepOnlyWhetherLinksWereSet) {
    std::FILE* f = std::tmpfile();
    qvObject a, b;
    b.linkAfter(&a);
    a.save(f);
    // Written straight behind the first record, so create() further down continues in the file
    // where load() stopped.
    b.saveAgain(f);
    std::rewind(f);
    unsigned char record[10];
    ASSERT_EQ(std::fread(record, 1, 10, f), 10u);
    EXPECT_EQ(record[0], 0xfe);
    EXPECT_EQ(record[1], 0xff);
    std::rewind(f);
    qvObject loaded;
    loaded.load(f);
    EXPECT_NE(loaded.next(), nullptr);
    EXPECT_EQ(loaded.previous(), nullptr);
    auto created = loaded.create(f);
    EXPECT_EQ(created->next(), nullptr);
    EXPECT_NE(created->previous(), nullptr);
    // Placeholders, not pointers: clear them before the object goes.
    loaded.setNext(nullptr);
    created->setPrevious(nullptr);
    std::fclose(f);
}

TEST(QvObjectTest, IllegalFormatIsFatal) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    auto loadFrom = [](const char* bytes, size_t n) {
        std::FILE* f = std::tmpfile();
        std::fwrite(bytes, 1, n, f);
        std::rewind(f);
        qvObject o;
        o.load(f);
    };
    // The statement runs in a child process, so its exit leaves the test alive to read the log.
    // The first byte is 0xfd where a valid record has 0xfe.
    EXPECT_EXIT(loadFrom("\xfd\xff\0\0\0\0\0\0\0\0", 10), ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(dir.read("warn.log").find("(Illegal format)"), std::string::npos);
    // An empty file ends the same way, since no full record can be read.
    EXPECT_EXIT(loadFrom("", 0), ::testing::ExitedWithCode(kFatalExitCode), "");
}

}  // namespace
