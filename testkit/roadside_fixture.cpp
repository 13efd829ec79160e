// Roadside fixtures.
#include "testkit/roadside_fixture.h"

#include <fstream>

#include "physics/trash_tech.h"
#include "platform/byte_writer.h"
#include "platform/profile.h"
#include "testkit/tech_file_writer.h"

namespace testkit {

const std::vector<RoadsideKind>& roadsideKinds() {
    static const std::vector<RoadsideKind> kinds = {
        {"bin", 0, 20}, {"crate", 0, 100}, {"barrier", 1, 50}, {"sign", 2, 10},
        {"ball", 3, 5}, {"kiosk", 4, 200}, {"tree", 5, 300},
    };
    return kinds;
}

void loadRoadsideKinds(const std::string& listFile) {
    IniWriter ini;
    int perClass[8] = {};
    for (const RoadsideKind& k : roadsideKinds()) {
        // Sections are numbered from 1 within each class: the bin is 1 and the crate 2 of class 0,
        // the barrier 1 of class 1.
        const std::string section = trashSectionName(k.trashClass, ++perClass[k.trashClass]);
        // The section's number is read back from behind the first four characters of its name.
        addTrashObject(ini, std::stoi(section.substr(4)), k.mass, k.node, 0.5);
        ini.setFloat(section, "CollisionRadius", k.trashClass == 3 ? 0.5 : 0.87);
        ini.setFloat(section, "rubber_collision_coeff", 0.4);
        if (k.trashClass == 3) {
            // A solid sphere's 2/5 m r² with radius 0.5: a mass of 5 gives 0.5.
            const double I = 0.4 * k.mass * 0.25;
            ini.setVec(section, "I", I, I, I);
        }
    }
    {
        // The block closes the stream, so the whole list is in the file before it is read below.
        std::ofstream out(listFile, std::ios::binary);
        out << ini.text();
    }
    platform::profileFlushCache();
    readTrashTech(".\\" + listFile, true);
}

std::vector<uint8_t> scoringEventData(int32_t points, const std::string& shownNode) {
    platform::ByteWriter w;
    // The points come first, then the name, ended by a NUL.
    w.i32(points);
    w.bytes(shownNode.data(), shownNode.size());
    w.u8(0);
    return w.data();
}

}  // namespace testkit
