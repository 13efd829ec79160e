// The roadside-object tech records.
#include "physics/trash_tech.h"

#include <cstdio>
#include <optional>

#include "engine/ini.h"
#include "physics/tech_cache.h"
#include "physics/tech_shape.h"
#include "physics/tech_values.h"
#include "platform/fs.h"
#include "platform/hull.h"
#include "platform/profile.h"
#include "platform/text.h"

// Fills a fixed table of roadside-object records by walking the numbered sections of a list file,
// class after class, and notes where classes begin in the table. A negative or absent mass marks
// the end of a class, so the scan needs no stored counts. A section that passes this test is
// turned into a record, with box, footprint and inertia derived from its corner marks, except for
// one class. If hull planes are requested, they go into the file before the same record reads its
// planes back. The table, its count and the class starts are shared globals.
TrashBoxTech trashTech[kMaxTrashTech];
int trashCount = 0;
int trashClassStart[7] = {};

// The asserts pin the byte layout: the two names fill 35 + 37 = 72 bytes, so the first matrix
// starts there without padding. Reordering or resizing a field stops the build.
static_assert(sizeof(TrashBoxTech) == kTrashTechRecordSize);
static_assert(offsetof(TrashBoxTech, className) == 35);
static_assert(offsetof(TrashBoxTech, bodyFrame) == 72);
static_assert(offsetof(TrashBoxTech, bodyFrameInverse) == 120);
static_assert(offsetof(TrashBoxTech, I) == 168);
static_assert(offsetof(TrashBoxTech, collisionCenter) == 180);
static_assert(offsetof(TrashBoxTech, mass) == 192);
static_assert(offsetof(TrashBoxTech, rubberCollisionCoeff) == 200);
static_assert(offsetof(TrashBoxTech, cornerMarks) == 204);
static_assert(offsetof(TrashBoxTech, cornerExtent) == 444);
static_assert(offsetof(TrashBoxTech, cornerMin) == 468);
static_assert(offsetof(TrashBoxTech, cornerMarkCount) == 480);
static_assert(offsetof(TrashBoxTech, footprintCount) == 484);
static_assert(offsetof(TrashBoxTech, footprint) == 488);
static_assert(offsetof(TrashBoxTech, collisionPlanes) == 536);
static_assert(offsetof(TrashBoxTech, collisionPlaneCount) == 856);
static_assert(offsetof(TrashBoxTech, cornerRadius) == 860);
static_assert(offsetof(TrashBoxTech, innerRadius) == 864);
static_assert(offsetof(TrashBoxTech, textureBytes) == 868);
static_assert(offsetof(TrashBoxTech, circularShadow) == 872);

namespace {

// Class 4 starts at TECH61, for example. A class's run must leave a gap before the next class's
// first section, because the scan stops only at a missing number.
constexpr int kClassBase[kTrashClassCount] = {0, 30, 40, 50, 60, 80, 90, 100};
constexpr int kKeepsOwnInertia = 3;  // the class whose objects keep the inertia given by "I"

void readRecord(TrashBoxTech& t, int trashClass, int number, const std::string& listFile, bool useHull) {
    const std::string sectionName = techKey("TECH%02d", number);
    const char* section = sectionName.c_str();
    const char* file = listFile.c_str();
    // Clearing first matters for class 3, which skips the box step and so keeps zero corner
    // extents, radius and footprint.
    t = TrashBoxTech{};
    copyField(t.className, sizeof t.className, techKey("Class_trash_box%02d", number));
    // Node names are read with at most 19 characters.
    std::string node = platform::profileGetString(listFile, sectionName, "node", "", 20);
    if (node.empty()) {
        // Only class 0 has a fallback name: number 7 gives AnmObj0207.
        if (trashClass == 0) {
            node = techKey("AnmObj02%02d", number);
        } else {
            std::string text =
                "in the " + listFile + " there is NO any node in the section [" + sectionName + "]";
            techError(text.c_str());
        }
    }
    copyField(t.node, sizeof t.node, node);
    t.mass = readIniFloat(section, "mass", -1000, file);
    qvVector centre;
    readTechVec3(section, "CenterMassInB3D", qvVector(), &centre, file);
    t.bodyFrame = translationMatrix(centre);
    t.bodyFrameInverse = inverse(t.bodyFrame);
    readTechVec3(section, "CollisionCenter", qvVector(), &t.collisionCenter, file);
    t.collisionRadius = readIniFloat(section, "CollisionRadius", 1, file);
    readTechVec3(section, "I", qvVector(500, 200, 500), &t.I, file);
    t.cornerMarkCount = readTechPoints(section, file, "Corner_Mark_%d", 1, kMaxCornerMarks, t.cornerMarks);

    // Must follow the corner marks and collision centre, since the box is built from both.
    if (trashClass != kKeepsOwnInertia) {
        const CornerBox box = cornerBox(t.cornerMarks, t.cornerMarkCount, t.collisionCenter);
        const qvVector& lo = box.min;
        const qvVector& hi = box.max;
        t.cornerMin = lo;
        t.cornerMax = hi;
        t.cornerExtent = box.extent;
        t.cornerRadius = box.radius;
        t.footprintCount = kTrashFootprintCorners;
        // The corners run in two rows, high y then low y, not around the outline.
        t.footprint[0] = qvVector(lo.x, hi.y, 0);
        t.footprint[1] = qvVector(hi.x, hi.y, 0);
        t.footprint[2] = qvVector(lo.x, lo.y, 0);
        t.footprint[3] = qvVector(hi.x, lo.y, 0);
        const qvVector& e = t.cornerExtent;
        if (e.x < 1.0f || e.y < 1.0f || e.z < 1.0f) {
            char text[256];
            std::snprintf(text, sizeof text,
                          "error while reading [%s] and making TB_Inertia: x<1||y<1||z<1 \n(x=%f,y=%f,z=%f)",
                          section, static_cast<double>(e.x), static_cast<double>(e.y),
                          static_cast<double>(e.z));
            techError(text);
        }
        // Solid-box inertia, mass/12 times the sum of the other two extents squared. Mass 12 with
        // extents 1, 2, 3 gives about (13, 10, 5), replacing what "I" supplied.
        float k = t.mass * 0.083333336f;
        t.I = qvVector(k * (e.y * e.y + e.z * e.z), k * (e.x * e.x + e.z * e.z), k * (e.x * e.x + e.y * e.y));
    }

    if (useHull) {
        float points[kMaxCornerMarks * 3];
        for (int k = 0; k < t.cornerMarkCount; ++k) {
            points[3 * k] = t.cornerMarks[k].x;
            points[3 * k + 1] = t.cornerMarks[k].y;
            points[3 * k + 2] = t.cornerMarks[k].z;
        }
        // Has to come before readCollisionPlanes below, which reads the planes from this same
        // section.
        platform::writeHullPlanes(points, static_cast<size_t>(t.cornerMarkCount), listFile, sectionName);
    }

    // Starts at the corner radius and is passed by address, so the plane reader can change it.
    t.innerRadius = t.cornerRadius;
    t.collisionPlaneCount = readCollisionPlanes(section, file, t.collisionPlanes, kMaxCollisionPlanes,
                                                t.collisionCenter, &t.innerRadius);
    float rubber = readIniFloat(section, "rubber_collision_coeff", 0.5, file);
    // An out-of-range value is replaced, not clamped: 1.5 becomes 0.2, while a missing key gives
    // 0.5.
    t.rubberCollisionCoeff = rubber < 0.0f || rubber > 1.0f ? 0.2f : rubber;
    t.textureBytes = platform::profileGetInt(listFile, sectionName, "texture_Bytes", 0);
    std::string shadow = platform::profileGetString(listFile, sectionName, "circular_shadow", "", 20);
    t.circularShadow = 0;
    // Just a single letter counts, in either case; "xy" leaves 0.
    if (shadow.size() == 1) {
        unsigned char c = platform::cp1251ToUpper(static_cast<unsigned char>(shadow[0]));
        t.circularShadow = c == 'X' ? 1 : c == 'Y' ? 2 : c == 'Z' ? 3 : 0;
    }
}

}  // namespace

// Class 4, object 3 gives 63. The class must be 0 to 7, as the index is not checked.
int trashSectionNumber(int trashClass, int a) {
    return a + kClassBase[trashClass];
}

void readTrashTech(const std::string& listFile, bool useHull) {
    // Returning here leaves the previous table, count and class starts as they were.
    if (!platform::fileExists(listFile)) {
        std::string text = "tch_file \"" + listFile + "\" not found";
        techError(text.c_str());
        return;
    }
    for (int& s : trashClassStart) s = 0;
    // The hull planes are written into the list file: only then is a
    // read-only flag lifted, and it is put back afterwards.
    bool wasReadOnly = false;
    if (useHull) {
        std::optional<uint32_t> attributes = platform::fileAttributes(listFile);
        // If the attributes can't be read this stays false, and the flag is neither lifted nor
        // restored.
        wasReadOnly = attributes && (*attributes & platform::kAttributeReadOnly);
        if (wasReadOnly) platform::setReadOnly(listFile, false);
    }

    int count = 0;
    int c = 0;
    bool done = false;
    for (; c < kTrashClassCount && !done; ++c) {
        // Class 7 is scanned too, but the array has no slot for its start.
        if (c < 7) trashClassStart[c] = count;
        for (int a = 1;; ++a) {
            int number = trashSectionNumber(c, a);
            std::string section = techKey("TECH%02d", number);
            float mass = readIniFloat(section.c_str(), "mass", -1000, listFile.c_str());
            // A mass of zero still counts as an existing object.
            if (mass < 0.0f) {
                // A class without its first object ends the whole scan: with no TECH41, classes 3
                // to 7 are not looked at.
                if (a == 1) done = true;
                break;
            }
            // Tested after the mass, so exactly 35 objects load without an error and only a 36th
            // is reported.
            if (count >= kMaxTrashTech) {
                std::string text = "[" + section + "] - " +
                                   platform::cp1251("превышено число допустимых trash_box") + " (" +
                                   std::to_string(kMaxTrashTech) + ")";
                techError(text.c_str());
                done = true;
                break;
            }
            readRecord(trashTech[count], c, number, listFile, useHull);
            ++count;
        }
    }
    // Unvisited classes get the end index and so read as empty. Two objects in class 0, one in
    // class 1 and no TECH41 give 0, 2, 3, 3, 3, 3, 3.
    for (; c < 7; ++c) trashClassStart[c] = count;
    trashCount = count;
    if (wasReadOnly) platform::setReadOnly(listFile, true);
    appendTrashCache();
}
