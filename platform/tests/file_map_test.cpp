/*
 * Exercises file maps handed out as pointers: opening and creating answer null when nothing can be
 * mapped, and a map's bytes are read through data() and changed through writableData(), which is
 * null for a read-only map.
 */
#include "platform/file_map.h"

#include <gtest/gtest.h>

#include <cstring>

#include "testkit/temp_dir.h"

namespace {

using platform::FileMap;

TEST(FileMapTest, MapsWholeFilesReadOnly) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("World/map.rmp", "RESOURCES");
    auto map = FileMap::openReadOnly(".\\WORLD\\MAP.RMP");
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->size(), 9u);
    EXPECT_EQ(std::memcmp(map->data(), "RESOURCES", 9), 0);
    EXPECT_EQ(map->writableData(), nullptr);

    dir.write("empty.rmp", "");
    // An empty file still gives a map, of size 0, so a caller must tell failure by the null
    // pointer and not by the size.
    auto empty = FileMap::openReadOnly("empty.rmp");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->size(), 0u);
    EXPECT_EQ(FileMap::openReadOnly("missing.rmp"), nullptr);
    EXPECT_EQ(FileMap::openReadOnly("World"), nullptr);
}

TEST(FileMapTest, WritesReachTheFile) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("state.dump", "old contents that are longer than the new size");
    {
        auto map = FileMap::createReadWrite(".\\state.dump", 8);
        ASSERT_NE(map, nullptr);
        ASSERT_EQ(map->size(), 8u);
        EXPECT_EQ(map->data()[0], 0);  // truncated, then zero-filled
        std::memcpy(map->writableData(), "frame 1", 7);
        map->flush();
    }
    // Seven bytes were copied into a map of eight, so the file ends with the zero that filled it.
    EXPECT_EQ(dir.read("state.dump"), std::string("frame 1\0", 8));
    EXPECT_EQ(FileMap::createReadWrite("x.dump", 0), nullptr);
    EXPECT_EQ(FileMap::createReadWrite("missing\\x.dump", 8), nullptr);
}

}  // namespace
