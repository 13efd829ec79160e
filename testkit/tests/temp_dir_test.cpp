/*
 * Checks that a scoped temporary folder becomes the working directory, then restores the old one
 * and disappears.
 */
#include "testkit/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

TEST(TempDirTest, EntersAndRemovesItsFolder) {
    std::string before = std::filesystem::current_path().string();
    // Outlives the block, so the path can still be checked once dir is destroyed.
    std::string path;
    {
        testkit::TempDir dir(testkit::TempDir::Enter::Yes);
        path = dir.path();
        EXPECT_EQ(std::filesystem::current_path().string(), path);
        // Nothing creates "sub" beforehand, so write has to make it.
        dir.write("sub/a.txt", "hello");
        EXPECT_EQ(dir.read("sub/a.txt"), "hello");
    }
    EXPECT_EQ(std::filesystem::current_path().string(), before);
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
