/*
 * Writes small text tech files, reads them into the global vehicle table and checks the fields,
 * the defaults, the values worked out from them and the exact error messages. A list names the
 * vehicles by class; each one's section is looked up in the list file or in a file of its own, and
 * gear and engine data then go through the speed analysis. Errors arrive through
 * techErrorCallback, collected here so that reading can go on after them. The last tests call the
 * text and engine curve helpers directly.
 */
#include "physics/tech_file.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "physics/engine_curve.h"
#include "physics/tech_values.h"
#include "platform/profile.h"
#include "testkit/tech_file_writer.h"
#include "testkit/temp_dir.h"

namespace tech_file_test {

using testkit::TechClass;

std::vector<std::string> reported;
void collect(const char* text) {
    reported.push_back(text);
}

class TechFileTest : public testing::Test {
protected:
    void SetUp() override {
        reported.clear();
        techErrorCallback = collect;
        platform::profileFlushCache();
    }
    // The callback is global, so it is taken away before a test that does not expect it.
    void TearDown() override { techErrorCallback = nullptr; }

    // Writes the list and reads it; the list file's name as the game gives it.
    void read(const testkit::TechListWriter& list) {
        dir_.write("trucks.tch", list.text());
        platform::profileFlushCache();
        readTechFile(".\\trucks.tch");
    }

    testkit::TempDir dir_{testkit::TempDir::Enter::Yes};
};

TEST_F(TechFileTest, ClassesAndTheirStarts) {
    testkit::TechListWriter list;
    for (const char* name : {"car1", "car2", "car3"}) {
        list.addVehicle(TechClass::Cars, name);
        testkit::addMinimalVehicle(list.ini(), name);
    }
    list.addVehicle(TechClass::Tractors, "tractor", "trucks2.tch");
    testkit::IniWriter other;
    testkit::addMinimalVehicle(other, "tractor");
    dir_.write("trucks2.tch", other.text());
    list.addVehicle(TechClass::Helicopters, "copter");
    testkit::addMinimalVehicle(list.ini(), "copter");
    read(list);
    EXPECT_TRUE(reported.empty()) << reported.front();
    EXPECT_EQ(vehicleCount, 5);
    // Entry 0 is the total, and the entries after it are the first record of each class. A class
    // ends where the next one starts, so an empty class repeats the next start: the cars hold 0 to
    // 2, entry 2 is already 3 with no lorries, and the tractor is record 3.
    const int expected[8] = {5, 0, 3, 3, 4, 4, 4, 5};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(vehicleClassStart[k], expected[k]) << k;
    EXPECT_EQ(vehicleTech[3].vehicleClass, kClassTractors);
    // The file name is stored with the current directory in front, although the list gave it
    // without.
    EXPECT_STREQ(vehicleTech[3].techFile, ".\\trucks2.tch");
    EXPECT_STREQ(vehicleTech[0].techFile, ".\\trucks.tch");  // read from the list file itself
    EXPECT_STREQ(vehicleTech[4].typeName, "copter");
    EXPECT_STREQ(vehicleTech[4].sectionName, "copter");
}

TEST_F(TechFileTest, KeysIntoFieldsAndDefaults) {
    testkit::TechListWriter list;
    list.addVehicle(TechClass::Lorries, "truck");
    list.addVehicle(TechClass::SemiTrailers, "trailer");
    testkit::IniWriter& ini = list.ini();
    // The third argument is the node prefix, which the checks below expect in both prefix and
    // prefixCab.
    testkit::addMinimalVehicle(ini, "truck", "lorry_");
    ini.set("truck", "mass", "8000")
        .set("truck", "OV", "0.5 # 0.7")
        .set("truck", "I", "off")
        .set("truck", "rubber_collision_coeff", "2")
        .set("truck", "slide_collision_coeff", "-1")
        .set("truck", "center_of_cargo_bottom", "1 2 3")
        .set("truck", "tach_with_max_power", "1800")
        .set("truck", "tangViewer", "90")
        .set("truck", "suspension", "0.1 0.2")
        .set("truck", "steering_wheels", "0 0 1 1")
        .set("truck", "trailer_type", "tank")
        .set("truck", "CollisionPlane0", "0 0 1 -2")
        .set("truck", "CollisionPlane1", "0 0 -1 -0.5")
        .set("truck", "Corner_Mark_1", "-1 -2 0")
        .set("truck", "Corner_Mark_2", "1 2 3")
        .set("truck", "Corner_Mark_4", "9 9 9");
    testkit::addMinimalVehicle(ini, "trailer");
    ini.set("trailer", "trailer_type", "PLATFORM");
    read(list);
    ASSERT_TRUE(reported.empty()) << reported.front();
    const _Car_V_STR& t = vehicleTech[0];
    EXPECT_FLOAT_EQ(t.mass, 8000);
    EXPECT_FLOAT_EQ(t.OV.x, 0.5f);
    EXPECT_FLOAT_EQ(t.OV.y, 0.0f);  // '#' keeps the default
    EXPECT_FLOAT_EQ(t.OV.z, 0.7f);
    EXPECT_FLOAT_EQ(t.I.y, 200);  // "off" gives the defaults
    // The out-of-range 2 and -1 are replaced by 0.2 and 0.5 rather than clipped to the nearest
    // limit.
    EXPECT_FLOAT_EQ(t.rubberCollisionCoeff, 0.2f);
    EXPECT_FLOAT_EQ(t.slideCollisionCoeff, 0.5f);
    EXPECT_FLOAT_EQ(t.centerOfCargoBottom.z, 3);
    // Given per minute and kept per second: 1800 / 60 = 30.
    EXPECT_FLOAT_EQ(t.tachWithMaxPower, 30.0f);
    // Given in degrees and kept in radians.
    EXPECT_NEAR(t.tangViewer, 1.5707963f, 1e-6);
    EXPECT_FLOAT_EQ(t.suspension[1], 0.2f);
    // The key held two numbers, so the third entry stays at 0.3.
    EXPECT_FLOAT_EQ(t.suspension[2], 0.3f);
    EXPECT_EQ(t.steeringWheels[0], 0);
    EXPECT_EQ(t.steeringWheels[2], 1);
    EXPECT_EQ(t.steeringWheels[4], 0);
    EXPECT_EQ(t.trailerType, 0);  // a lorry is no trailer
    EXPECT_EQ(vehicleTech[1].trailerType, 2);
    EXPECT_EQ(t.cornerMarkCount, 2);  // the list ends at the first gap
    // The box is spanned by the two counted marks: y runs from -2 to 2, an extent of 4. Mark 4
    // would have stretched it to 11.
    EXPECT_FLOAT_EQ(t.cornerExtent.y, 4);
    EXPECT_FLOAT_EQ(t.cornerMin.x, -1);
    // The distance of the farthest counted mark from the origin, (1, 2, 3): 1 + 4 + 9 = 14 under
    // the root.
    EXPECT_FLOAT_EQ(t.cornerRadius, std::sqrt(14.0f));
    EXPECT_EQ(t.collisionPlaneCount, 2);
    // The nearer of the two planes decides, at 0.5 rather than 2.
    EXPECT_FLOAT_EQ(t.innerRadius, 0.5f);
    EXPECT_FLOAT_EQ(t.collisionPlanes[2][0], 1.0f);
    EXPECT_STREQ(t.prefix, "lorry_");
    EXPECT_STREQ(t.prefixCab, "lorry_");
    EXPECT_STREQ(t.cockpitSpace, "ThereIsNoMoreAnything");
    EXPECT_FLOAT_EQ(t.lowSaddle.z, -0.3f);
    EXPECT_FLOAT_EQ(t.smokeDirection.x, -1.0f);
    EXPECT_EQ(t.horsePower, 150);
    EXPECT_EQ(t.glowwing, 1);
    EXPECT_EQ(t.rsPresent, 0);
    EXPECT_FLOAT_EQ(t.wheelPoints[3].x, 0.6f);
    EXPECT_EQ(t.centerMassFound, 1);
    EXPECT_FLOAT_EQ(t.bodyFrame.row[3].z, 0.5f);
    // The inverse moves back by what the frame moved, so the two heights cancel.
    EXPECT_FLOAT_EQ(t.bodyFrameInverse.row[3].z, -0.5f);
}

TEST_F(TechFileTest, GearTable) {
    testkit::TechListWriter list;
    list.addVehicle(TechClass::Lorries, "four");
    list.addVehicle(TechClass::Lorries, "all");
    testkit::addMinimalVehicle(list.ini(), "four");
    testkit::addMinimalVehicle(list.ini(), "all");
    for (int g = 1; g <= 13; ++g) {
        // One vehicle gets the ratios 9, 8, 7, 6 and no more, the other all thirteen from 13 down
        // to 1.
        if (g <= 4) list.ini().setFloat("four", "gear_trans_coeff" + std::to_string(g), 10 - g);
        list.ini().setFloat("all", "gear_trans_coeff" + std::to_string(g), 14 - g);
    }
    read(list);
    const _Car_V_STR& four = vehicleTech[0];
    // Table indices run one ahead of the gear numbers in the keys: index 1 is neutral, gear 1 sits
    // at index 2, and gear 4 with its ratio 6 at index 5.
    EXPECT_FLOAT_EQ(four.gears[0], -4);
    EXPECT_FLOAT_EQ(four.gears[1], 0);
    EXPECT_FLOAT_EQ(four.gears[5], 6);
    // A missing gear is filled in from the one below it divided by 1.4: 6, then 4.286, then 3.061.
    EXPECT_NEAR(four.gears[6], 6 / 1.4f, 1e-5);
    EXPECT_NEAR(four.gears[7], 6 / 1.4f / 1.4f, 1e-5);
    // Gear 13 is the last key and lands at index 14, with 14 - 13 = 1.
    EXPECT_FLOAT_EQ(vehicleTech[1].gears[14], 1);
    // The economy analysis starts from the highest usable gear index.
    for (const _Car_V_STR* r : {&vehicleTech[0], &vehicleTech[1]}) {
        EXPECT_LE(r->maxGear, 11);
        EXPECT_GT(r->topSpeed, 0.0f);
        EXPECT_GT(r->cruiseSpeed, 0.0f);
        EXPECT_EQ(r->cruiseGear, r->maxGear - 1);
    }
}

TEST_F(TechFileTest, CarsTakeTheirCargoFromTheBody) {
    testkit::TechListWriter list;
    list.addVehicle(TechClass::Cars, "car");
    testkit::addMinimalVehicle(list.ini(), "car");
    list.ini()
        .set("car", "center_of_cargo_bottom", "5 5 5")
        .set("car", "body_mass", "77")
        .set("car", "mass", "1500")
        .set("car", "Corner_Mark_1", "0 0 0")
        .set("car", "Corner_Mark_2", "2 3 6");
    read(list);
    const _Car_V_STR& c = vehicleTech[0];
    // The 5 from the file is not taken for a car.
    EXPECT_FLOAT_EQ(c.centerOfCargoBottom.z, 0.5f);
    // The body_mass of 77 is passed over too; the value is a thousandth of the mass, 1500 / 1000.
    EXPECT_FLOAT_EQ(c.bodyMass, 1.5f);
    EXPECT_FLOAT_EQ(c.cargoAndBodyPickLoad, 400);
    EXPECT_FLOAT_EQ(c.bodyHeight, 2);
    EXPECT_FLOAT_EQ(c.bodySquare, 2);
}

TEST_F(TechFileTest, LongNamesAreCutToTheirFields) {
    testkit::TechListWriter list;
    const std::string longName(29, 'v');
    // The file name has 27 characters, the longest accepted, while the next entry's 28 is one too
    // many.
    list.addVehicle(TechClass::Cars, longName, std::string(27, 'f'));
    list.addVehicle(TechClass::Cars, "other", std::string(28, 'g'));
    testkit::IniWriter file;
    testkit::addMinimalVehicle(file, longName, std::string(28, 'p'));
    dir_.write(std::string(27, 'f'), file.text());
    read(list);
    // A tech file name that would not fit is refused rather than cut into
    // the name of another file.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], ".\\trucks.tch-[CARS]:\n tech file name \"" + std::string(28, 'g') +
                               "\" is longer than 27 characters");
    // The refused entry takes up no record, and the vehicle before it is read as usual.
    EXPECT_EQ(vehicleCount, 1);
    const _Car_V_STR& c = vehicleTech[0];
    EXPECT_EQ(std::string(c.typeName), longName);
    // The two characters put in front do not count towards the 27, so the stored path is 29 long.
    EXPECT_EQ(std::string(c.techFile), ".\\" + std::string(27, 'f'));
    // A prefix of 28 characters is cut to 19 without a message, unlike a file name.
    EXPECT_EQ(std::string(c.prefix), std::string(19, 'p'));
    EXPECT_EQ(std::string(c.prefixCab), std::string(19, 'p'));
    EXPECT_EQ(c.vehicleClass, kClassCars);  // the field after the names is intact
}

// The messages come in the order in which the reader looks up the keys, not the order in which
// they were set: OV complains before rs0. A bad word does not stop the reading, so one pass
// reports all five.
TEST_F(TechFileTest, ErrorsOfTheTechData) {
    testkit::TechListWriter list;
    list.addVehicle(TechClass::Cars, "bad");
    list.ini().set("bad", "rs0", "1 1 1").set("bad", "OV", "1 x2 3").set("bad", "driving_wheels", "1 0x");
    read(list);
    ASSERT_EQ(reported.size(), 5u);
    EXPECT_EQ(reported[0], ".\\trucks.tch-[bad]-OV:\n Non float word \"x2\".");
    EXPECT_EQ(reported[1], ".\\trucks.tch-[bad]:\n Number of rs is less than 4.(1)");
    EXPECT_EQ(reported[2], ".\\trucks.tch-[bad]-driving_wheels:\n Non long word \"0x\".");
    EXPECT_EQ(reported[3], ".\\trucks.tch-[bad]:\n CenterMassInB3D must be defined.");
    EXPECT_EQ(reported[4], "There is no neither car_node nor prefix \"bad\" in  \".\\trucks.tch\"");
}

TEST_F(TechFileTest, TooManyVehicles) {
    testkit::TechListWriter list;
    for (int k = 0; k < 81; ++k) {
        list.addVehicle(TechClass::Lorries, "v" + std::to_string(k));
        testkit::addMinimalVehicle(list.ini(), "v" + std::to_string(k));
    }
    read(list);
    // The surplus vehicle is dropped with a single message that gives the full count of 81, while
    // the table stays at 80.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(
        reported[0],
        "There was exceded the total number of vehicles in the tch-files\nMaximum is 80 but the fact is 81");
    EXPECT_EQ(vehicleCount, 80);
}

// Neither a list nor a cache exists in the fresh directory, and the one message names both.
TEST_F(TechFileTest, MissingListFile) {
    EXPECT_EQ(readTechFile(".\\nothing.tch"), -1);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], "obsolete \".\\vehicle.tech\" and \n\".\\nothing.tch\" not found");
}

TEST(TechValuesTest, TrimSpaces) {
    char a[] = "  ab c  ";
    EXPECT_STREQ(trimSpaces(a), "ab c");
    char b[] = "   ";
    // Text made up of spaces gives null rather than an empty string, so a caller has to check the
    // result before using it.
    EXPECT_EQ(trimSpaces(b), nullptr);
}

TEST(TechValuesDeathTest, WithoutACallbackATechErrorEndsTheProcess) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    techErrorCallback = nullptr;
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test run, and the
    // log it wrote can be read from the shared directory afterwards.
    EXPECT_EXIT(techError("broken tech"), testing::ExitedWithCode(1), "");
    EXPECT_EQ(dir.read("err.log"), "broken tech");
}

TEST(EngineCurveTest, TorqueCurve) {
    EXPECT_FLOAT_EQ(torqueCurve(30, 30, 500, 1), 500);
    // At twice the best tach with a last argument of 2 the torque is 250 / e, about 92.
    EXPECT_NEAR(torqueCurve(60, 30, 500, 2), 250 * std::exp(-1.0f), 1e-3);
    // Below a tenth of the best tach the curve is held level: 0 gives the same torque as 3.
    EXPECT_FLOAT_EQ(torqueCurve(0, 30, 500, 1), torqueCurve(3, 30, 500, 1));
    _Car_V_STR rec{};
    rec.rearAxleCoeff = 5;
    rec.rwheel = 0.5f;
    rec.tachWithMaxPower = 30;
    rec.maxRotMomentum = 500;
    // Index 2 is the one gear with a ratio; neutral at index 1 stays 0, and index 15 lies past the
    // table's last gear at 14.
    rec.gears[2] = 5;
    // Starts at 1 so that the reset to 0 in neutral can be seen.
    float tach = 1;
    EXPECT_EQ(maxSpeedInGear(rec, 1, 1000, &tach), 0.0f);  // neutral
    EXPECT_EQ(tach, 0.0f);
    EXPECT_EQ(maxSpeedInGear(rec, 15, 1000, &tach), 0.0f);
    EXPECT_GT(maxSpeedInGear(rec, 2, 1000, &tach), 0.0f);
    EXPECT_EQ(maxSpeedInGear(rec, 2, 1e9f, &tach), 0.0f);  // too weak to pull
    int gear = 7;
    // A highest index of 1 is neutral, which leaves no forward gear to try; the gear passed in as
    // 7 has to come back as 0.
    rec.maxGear = 1;
    EXPECT_EQ(topSpeed(rec, 1000, &gear, &tach), 0.0f);
    EXPECT_EQ(gear, 0);
}

}  // namespace tech_file_test
