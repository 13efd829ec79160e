/*
 * Exercises a mapping object that is opened in place and answers with a bool. The same object is
 * opened several times in a row, and its state is followed through isOpen() and size(). For a
 * written mapping, the file is read back once the object has gone out of scope.
 */
#include "platform/file_mapping.h"

#include <gtest/gtest.h>

#include <cstring>

#include "testkit/temp_dir.h"

namespace {

using platform::FileMapping;

TEST(FileMappingTest, MapsWholeFilesReadOnly) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("World/map.rmp", "RESOURCES");
    FileMapping map;
    ASSERT_TRUE(map.openReadOnly(".\\WORLD\\MAP.RMP"));
    ASSERT_EQ(map.size(), 9u);
    EXPECT_EQ(std::memcmp(map.data(), "RESOURCES", 9), 0);

    dir.write("empty.rmp", "");
    EXPECT_TRUE(map.openReadOnly("empty.rmp"));
    EXPECT_TRUE(map.isOpen());
    EXPECT_EQ(map.size(), 0u);
    // A failed open does not keep the empty file mapped before it: the object ends up closed.
    EXPECT_FALSE(map.openReadOnly("missing.rmp"));
    EXPECT_FALSE(map.isOpen());
    EXPECT_FALSE(map.openReadOnly("World"));
}

TEST(FileMappingTest, WritesReachTheFile) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("state.dump", "old contents that are longer than the new size");
    {
        FileMapping map;
        ASSERT_TRUE(map.create(".\\STATE.DUMP", 8));
        ASSERT_EQ(map.size(), 8u);
        EXPECT_EQ(map.data()[0], 0);  // truncated, then zero-filled
        std::memcpy(map.data(), "frame 1", 7);
    }
    EXPECT_EQ(dir.read("state.dump"), std::string("frame 1\0", 8));
    FileMapping map;
    EXPECT_FALSE(map.create("x.dump", 0));
    EXPECT_FALSE(map.create("missing\\x.dump", 8));
    EXPECT_FALSE(map.isOpen());
}

}  // namespace
