#include "testkit/world_cache.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "testkit/sample_world.h"
#include "testkit/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Points the cache at a folder of its own for the test's lifetime.
class CacheVariable {
public:
    explicit CacheVariable(const std::string& folder) {
        if (const char* was = std::getenv(testkit::kWorldCacheVariable)) previous_ = was, had_ = true;
        if (folder.empty())
            unsetenv(testkit::kWorldCacheVariable);
        else
            setenv(testkit::kWorldCacheVariable, folder.c_str(), 1);
    }
    ~CacheVariable() {
        if (had_)
            setenv(testkit::kWorldCacheVariable, previous_.c_str(), 1);
        else
            unsetenv(testkit::kWorldCacheVariable);
    }

private:
    std::string previous_;
    bool had_ = false;
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every file below the folder with its contents, by relative name.
std::map<std::string, std::string> filesBelow(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), root).string()] = readFile(entry.path());
    return files;
}

// A writer that counts its calls: a file, one in a sub-folder, and the
// first dated a day back (as the sample world dates its tech list).
struct CountingWriter {
    int calls = 0;
    std::string text = "first";
    bool operator()(const std::string& folder) {
        ++calls;
        const fs::path root(folder);
        fs::create_directories(root / "sub");
        std::ofstream(root / "a.txt") << text;
        std::ofstream(root / "sub" / "b.txt") << "second";
        fs::last_write_time(root / "a.txt", fs::file_time_type::clock::now() - std::chrono::hours(24));
        return true;
    }
};

TEST(WorldCacheTest, WithoutTheVariableEveryCallerWrites) {
    CacheVariable none("");
    testkit::TempDir one, two;
    CountingWriter writer;
    auto write = [&](const std::string& f) { return writer(f); };
    ASSERT_TRUE(testkit::writeCachedFolder("k", one.path(), write));
    ASSERT_TRUE(testkit::writeCachedFolder("k", two.path(), write));
    EXPECT_EQ(writer.calls, 2);
    EXPECT_EQ(one.read("sub/b.txt"), "second");
}

TEST(WorldCacheTest, AKeyIsWrittenOnceAndCopiedWithItsTimes) {
    testkit::TempDir cache, one, two, other;
    CacheVariable on(cache.path());
    CountingWriter writer;
    auto write = [&](const std::string& f) { return writer(f); };
    ASSERT_TRUE(testkit::writeCachedFolder("k", one.path(), write));
    // A file already there is replaced.
    two.write("a.txt", "old contents");
    ASSERT_TRUE(testkit::writeCachedFolder("k", two.path(), write));
    EXPECT_EQ(writer.calls, 1);
    EXPECT_EQ(two.read("a.txt"), "first");
    EXPECT_EQ(two.read("sub/b.txt"), "second");
    EXPECT_EQ(fs::last_write_time(two.file("a.txt")), fs::last_write_time(cache.file("k/a.txt")));
    EXPECT_LT(fs::last_write_time(two.file("a.txt")),
              fs::file_time_type::clock::now() - std::chrono::hours(23));
    // Each copy is a folder of its own.
    one.write("a.txt", "changed by its test");
    EXPECT_EQ(two.read("a.txt"), "first");

    // Another key has its own contents.
    writer.text = "other";
    ASSERT_TRUE(testkit::writeCachedFolder("k2", other.path(), write));
    EXPECT_EQ(writer.calls, 2);
    EXPECT_EQ(other.read("a.txt"), "other");
}

TEST(WorldCacheTest, AFailedWriteLeavesNoCopyBehind) {
    testkit::TempDir cache, one, two;
    CacheVariable on(cache.path());
    int calls = 0;
    auto failing = [&](const std::string& folder) {
        ++calls;
        std::ofstream(fs::path(folder) / "half.txt") << "half";
        return false;
    };
    EXPECT_FALSE(testkit::writeCachedFolder("k", one.path(), failing));
    CountingWriter writer;
    ASSERT_TRUE(testkit::writeCachedFolder("k", two.path(), [&](const std::string& f) { return writer(f); }));
    EXPECT_EQ(writer.calls, 1);
    EXPECT_FALSE(fs::exists(two.file("half.txt")));
}

// The world a test copies is the one it would have written: nothing in it
// depends on the folder it was first written in.
TEST(WorldCacheTest, TheCachedSampleWorldEqualsAFreshOne) {
    // The test run's cache when there is one (its copy is likely written
    // already), else one of the test's own.
    testkit::TempDir cache, cached, fresh;
    const char* runCache = std::getenv(testkit::kWorldCacheVariable);
    CacheVariable on(runCache && *runCache ? std::string(runCache) : cache.path());
    ASSERT_TRUE(testkit::writeSampleWorld(cached.path(), testkit::kSamplePlayerLorry));
    ASSERT_TRUE(testkit::writeSampleWorldFiles(fresh.path(), testkit::kSamplePlayerLorry));
    const auto want = filesBelow(fresh.path());
    const auto got = filesBelow(cached.path());
    ASSERT_EQ(got.size(), want.size());
    for (const auto& [name, contents] : want) {
        auto it = got.find(name);
        ASSERT_NE(it, got.end()) << name;
        EXPECT_TRUE(it->second == contents) << name << " differs";
    }
    // The tech list keeps its date a day back.
    EXPECT_LT(fs::last_write_time(fs::path(cached.path()) / "trucks.tch"),
              fs::file_time_type::clock::now() - std::chrono::hours(23));
}

}  // namespace
