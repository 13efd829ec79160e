// Writers for tech list files and tech files.
#include "testkit/tech_file_writer.h"

#include <cstdio>

namespace testkit {

namespace {

// Indexed by the numeric value of TechClass, so the order here must match the enum: Tractors is 2
// and gives "TRACTORS".
const char* const kClassSections[6] = {"CARS",          "LORRIES",  "TRACTORS",
                                       "SEMI-TRAILERS", "TRAILERS", "HELICOPTERS"};
// The number just below each class's first section. Class 1 starts from 30, so its objects 1 to 10
// become 31 to 40; an eleventh would get 41, which is already class 2's first.
const int kTrashBase[8] = {0, 30, 40, 50, 60, 80, 90, 100};

// "%g" keeps six significant digits and drops trailing zeros: 0.5 gives "0.5", 1234567 gives
// "1.23457e+06".
std::string techNumber(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

// Setting a key again replaces its value and keeps its place; a new key goes to the end of its
// section. Names and values are stored as given, with no escaping.
IniWriter& IniWriter::set(const std::string& section, const std::string& key, const std::string& value) {
    Section* s = nullptr;
    for (Section& candidate : sections_)
        if (candidate.name == section) s = &candidate;
    if (!s) {
        sections_.push_back(Section{section, {}});
        // Taken only after the push_back, which may move the sections in memory.
        s = &sections_.back();
    }
    for (auto& kv : s->keys) {
        if (kv.first == key) {
            kv.second = value;
            return *this;
        }
    }
    s->keys.emplace_back(key, value);
    return *this;
}

IniWriter& IniWriter::setFloat(const std::string& section, const std::string& key, double value) {
    return set(section, key, techNumber(value));
}

IniWriter& IniWriter::setVec(const std::string& section, const std::string& key, double x, double y,
                             double z) {
    return set(section, key, techNumber(x) + " " + techNumber(y) + " " + techNumber(z));
}

std::string IniWriter::text() const {
    std::string out;
    for (const Section& s : sections_) {
        out += "[" + s.name + "]\r\n";
        for (const auto& kv : s.keys) out += kv.first + "=" + kv.second + "\r\n";
        out += "\r\n";
    }
    return out;
}

TechListWriter::TechListWriter() {
    // Set in the constructor so that this section stands first in the text.
    ini_.set("WHAT", "what", "tech");
}

TechListWriter& TechListWriter::addVehicle(TechClass cls, const std::string& name,
                                           const std::string& techFile) {
    int c = static_cast<int>(cls);
    // Counted up before use, so each class numbers from 1 by itself.
    int n = ++counts_[c];
    ini_.set(kClassSections[c], std::to_string(n) + "veh", name);
    // The number is used up even without a file, which keeps "veh" and "tch" of one vehicle on the
    // same number.
    if (!techFile.empty()) ini_.set(kClassSections[c], std::to_string(n) + "tch", techFile);
    return *this;
}

void addMinimalVehicle(IniWriter& ini, const std::string& section, const std::string& prefix) {
    ini.setVec(section, "CenterMassInB3D", 0, 0, 0.5);
    ini.set(section, "prefix", prefix);
}

void addTrashObject(IniWriter& ini, int sectionNumber, double mass, const std::string& node,
                    double halfSize) {
    char name[32];
    std::snprintf(name, sizeof name, "TECH%02d", sectionNumber);
    ini.setFloat(name, "mass", mass);
    if (!node.empty()) ini.set(name, "node", node);
    // Marks are numbered from 1 with z changing fastest: 1 is (-,-,-), 2 is (-,-,+), 3 is (-,+,-)
    // and 8 is (+,+,+).
    int k = 1;
    for (int sx = -1; sx <= 1; sx += 2)
        for (int sy = -1; sy <= 1; sy += 2)
            for (int sz = -1; sz <= 1; sz += 2)
                ini.setVec(name, "Corner_Mark_" + std::to_string(k++), sx * halfSize, sy * halfSize,
                           sz * halfSize);
}

std::string trashSectionName(int trashClass, int a) {
    char name[32];
    // Must be formatted as in addTrashObject, so that both name the same section: class 2 with a =
    // 1 gives "TECH41".
    std::snprintf(name, sizeof name, "TECH%02d", a + kTrashBase[trashClass]);
    return name;
}

}  // namespace testkit
