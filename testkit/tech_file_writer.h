// Writers for tech list files and tech files: INI text built section by
// section, with helpers for the vehicle lists, minimal vehicle sections and
// roadside-object sections the tech readers accept.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace testkit {

// An INI text: sections and keys in the order they were first set.
class IniWriter {
public:
    IniWriter& set(const std::string& section, const std::string& key, const std::string& value);
    IniWriter& setFloat(const std::string& section, const std::string& key, double value);
    IniWriter& setVec(const std::string& section, const std::string& key, double x, double y, double z);
    std::string text() const;

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> keys;
    };
    std::vector<Section> sections_;
};

// Vehicle classes of the list file, in its order.
enum class TechClass { Cars, Lorries, Tractors, SemiTrailers, Trailers, Helicopters };

// A tech list file: vehicle names by class (numbered "%dveh" and "%dtch" from
// 1 in each class), roadside sections, and whatever else `ini()` is given.
class TechListWriter {
public:
    TechListWriter();
    // techFile empty: the vehicle is described in the list file itself.
    TechListWriter& addVehicle(TechClass cls, const std::string& name, const std::string& techFile = "");
    IniWriter& ini() { return ini_; }
    std::string text() const { return ini_.text(); }

private:
    IniWriter ini_;
    int counts_[6] = {};
};

// The keys a vehicle section needs to be read without an error: the centre of
// mass and a node prefix.
void addMinimalVehicle(IniWriter& ini, const std::string& section, const std::string& prefix = "car_");

// A roadside section "TECH%02d" with a mass, a node and a box of corner marks
// (2 x 2 x 2 around the origin unless given).
void addTrashObject(IniWriter& ini, int sectionNumber, double mass, const std::string& node = "",
                    double halfSize = 1.0);

// The section name of the a-th roadside object (from 1) of class c.
std::string trashSectionName(int trashClass, int a);

}  // namespace testkit
