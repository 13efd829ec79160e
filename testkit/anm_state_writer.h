// Writer of the animated-object registry's saved stream ("anm" in a saved
// game): per class, a word 1 with 500 slot records (an empty slot is -1) or a
// word 0, each closed by -2. Used for fixtures and fuzz seeds, and written
// apart from the registry so that tests compare the registry against it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testkit::anm {

struct Record {
    int32_t id;
    std::string module;  // "" for an object without a module
    std::vector<uint8_t> data;
};

// The stream of a registry whose class tables are `classes` (ascending) and
// whose objects are `records` (each in one of those classes).
std::vector<uint8_t> stateStream(const std::vector<int>& classes, const std::vector<Record>& records);

// Builders of damaged streams for the refusal tests and fuzz seeds.
std::vector<uint8_t> words(const std::vector<int32_t>& values);

}  // namespace testkit::anm
