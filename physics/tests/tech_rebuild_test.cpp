/*
 * Runs one rebuild from start to finish in a temporary directory. A vehicle list and one vehicle
 * file are loaded, extra collision points and a hull box are written for the vehicle, and the
 * rebuild is then finished. The two hooks collect the requested wait and the closing message in
 * vectors, which are checked afterwards together with the loaded tables.
 */
#include "physics/tech_rebuild.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "physics/tech_cache.h"
#include "physics/tech_file.h"
#include "physics/tech_values.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "testkit/tech_file_writer.h"
#include "testkit/temp_dir.h"

namespace {

std::vector<uint32_t> waits;
std::vector<std::string> ends;
void recordWait(uint32_t ms) {
    waits.push_back(ms);
}
void recordEnd(const char* text) {
    ends.push_back(text);
}
void ignoreTechError(const char*) {}

TEST(TechRebuildTest, WritesTheKeysWaitsRebuildsAndAsksForARestart) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    techErrorCallback = ignoreTechError;
    testkit::TechListWriter list;
    list.addVehicle(testkit::TechClass::Lorries, "truck", "truck.tch");
    testkit::addTrashObject(list.ini(), 1, 5, "box");
    testkit::IniWriter truck;
    testkit::addMinimalVehicle(truck, "truck");
    dir.write("trucks.tch", list.text());
    dir.write("truck.tch", truck.text());
    // The vehicle file is read-only from the start, so writing the keys has to get past the flag
    // and set it again.
    platform::setReadOnly("truck.tch", true);
    platform::profileFlushCache();
    ASSERT_EQ(readTechFile(".\\trucks.tch"), 0);

    const qvVector add[2] = {{1, 2, 3}, {4, 5, 6}};
    qvVector box[8];
    int k = 0;
    for (int sx = -1; sx <= 1; sx += 2)
        for (int sy = -1; sy <= 1; sy += 2)
            for (int sz = -1; sz <= 1; sz += 2) box[k++] = qvVector(sx * 1.0f, sy * 2.0f, sz * 1.5f);
    // The corners form a box with half-sizes 1, 2 and 1.5, so the hull has six faces and six
    // planes are returned.
    EXPECT_EQ(writeVehicleCollisionKeys(vehicleTech[0], add, 2, box, 8), 6);
    EXPECT_TRUE(*platform::fileAttributes("truck.tch") & platform::kAttributeReadOnly);

    waits.clear();
    ends.clear();
    setTechRebuildHooks({recordWait, recordEnd});
    finishTechRebuild(".\\trucks.tch");
    setTechRebuildHooks({});
    techErrorCallback = nullptr;
    platform::setReadOnly("truck.tch", false);

    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0], 12000u);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(platform::cp1251ToUtf8(ends[0]),
              "Необходимо запуститься ещё раз из-за пересборки vehicles.tech");
    // The record must hold what was passed in: two points, the second ending in 6, and one plane
    // per box face.
    EXPECT_EQ(vehicleTech[0].addColPointCount, 2);
    EXPECT_FLOAT_EQ(vehicleTech[0].addColPoints[1].z, 6);
    EXPECT_EQ(vehicleTech[0].collisionPlaneCount, 6);
    EXPECT_EQ(trashCount, 1);
    EXPECT_TRUE(platform::fileExists("vehicle.tech"));
}

}  // namespace
