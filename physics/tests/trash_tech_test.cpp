/*
 * Feeds generated list files to readTrashTech and checks the global records, class starts and
 * reports it leaves behind. The fixture enters a temporary directory, installs an error callback
 * that collects messages, and removes it after each test. A test fills an ini text, writes it out,
 * drops the profile cache and reads it back. The hull argument decides whether collision planes
 * are computed and stored in the list file or the file is left untouched.
 */
#include "physics/trash_tech.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "physics/tech_values.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "testkit/tech_file_writer.h"
#include "testkit/temp_dir.h"

namespace trash_tech_test {

std::vector<std::string> reported;
void collect(const char* text) {
    reported.push_back(text);
}

class TrashTechTest : public testing::Test {
protected:
    void SetUp() override {
        // The vector is global and outlives a test, so messages of an earlier test have to be
        // dropped.
        reported.clear();
        techErrorCallback = collect;
    }
    void TearDown() override { techErrorCallback = nullptr; }

    void read(const testkit::IniWriter& ini, bool hull = false) {
        dir_.write("trucks.tch", ini.text());
        // The file was written directly and not through the profile functions, so a cached copy
        // from before could otherwise be read.
        platform::profileFlushCache();
        readTrashTech(".\\trucks.tch", hull);
    }

    // Being a member, the directory is entered before SetUp and left after TearDown, so the
    // relative file names hold for the whole test.
    testkit::TempDir dir_{testkit::TempDir::Enter::Yes};
};

TEST_F(TrashTechTest, ClassStarts) {
    testkit::IniWriter ini;
    for (int n : {1, 2, 3, 31}) testkit::addTrashObject(ini, n, 10, "box");
    read(ini);
    ASSERT_TRUE(reported.empty()) << reported.front();
    EXPECT_EQ(trashCount, 4);
    // Sections 1 to 3 fall into class 0 and section 31 into class 1, which therefore starts at
    // record 3. The later classes are empty and start at the total, 4, so a class always ends
    // where the next one starts.
    const int expected[7] = {0, 3, 4, 4, 4, 4, 4};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(trashClassStart[k], expected[k]) << k;
    EXPECT_STREQ(trashTech[3].className, "Class_trash_box31");
    EXPECT_STREQ(trashTech[0].node, "box");
}

TEST_F(TrashTechTest, RecordFields) {
    testkit::IniWriter ini;
    testkit::addTrashObject(ini, 1, 12, "", 1.0);
    ini.set("TECH01", "circular_shadow", "Y").set("TECH01", "texture_Bytes", "16");
    ini.set("TECH01", "rubber_collision_coeff", "1.5").set("TECH01", "CollisionPlane0", "0 0 1 -0.25");
    testkit::addTrashObject(ini, 31, 12, "bin", 1.0);
    testkit::addTrashObject(ini, 41, 12, "sign", 1.0);
    testkit::addTrashObject(ini, 51, 12, "ball", 1.0);  // class 3 keeps its own inertia
    ini.set("TECH51", "I", "1 2 3");
    read(ini);
    ASSERT_TRUE(reported.empty()) << reported.front();
    ASSERT_EQ(trashCount, 4);
    const TrashBoxTech& box = trashTech[0];
    EXPECT_STREQ(box.node, "AnmObj0201");
    EXPECT_EQ(box.circularShadow, 2);
    EXPECT_EQ(box.textureBytes, 16);
    // The 1.5 from the file is not taken over; the record holds 0.2 instead.
    EXPECT_FLOAT_EQ(box.rubberCollisionCoeff, 0.2f);
    EXPECT_EQ(box.cornerMarkCount, 8);
    EXPECT_FLOAT_EQ(box.cornerExtent.x, 2);
    // Inertia of a solid box: mass 12 / 12 times the sum of two squared edges, 4 + 4, gives 8.
    EXPECT_NEAR(box.I.x, 12 * 0.083333336f * 8, 1e-4);
    EXPECT_EQ(box.footprintCount, 4);
    EXPECT_FLOAT_EQ(box.footprint[0].x, -1);
    EXPECT_FLOAT_EQ(box.footprint[0].y, 1);
    EXPECT_EQ(box.collisionPlaneCount, 1);
    // The inner radius is the distance of the plane from the origin, taken from its offset of
    // -0.25.
    EXPECT_FLOAT_EQ(box.innerRadius, 0.25f);
    const TrashBoxTech& ball = trashTech[3];
    // A class 3 record uses the inertia from its section, and its fields derived from corners stay
    // zero.
    EXPECT_FLOAT_EQ(ball.I.y, 2);
    EXPECT_FLOAT_EQ(ball.cornerRadius, 0);
    EXPECT_FLOAT_EQ(ball.cornerMin.x, 0);
    EXPECT_EQ(ball.footprintCount, 0);
}

TEST_F(TrashTechTest, Reports) {
    testkit::IniWriter ini;
    testkit::addTrashObject(ini, 1, 12, "flat", 1.0);
    ini.set("TECH01", "Corner_Mark_2", "1 1 -1");
    // With mark 3 off, the marks reach from -1 to -0.8 in z, so the box is 0.2 high and trips the
    // minimum of 1.
    ini.set("TECH01", "Corner_Mark_1", "-1 -1 -0.8");
    ini.set("TECH01", "Corner_Mark_3", "off");
    testkit::addTrashObject(ini, 31, 12);  // no node outside class 0
    read(ini);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0],
              "error while reading [TECH01] and making TB_Inertia: x<1||y<1||z<1 "
              "\n(x=2.000000,y=2.000000,z=0.200000)");
    EXPECT_EQ(reported[1], "in the .\\trucks.tch there is NO any node in the section [TECH31]");
}

TEST_F(TrashTechTest, HullPlanesAreWrittenIntoTheListFile) {
    testkit::IniWriter ini;
    testkit::addTrashObject(ini, 1, 12, "cube", 0.5);
    // A cube needs planes 0 to 5 only, so an entry with a higher index has to be removed or it
    // would survive as part of the new hull.
    ini.set("TECH01", "CollisionPlane7", "1 0 0 -9");  // left from an older hull
    dir_.write("trucks.tch", ini.text());
    platform::setReadOnly("trucks.tch", true);
    platform::profileFlushCache();
    readTrashTech(".\\trucks.tch", true);
    EXPECT_EQ(trashTech[0].collisionPlaneCount, 6);
    // Each face of the cube lies half an edge, 0.5, from the centre.
    EXPECT_NEAR(trashTech[0].innerRadius, 0.5f, 1e-5);
    EXPECT_EQ(platform::profileGetString("trucks.tch", "TECH01", "CollisionPlane7", ""), "");
    // The user's read-only flag is back once the planes are written.
    EXPECT_TRUE(*platform::fileAttributes("trucks.tch") & platform::kAttributeReadOnly);
}

TEST_F(TrashTechTest, WithoutTheHullTheListFileIsLeftAlone) {
    testkit::IniWriter ini;
    testkit::addTrashObject(ini, 1, 12, "cube", 0.5);
    dir_.write("trucks.tch", ini.text());
    const std::string before = dir_.read("trucks.tch");
    platform::setReadOnly("trucks.tch", true);
    platform::profileFlushCache();
    readTrashTech(".\\trucks.tch", false);
    EXPECT_EQ(trashTech[0].collisionPlaneCount, 0);
    // The whole text is compared, so even a rewrite with the same values but another layout would
    // fail.
    EXPECT_EQ(dir_.read("trucks.tch"), before);
    EXPECT_TRUE(*platform::fileAttributes("trucks.tch") & platform::kAttributeReadOnly);
    platform::setReadOnly("trucks.tch", false);
}

TEST_F(TrashTechTest, AtMost35Records) {
    testkit::IniWriter ini;
    for (int n = 1; n <= 29; ++n) testkit::addTrashObject(ini, n, 1, "b");
    for (int n = 31; n <= 38; ++n) testkit::addTrashObject(ini, n, 1, "b");
    read(ini);
    // The file has 29 + 8 = 37 sections. Sections 1 to 29 and 31 to 36 fill the 35 places, so
    // section 37 is the first without room. It is reported once, and section 38 adds no second
    // message.
    EXPECT_EQ(trashCount, 35);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].rfind("[TECH37] - ", 0), 0u);
}

}  // namespace trash_tech_test
