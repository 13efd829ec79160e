// Profile files of any content: every look-up, listing and write stays in
// bounds, and a write reads back while the file's other sections survive.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/profile.h"
#include "testkit/temp_dir.h"

// Feeds one input through the profile calls as an INI file: it lists sections and keys, reads each
// value as text and number, then writes one key and checks the result. The folder is static, so
// inputs share it and each replaces the last one's file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static testkit::TempDir dir;
    const std::string file = dir.path() + "\\FUZZ.INI";
    dir.write("fuzz.ini", data, size);

    std::string first;
    size_t total = 0;
    const auto sections = platform::profileSectionNames(file);
    for (const std::string& section : sections) {
        if (first.empty()) first = section;
        for (const std::string& key : platform::profileSectionKeys(file, section)) {
            total += platform::profileGetString(file, section, key, "N", 96).size();
            total += static_cast<size_t>(platform::profileGetInt(file, section, key, 0) & 1);
        }
    }
    total += platform::profileGetString(file, "ENV", "display", "N", 3).size();

    // ENV stands in when no section has a name, or when the name holds the bracket that closes a
    // header.
    const std::string section = first.empty() || first.find(']') != std::string::npos ? "ENV" : first;
    if (platform::profileWriteString(file, section, "fuzzkey", "value")) {
        if (platform::profileGetString(file, section, "fuzzkey", "") != "value") std::abort();
        // The write may add a section, so two may become three but never one.
        if (platform::profileSectionNames(file).size() < sections.size()) std::abort();
    }
    // Using the sum keeps the look-ups' results needed; the comparison gives 0 for any ordinary
    // total.
    return total == static_cast<size_t>(-1);
}
