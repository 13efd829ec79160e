/*
 * Checks the binary cache vehicle.tech against the text files it is made from. Reading the list
 * and its roadside objects fills the global tables and leaves the cache in the temporary
 * directory; the tests then change its bytes, size or file times and load it back. Loading goes in
 * two steps, vehicles first and roadside objects second, and techCacheValid tells whether the
 * result may be used. Because the tables are global, tests clear them or plant marker values
 * before loading, to tell loaded data from leftovers.
 */
#include "physics/tech_cache.h"

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "physics/tech_file.h"
#include "physics/tech_values.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "testkit/tech_file_writer.h"
#include "testkit/temp_dir.h"

namespace tech_cache_test {

using testkit::TechClass;

std::vector<std::string> reported;
// The callback is a plain function pointer and cannot carry a fixture, hence the list at namespace
// scope.
void collect(const char* text) {
    reported.push_back(text);
}

class TechCacheTest : public testing::Test {
protected:
    // Two lorries share truck.tch, while the car's section sits in the list file itself. The
    // lorries are entered first, yet the table is ordered by class, so the car becomes record 0
    // and the lorries follow from record 1.
    void SetUp() override {
        reported.clear();
        techErrorCallback = collect;
        testkit::TechListWriter list;
        list.addVehicle(TechClass::Lorries, "truck", "truck.tch");
        list.addVehicle(TechClass::Lorries, "truck2", "truck.tch");
        list.addVehicle(TechClass::Cars, "car");
        testkit::addMinimalVehicle(list.ini(), "car");
        list.ini().set("car", "mass", "1234");
        testkit::addTrashObject(list.ini(), 1, 50, "box");
        testkit::addTrashObject(list.ini(), 31, 60, "bin");
        testkit::IniWriter truck;
        testkit::addMinimalVehicle(truck, "truck");
        testkit::addMinimalVehicle(truck, "truck2");
        truck.set("truck", "mass", "9000");
        dir_.write("trucks.tch", list.text());
        dir_.write("truck.tch", truck.text());
        // Sources written long ago.
        platform::setFileTime("trucks.tch", now_ - 1000);
        platform::setFileTime("truck.tch", now_ - 1000);
        // Tests reuse the same file names, so text held by the profile reader from an earlier test
        // must be dropped.
        platform::profileFlushCache();
    }
    void TearDown() override { techErrorCallback = nullptr; }

    // A failed ASSERT here leaves this helper but not the test that called it.
    void build() {
        ASSERT_EQ(readTechFile(".\\trucks.tch"), 0);
        readTrashTech(".\\trucks.tch", false);
        ASSERT_TRUE(reported.empty()) << reported.front();
    }
    static void clearTables() {
        vehicleCount = 0;
        trashCount = 0;
        for (auto& r : vehicleTech) r = _Car_V_STR{};
        for (auto& t : trashTech) t = TrashBoxTech{};
    }
    // The vehicle part must load before the roadside part is tried; the && skips the second when
    // the first fails.
    bool load() { return loadTechCache() && loadTrashCache(); }

    testkit::TempDir dir_{testkit::TempDir::Enter::Yes};
    // Taken once per test, so the ages of all files are measured from the same moment.
    double now_ = static_cast<double>(std::time(nullptr));
};

TEST_F(TechCacheTest, RoundTrip) {
    build();
    // Taken before the tables are cleared; the topSpeed values loaded later are compared with this
    // copy.
    std::vector<uint8_t> vehiclesBefore(reinterpret_cast<uint8_t*>(vehicleTech),
                                        reinterpret_cast<uint8_t*>(vehicleTech) + sizeof vehicleTech);
    clearTables();
    ASSERT_TRUE(load());
    EXPECT_TRUE(techCacheValid);
    EXPECT_EQ(vehicleCount, 3);
    EXPECT_EQ(vehicleClassStart[2], 1);
    EXPECT_FLOAT_EQ(vehicleTech[0].mass, 1234);
    EXPECT_FLOAT_EQ(vehicleTech[1].mass, 9000);
    EXPECT_STREQ(vehicleTech[2].sectionName, "truck2");
    EXPECT_EQ(trashCount, 2);
    EXPECT_EQ(trashClassStart[1], 1);
    EXPECT_STREQ(trashTech[1].node, "bin");
    for (int k = 0; k < vehicleCount; ++k) {
        EXPECT_FLOAT_EQ(vehicleTech[k].topSpeed,
                        reinterpret_cast<_Car_V_STR*>(vehiclesBefore.data())[k].topSpeed);
    }
    // The file's layout: the list path, then the record size at its place.
    std::string bytes = dir_.read("vehicle.tech");
    // The large block is 40 bytes of head plus 80 records of 2416 bytes, 193320 in all; unused
    // records are stored too, so three vehicles take the same room there as eighty.
    ASSERT_EQ(bytes.size(), 4 + 13 + 193320 + 4 * 3 + 4 + 32 + 35 * 876u);
    EXPECT_EQ(bytes[0], 13);
    // The path has 12 characters; the stored 13 bytes include its terminating zero.
    EXPECT_EQ(bytes.substr(4, 13), std::string(".\\trucks.tch", 13));
    // The head begins at 17, after the 4-byte length and the 13-byte path, and numbers are stored
    // low byte first.
    EXPECT_EQ(static_cast<uint8_t>(bytes[17 + 4]), 0x70);  // 2416 = 0x970
    EXPECT_EQ(static_cast<uint8_t>(bytes[17 + 5]), 0x09);
    // Past the head and one whole record, this reads a name inside record 1, the first lorry.
    EXPECT_EQ(bytes.substr(17 + 40 + 2416 + 2272, 6), std::string("truck\0", 6));
}

TEST_F(TechCacheTest, NewerSourcesInvalidate) {
    build();
    struct Case {
        const char* what;
        const char* file;
        double age;  // seconds before now
        bool valid;
    } cases[] = {
        {"untouched", nullptr, 0, true},
        {"tech file changed after the cache", "truck.tch", -100, false},
        {"tech file changed within 10 s before it", "truck.tch", 5, false},
        {"list changed within 10 s before it", "trucks.tch", 5, false},
        {"list changed after", "trucks.tch", -50, false},
    };
    for (const Case& c : cases) {
        // All three times are set anew for each case. The cache is stamped now_, so a source of
        // age 5 lies within the 10 s margin and is refused, age -100 lies after the cache and is
        // refused, and sources 1000 s old pass.
        platform::setFileTime("vehicle.tech", now_);
        platform::setFileTime("trucks.tch", now_ - 1000);
        platform::setFileTime("truck.tch", now_ - 1000);
        if (c.file) platform::setFileTime(c.file, now_ - c.age);
        EXPECT_EQ(loadTechCache(), c.valid) << c.what;
        EXPECT_EQ(techCacheValid, c.valid) << c.what;
    }
}

TEST_F(TechCacheTest, WithoutAnySourceTheCacheStands) {
    build();
    platform::setFileTime("vehicle.tech", now_);
    platform::removeFile("truck.tch");
    EXPECT_FALSE(loadTechCache());  // some tech files there, others not
    // With the list gone as well there is no source left to compare with, and the cache is
    // accepted as it is.
    platform::removeFile("trucks.tch");
    clearTables();
    EXPECT_TRUE(load());
    EXPECT_EQ(vehicleCount, 3);
}

// A cache padded past the largest the format describes (up to a sparse
// terabyte) is not read: not used, the tables left alone, said in the log.
TEST_F(TechCacheTest, ACacheLargerThanAnyCacheIsNotRead) {
    build();
    const uint64_t sizes[] = {kMaxTechCacheBytes + 1, uint64_t(1) << 40};
    for (const uint64_t size : sizes) {
        SCOPED_TRACE(size);
        ASSERT_TRUE(platform::truncateFile("vehicle.tech", size));
        // Resizing touches the file's time, so it is set again to leave the size as the reason for
        // refusal.
        platform::setFileTime("vehicle.tech", now_);
        clearTables();
        EXPECT_FALSE(loadTechCache());
        EXPECT_FALSE(techCacheValid);
        EXPECT_EQ(vehicleCount, 0);
        EXPECT_NE(dir_.read("warn.log")
                      .find("vehicle.tech (" + std::to_string(size) + " bytes, at most " +
                            std::to_string(kMaxTechCacheBytes) + ")"),
                  std::string::npos)
            << dir_.read("warn.log");
    }
}

TEST_F(TechCacheTest, DamagedCacheLeavesTheTablesAlone) {
    build();
    const std::string good = dir_.read("vehicle.tech");
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string badCount = good;
    badCount[17 + 8] = 81;  // vehicle count beyond the table
    std::string badSize = good;
    // Clearing the low byte turns the record size 0x970 into 0x900, or 2304.
    badSize[17 + 4] = 0;
    std::string badPath = good;
    // One more than the 199 characters to which a list path is cut when written.
    badPath[0] = static_cast<char>(200);
    std::string badRecord = good;
    badRecord[17 + 40 + 872] = 21;  // 21 corner marks in the first record
    std::string badGear = good;
    badGear[17 + 40 + 148] = 14;  // a top-speed gear number past the last gear
    std::vector<Case> cases = {{"empty", ""},
                               {"truncated", good.substr(0, good.size() / 2)},
                               {"count", badCount},
                               {"record size", badSize},
                               {"path length", badPath},
                               {"record", badRecord},
                               {"gear", badGear}};
    for (const Case& c : cases) {
        dir_.write("vehicle.tech", c.bytes);
        platform::setFileTime("vehicle.tech", now_);
        // Neither 7 nor 42 comes from the cache, so a load that fails after writing part of the
        // tables would be noticed.
        vehicleCount = 7;
        vehicleTech[0].mass = 42;
        EXPECT_FALSE(loadTechCache()) << c.what;
        EXPECT_EQ(vehicleCount, 7) << c.what;
        EXPECT_FLOAT_EQ(vehicleTech[0].mass, 42) << c.what;
    }
    // A cut roadside part leaves the vehicle part usable but is not used.
    dir_.write("vehicle.tech", good.substr(0, good.size() - 10));
    platform::setFileTime("vehicle.tech", now_);
    EXPECT_TRUE(loadTechCache());
    EXPECT_FALSE(loadTrashCache());
    EXPECT_FALSE(techCacheValid);
}

TEST_F(TechCacheTest, LongListPathIsCut) {
    build();
    std::vector<int32_t> times;
    // The cut path fills its 199 bytes without a terminating zero, unlike the short path in
    // RoundTrip, so the parser has to go by the length.
    std::vector<uint8_t> bytes = serialiseVehicleCache(std::string(250, 'x'), 5, times);
    EXPECT_EQ(bytes[0], 199);
    TechCacheImage image;
    ASSERT_TRUE(parseTechCache(bytes.data(), bytes.size(), image));
    EXPECT_EQ(image.listPath, std::string(199, 'x'));
}

}  // namespace tech_cache_test
