// Settings files of any content read as numbers: every key of every
// section through the integer, short, double and float readers, and the
// keys the engine reads at start-up. The conversions never depend on the
// locale, never read past the value and never overflow.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/ini.h"
#include "platform/profile.h"
#include "testkit/temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static testkit::TempDir dir;
    dir.write("fuzz.ini", data, size);
    platform::profileFlushCache();
    const std::string path = dir.file("fuzz.ini");
    const char* file = path.c_str();

    long total = 0;
    auto readAll = [&](const std::string& section, const std::string& key) {
        int i = 0;
        int16_t s = 0;
        double d = 0;
        float f = 0;
        readIniInt(section.c_str(), key.c_str(), -1, &i, file);
        readIniShort(section.c_str(), key.c_str(), -1, &s, file);
        readIniDouble(section.c_str(), key.c_str(), -1, &d, file);
        readIniFloat(section.c_str(), key.c_str(), -1, &f, file);
        total += static_cast<long>(i) + s + (std::isfinite(d) ? 1 : 0) + (std::isfinite(f) ? 1 : 0);
    };
    for (const std::string& section : platform::profileSectionNames(path))
        for (const std::string& key : platform::profileSectionKeys(path, section)) readAll(section, key);
    for (const char* key : {"xres", "yres", "cres", "xstretch", "ystretch", "numdev", "zres"})
        readAll("ENV", key);
    readAll("RENDER", "scale_time");
    return total == 0x7fffffff;
}
