// The tech list file and the vehicles' tech files.
#include "physics/tech_file.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/ini.h"
#include "physics/engine_curve.h"
#include "physics/tech_cache.h"
#include "physics/tech_shape.h"
#include "physics/tech_values.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace {

// Turns the list file and the tech files it names into the vehicle table, and then into the
// vehicle part of the cache. readTechFile first walks the class sections, giving each accepted
// vehicle a cleared record with its class, names and file path, and only then calls
// readCarTechRecord for the records in turn. That function reads the keys of one section and
// derives further figures from them, so many of its steps rely on values stored a few steps
// earlier.
constexpr float kDegrees = 0.017453292222222222f;
// Passed as the default so that an absent key can be told from a present one. At 21 characters it
// fits both buffers below; a buffer that cut it would break the comparisons.
constexpr const char* kNothing = "ThereIsNoMoreAnything";
constexpr size_t kListNameBuffer = 30;  // list names: at most 29 characters
constexpr size_t kNodeNameBuffer = 29;  // prefixes and node names: at most 28
constexpr int kHighestGearIndex = 11;

const char* const kClassSections[kVehicleClassCount] = {"CARS",          "LORRIES",  "TRACTORS",
                                                        "SEMI-TRAILERS", "TRAILERS", "HELICOPTERS"};

struct Reader {
    const char* section;
    const char* file;

    float f(const char* key, double def) const { return readIniFloat(section, key, def, file); }
    int i(const char* key, int def) const { return readIniInt(section, key, def, file); }
    bool vec(const char* key, const qvVector& def, qvVector* out) const {
        return readTechVec3(section, key, def, out, file);
    }
    std::string text(const char* key, const char* def, size_t buffer) const {
        return platform::profileGetString(file, section, key, def, buffer);
    }
};

// Replaces a value outside 0 to 1 instead of pulling it to the nearest end: 1.3 with a replacement
// of 0.2 gives 0.2, not 1.
float clampCoeff(float v, float replacement) {
    return v < 0.0f || v > 1.0f ? replacement : v;
}

bool equalsNoCase(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t k = 0; k < n; ++k)
        if (platform::cp1251ToUpper(static_cast<unsigned char>(a[k])) !=
            platform::cp1251ToUpper(static_cast<unsigned char>(b[k])))
            return false;
    return true;
}

}  // namespace

// The caller must have set vehicleClass and sectionName: the section name selects the keys, and
// the class decides how the cargo and trailer figures are read.
void readCarTechRecord(_Car_V_STR& rec, const std::string& techFile) {
    const char* file = techFile.c_str();
    const std::string sectionName(rec.sectionName);
    Reader r{sectionName.c_str(), file};

    // Engine and drive line.
    rec.mass = r.f("mass", 1000);
    rec.maxRotMomentum = r.f("maxrotmomentum", 500);
    rec.breakPower = r.f("breakpower", 6000);
    rec.rwheel = r.f("rwheel", 0.3);
    rec.rwheel1 = r.f("rwheel1", 0.3);
    rec.frontWheelThickness = r.f("front_wheel_thickness", 0.2);
    rec.rearWheelThickness = r.f("rear_wheel_thickness", 0.4);
    rec.airPressCoeff = r.f("air_press_coeff", 0.3);
    rec.airResistCoeff = r.f("air_resist_coeff", 0.3);
    rec.airSideResistCoeff = r.f("air_side_resist_coeff", 0.8);
    // Scaled by 1/60, so the default 1200 is stored as 20; the engine friction below uses the
    // scaled value.
    rec.tachWithMaxPower = r.f("tach_with_max_power", 1200) * 0.016666668f;
    rec.rearAxleCoeff = r.f("rear_axle_coeff", 5);

    rec.gears[0] = r.f("reverse_trans_coeff", -4);
    rec.gears[1] = 0.0f;
    rec.maxGear = 1;
    bool gap = false;
    for (int i = 2; i < kTechGearCount; ++i) {
        // Index 0 is the reverse ratio and index 1 is zero, so key number i - 1 goes into
        // gears[i]: gear_trans_coeff1 lands in gears[2]. The default of -100 marks an absent key.
        float g = r.f(techKey("gear_trans_coeff%d", i - 1).c_str(), -100);
        if (g < -99.0f) {
            g = static_cast<float>(rec.gears[i - 1] * 0.7142857142857143);
            // Only the first gap sets maxGear: with gear_trans_coeff1 to 5 present and 6 absent, i
            // is 7 here and maxGear becomes 7, a gear whose ratio is 5/7 of the one before. The
            // loop goes on so that the later slots get a ratio too.
            if (!gap) rec.maxGear = i < kHighestGearIndex ? i : kHighestGearIndex;
            gap = true;
        }
        rec.gears[i] = g;
    }
    if (!gap) rec.maxGear = kHighestGearIndex;
    // With the defaults this is 500 * 0.2 / (2 * 20) = 2.5.
    rec.engineFriction = rec.maxRotMomentum * 0.2f / (2.0f * rec.tachWithMaxPower);

    // Economy cruise and fuel figures.
    int gear = rec.maxGear;
    // gear goes in as the highest gear and comes back as the economy gear, which replaces maxGear.
    // The tach, throttle and speed found here feed fuelTime and are handed to cruiseFuel by
    // address later, so fuelTime has to be worked out in between.
    rec.cruiseSpeed = economyGear(rec, rec.mass, &gear, &rec.cruiseTach, &rec.cruiseThrottle);
    rec.maxGear = gear;
    rec.kilometrage = r.f("kilometrage", 50);
    // The default grows with the mass: 1000 gives 10 and, after the division, 1. With 50 for
    // kilometrage the default tank is then 50.
    rec.fuelConsumption = r.f("fuelConsumption", rec.mass * 0.001 * 10) / 10.0f;
    rec.tank = r.f("tank", rec.fuelConsumption * rec.kilometrage);
    rec.fuelTime = rec.cruiseThrottle * rec.tank /
                   (rec.fuelConsumption * rec.cruiseSpeed * 0.001f / (rec.cruiseTach / rec.tachWithMaxPower));
    rec.topSpeedFuelUse =
        topSpeedFuel(rec, rec.mass, &rec.topSpeedGear, &rec.topSpeedTach, &rec.topSpeed, &rec.topSpeedRange);
    // The cruise search starts again from the economy gear found above.
    rec.cruiseGear = rec.maxGear;
    // Replaces the consumption read from the file, and takes the cruise figures and the
    // kilometrage by address; cruiseTime is therefore computed after it.
    rec.fuelConsumption = cruiseFuel(rec, rec.mass, &rec.cruiseGear, &rec.cruiseTach, &rec.cruiseSpeed,
                                     &rec.kilometrage, &rec.cruiseThrottle);
    rec.topSpeedTime = rec.topSpeedRange * 1000.0f / rec.topSpeed;
    rec.cruiseTime = rec.kilometrage * 1000.0f / rec.cruiseSpeed;

    // Viewer, inertia, wheels and suspension.
    r.vec("OV", qvVector(0, 0, 0.5f), &rec.OV);
    rec.tangViewer = r.f("tangViewer", -0.125) * kDegrees;
    r.vec("I", qvVector(500, 200, 500), &rec.I);
    const qvVector rsDefaults[4] = {
        {-0.6f, 1, -0.2f}, {0.6f, 1, -0.2f}, {-0.6f, -1, -0.2f}, {0.6f, -1, -0.2f}};
    int rsCount = 0;
    for (int k = 0; k < 4; ++k)
        if (r.vec(techKey("rs%d", k).c_str(), rsDefaults[k], &rec.wheelPoints[k])) ++rsCount;
    for (int k = 4; k < kTechWheelSlots; ++k) rec.wheelPoints[k] = qvVector();
    // No rs key at all is accepted silently and leaves rsPresent at 0; only a partial set is
    // reported.
    if (rsCount > 0 && rsCount < 4) {
        std::string text = techFile + "-[" + sectionName + "]:\n Number of rs is less than 4.(" +
                           std::to_string(rsCount) + ")";
        techError(text.c_str());
    }
    rec.rsPresent = rsCount == 4 ? 1 : 0;
    readIniFloatsFill(r.section, "suspension", 0.3f, rec.suspension, file, kTechWheelSlots);
    for (float& v : rec.reserved716) v = 0.0f;
    readIniFloatsFill(r.section, "ks", 12500.0f, rec.ks, file, kTechWheelSlots);
    readIniFloatsFill(r.section, "cs", 1.0f, rec.cs, file, kTechWheelSlots);
    rec.rubberCollisionCoeff = clampCoeff(r.f("rubber_collision_coeff", 0.5), 0.2f);
    rec.slideCollisionCoeff = clampCoeff(r.f("slide_collision_coeff", 0.5), 0.5f);
    readTechLongs(r.section, "driving_wheels", 1, rec.drivingWheels, file, kTechWheelSlots);
    readTechLongs(r.section, "touching_road_wheels", 1, rec.touchingRoadWheels, file, kTechWheelSlots);
    const int steeringDefaults[kTechWheelSlots] = {1, 1, 0, 0, 0, 0, 0, 0};
    readIniLongs(r.section, "steering_wheels", steeringDefaults, rec.steeringWheels, file, kTechWheelSlots);

    // Body frame and collision figures.
    qvVector centre;
    bool centreFound = r.vec("CenterMassInB3D", qvVector(), &centre);
    if (!centreFound) {
        std::string text = techFile + "-[" + sectionName + "]:\n CenterMassInB3D must be defined.";
        techError(text.c_str());
    }
    rec.bodyFrame = translationMatrix(centre);
    rec.bodyFrameInverse = inverse(rec.bodyFrame);
    rec.centerMassFound = centreFound ? 1 : 0;
    r.vec("CollisionCenter", qvVector(), &rec.collisionCenter);
    rec.collisionRadius = r.f("CollisionRadius", 1);
    rec.horsePower = r.i("horse_power", 150);
    rec.price = r.i("price", 10000);
    rec.glowwing = readIniShort(r.section, "glowwing", 1, file);

    // Coupling.
    r.vec("lowSaddle", qvVector(0, -2, 0), &rec.lowSaddle);
    // The 0.3 is taken off the default as well as off a given value, so a default topSaddle ends
    // at z = -1.3.
    rec.lowSaddle.z -= 0.3f;
    r.vec("topSaddle", qvVector(0, 2, -1), &rec.topSaddle);
    rec.topSaddle.z -= 0.3f;
    rec.shiftSaddle = r.f("shiftSaddle", 0);
    r.vec("TowHook", qvVector(0, -3, 0), &rec.towHook);
    r.vec("Coupler", qvVector(0, 2, 0), &rec.coupler);
    rec.couplerLength = r.f("CouplerLength", 2);

    // Numbered points and the box of the corner marks.
    rec.wheelCornerMarkCount =
        readTechPoints(r.section, file, "Corner_Mark_W%d", 1, kMaxWheelCornerMarks, rec.wheelCornerMarks);
    // The corner marks count from 1 and the AddColPnts keys from 0; writeVehicleCollisionKeys
    // numbers its keys to match.
    rec.cornerMarkCount =
        readTechPoints(r.section, file, "Corner_Mark_%d", 1, kMaxCornerMarks, rec.cornerMarks);
    rec.addColPointCount =
        readTechPoints(r.section, file, "AddColPnts%d", 0, kMaxAddColPoints, rec.addColPoints);
    // Has to follow the reading of the corner marks and collisionCenter; the body size defaults
    // and innerRadius below depend on it.
    const CornerBox box = cornerBox(rec.cornerMarks, rec.cornerMarkCount, rec.collisionCenter);
    rec.cornerMin = box.min;
    rec.cornerMax = box.max;
    rec.cornerExtent = box.extent;
    rec.cornerRadius = box.radius;

    // Cargo.
    if (rec.vehicleClass == kClassCars) {
        rec.cargoAndBodyPickLoad = r.f("cargo_and_body_pick_load", 400);
        rec.centerOfCargoBottom = centre;
        rec.bodyMass = rec.mass * 0.001f;
        rec.bodyHeight = r.f("body_height", rec.cornerExtent.z / 3.0f);
        // The default is a third of the box's footprint: extents of 1.8 by 4.5 give 2.7.
        rec.bodySquare = r.f("body_square", rec.cornerExtent.x * rec.cornerExtent.y / 3.0f);
    } else {
        rec.cargoAndBodyPickLoad = r.f("cargo_and_body_pick_load", 6000);
        r.vec("center_of_cargo_bottom", qvVector(), &rec.centerOfCargoBottom);
        rec.bodyMass = r.f("body_mass", 1000);
        rec.bodyHeight = r.f("body_height", 2);
        rec.bodySquare = r.f("body_square", 10);
    }

    // Collision planes.
    rec.innerRadius = rec.cornerRadius;
    rec.collisionPlaneCount = readCollisionPlanes(r.section, file, rec.collisionPlanes, kMaxCollisionPlanes,
                                                  rec.collisionCenter, &rec.innerRadius);

    // Cameras, smoke, lamps.
    rec.tvCameraCount =
        readTechPoints(r.section, file, "tvCameraPosition%d", 1, kMaxTvCameras, rec.tvCameraPositions);
    r.vec("tvCameraRightConer", qvVector(), &rec.tvCameraRightConer);
    r.vec("SmokePosition", qvVector(0, 0, 20), &rec.smokePosition);
    r.vec("SmokeDirection", qvVector(-1, 0, 0), &rec.smokeDirection);
    r.vec("SmokePosition2", qvVector(0, 0, 20), &rec.smokePosition2);
    // Without its own key the second direction takes over the first, so it is read after it; both
    // are normalized only afterwards.
    r.vec("SmokeDirection2", rec.smokeDirection, &rec.smokeDirection2);
    rec.smokeDirection.normalize();
    rec.smokeDirection2.normalize();
    r.vec("flame_place", qvVector(), &rec.flamePlace);
    r.vec("Fara_FL", qvVector(), &rec.faraFL);
    r.vec("Fara_FR", qvVector(), &rec.faraFR);
    r.vec("Fara_BLs", qvVector(), &rec.faraBLs);
    r.vec("Fara_BL", qvVector(), &rec.faraBL);
    r.vec("Fara_BRs", qvVector(), &rec.faraBRs);
    r.vec("Fara_BR", qvVector(), &rec.faraBR);

    // Node names.
    std::string prefix = r.text("prefix", kNothing, kNodeNameBuffer);
    if (prefix == kNothing) {
        // car_node is the fallback for prefix, and only when both are absent is the vehicle
        // reported.
        prefix = r.text("car_node", kNothing, kNodeNameBuffer);
        if (prefix == kNothing) {
            std::string text =
                "There is no neither car_node nor prefix \"" + sectionName + "\" in  \"" + techFile + "\"";
            techError(text.c_str());
        }
    }
    copyField(rec.prefix, sizeof rec.prefix, prefix);
    copyField(rec.prefixCopy, sizeof rec.prefixCopy, rec.prefix);
    copyField(rec.prefixCab, sizeof rec.prefixCab, r.text("prefixCab", rec.prefix, kNodeNameBuffer));
    rec.wheelCount = 0;
    rec.nodeLoaderValue = 0;
    copyField(rec.cockpitSpace, sizeof rec.cockpitSpace, r.text("cockpit_space", kNothing, kNodeNameBuffer));

    // Instruments, cab and lamp beams.
    float scale[2];
    const float tachDefault[2] = {50, 240};
    readIniFloats(r.section, "TachScale", tachDefault, scale, file, 2);
    rec.tachScale[0] = scale[0] * 1.6666666f;
    rec.tachScale[1] = scale[1] * kDegrees;
    const float speedDefault[2] = {100, 240};
    readIniFloats(r.section, "SpeedScale", speedDefault, scale, file, 2);
    // Kilometres per hour to metres per second: 100 gives 27.78.
    rec.speedScale[0] = static_cast<float>(scale[0] * 0.2777777777777778);
    rec.speedScale[1] = scale[1] * kDegrees;
    const float fuelDefault[2] = {1, 90};
    readIniFloats(r.section, "FuelScale", fuelDefault, scale, file, 2);
    // An angle per unit of the scale: 90 degrees over 1 gives 1.571 radians.
    rec.fuelScale = (1.0f / scale[0]) * scale[1] * kDegrees;
    r.vec("CabRWindow", qvVector(1.75f, 2, 5), &rec.cabRWindow);
    r.vec("CabLWindow", qvVector(1.75f, 0.5f, 5), &rec.cabLWindow);
    const float frontDefault[4] = {1.34f, 1.11f, 1.9f, -0.61f};
    readIniFloats(r.section, "CabFrontWindow", frontDefault, rec.cabFrontWindow, file, 4);
    const float neckDefault[7] = {70, 20, 10, 0, -10, -20, -70};
    readIniFloats(r.section, "Drivers_neck_Angles", neckDefault, rec.driversNeckAngles, file, 7);
    float faraDir[2];
    const float faraDirDefault[2] = {0, 0};
    readIniFloats(r.section, "Fara_Dir", faraDirDefault, faraDir, file, 2);
    rec.faraDir0 = rotate(qvVector(0, 1, 0), rotationZ(faraDir[0] * kDegrees));
    rec.faraDir1 = rotate(qvVector(0, -1, 0), rotationZ(faraDir[1] * kDegrees));
    const float widthDefault[3] = {0.3f, 0.2f, 0.2f};
    readIniFloats(r.section, "Fara_Width", widthDefault, rec.faraWidth, file, 3);
    // 0 stays for vehicles outside the two trailer classes. Within them "platform" gives 2 and
    // "tank" gives 3, in either letter case, and other text gives 1. vehicleSound accepts just
    // this range when the record comes back from the cache.
    rec.trailerType = 0;
    if (rec.vehicleClass == kClassSemiTrailers || rec.vehicleClass == kClassTrailers) {
        std::string type = r.text("trailer_type", "", kNodeNameBuffer);
        rec.trailerType = equalsNoCase(type, "platform") ? 2 : (equalsNoCase(type, "tank") ? 3 : 1);
    }
}

// A missing list returns -1 before the tables are touched. A -1 at the end comes after they are
// filled, because then only the cache writing failed.
int readTechFile(const std::string& listFile) {
    if (!platform::fileExists(listFile)) {
        std::string text =
            "obsolete \"" + std::string(kTechCacheFile) + "\" and \n\"" + listFile + "\" not found";
        techError(text.c_str());
        return -1;
    }
    // Read for its own sake: no decision depends on the mark.
    platform::profileGetString(listFile, "WHAT", "what", "not the tech", kListNameBuffer);

    std::vector<std::string> techFiles;
    int count = 0;
    vehicleClassStart[1] = 0;
    for (int c = 0; c < kVehicleClassCount; ++c) {
        // Written even for an empty class: 3 cars, 2 lorries and nothing else give the starts 0,
        // 3, 5, 5, 5, 5.
        vehicleClassStart[1 + c] = count;
        // Keys are numbered 1veh, 2veh and so on. The first absent number ends the class, so
        // entries behind a gap are not read.
        for (int n = 1;; ++n) {
            std::string name = platform::profileGetString(listFile, kClassSections[c], techKey("%dveh", n),
                                                          kNothing, kListNameBuffer);
            if (name == kNothing) break;
            if (count >= kMaxVehicleTech) {
                char text[160];
                std::snprintf(text, sizeof text, "%s\nMaximum is %d but the fact is %d",
                              "There was exceded the total number of vehicles in the tch-files",
                              kMaxVehicleTech, count + 1);
                techError(text);
                break;
            }
            _Car_V_STR& rec = vehicleTech[count];
            rec = _Car_V_STR{};
            rec.vehicleClass = c;
            copyField(rec.typeName, sizeof rec.typeName, name);
            copyField(rec.sectionName, sizeof rec.sectionName, name);
            // Without a tch key the default is the list file itself, which then also holds the
            // vehicle's section.
            std::string tech = platform::profileGetString(listFile, kClassSections[c], techKey("%dtch", n),
                                                          listFile, kListNameBuffer);
            std::string path = tech == listFile ? listFile : ".\\" + tech;
            // The path needs one byte for its terminator. The 3 in the message below covers that
            // byte and the two characters of the ".\" prefix.
            if (path.size() >= sizeof rec.techFile) {
                // A cut file name would name another file: refused, not cut.
                std::string text = listFile + "-[" + kClassSections[c] + "]:\n tech file name \"" + tech +
                                   "\" is longer than " + std::to_string(sizeof rec.techFile - 3) +
                                   " characters";
                techError(text.c_str());
                // count is not advanced, so the next vehicle clears and reuses this slot.
                continue;
            }
            copyField(rec.techFile, sizeof rec.techFile, path);
            techFiles.push_back(path);
            ++count;
        }
    }
    vehicleCount = count;
    // The total stands in both the first and the last entry; parseTechCache refuses a cache where
    // the two differ.
    vehicleClassStart[0] = count;
    vehicleClassStart[7] = count;
    for (int k = 0; k < count; ++k) readCarTechRecord(vehicleTech[k], techFiles[k]);
    return writeVehicleCache(listFile) ? 0 : -1;
}
