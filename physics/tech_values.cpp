// Value lists of the tech files and the tech error reporter.
#include "physics/tech_values.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/fs.h"
#include "platform/profile.h"

TechErrorCallback techErrorCallback = nullptr;

namespace {

constexpr size_t kListBuffer = 100;  // value lists are read with 99 characters at most
// Bounds the temporary default lists of the three wrappers below; entries of `out` past this count
// are not written.
constexpr int kMaxListLength = 1000;

// The words of a value, blanks being spaces and tabs.
std::vector<std::string> words(const std::string& value) {
    // Runs of blanks yield no empty words, so callers may look at w[0] without a length check.
    std::vector<std::string> out;
    size_t i = 0;
    while (i < value.size()) {
        while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
        size_t start = i;
        while (i < value.size() && value[i] != ' ' && value[i] != '\t') ++i;
        if (i > start) out.push_back(value.substr(start, i - start));
    }
    return out;
}

void reportWord(const char* kind, const char* file, const char* section, const char* key,
                const std::string& w) {
    std::string text =
        std::string(file) + "-[" + section + "]-" + key + ":\n Non " + kind + " word \"" + w + "\".";
    techError(text.c_str());
}

}  // namespace

void techError(const char* text) {
    // An installed callback replaces the print, the log and the exit. If it returns, the reader
    // that reported the error carries on with what it parsed.
    if (techErrorCallback) {
        techErrorCallback(text);
        return;
    }
    std::printf("%s\n", text);
    if (std::FILE* f = platform::openFile("err.log", "a")) {
        std::fputs(text, f);
        std::fclose(f);
    }
    // A tech error is a failure: the process says so in its exit code.
    std::exit(1);
}

bool readIniFloats(const char* section, const char* key, const float* defaults, float* out, const char* file,
                   int n) {
    // With "off" as the fallback, a missing key and a key set to "off" look the same.
    std::string value = platform::profileGetString(file, section, key, "off", kListBuffer);
    // Defaults go in before the presence test, so `out` is filled even when the result is false;
    // readTechPoints and readCollisionPlanes get their filler values this way.
    for (int i = 0; i < n; ++i) out[i] = defaults[i];
    bool present = value != "off" && !value.empty();
    if (!present) return false;
    std::vector<std::string> ws = words(value);
    for (int i = 0; i < n && i < static_cast<int>(ws.size()); ++i) {
        const std::string& w = ws[i];
        // A '#' word keeps its place in the list: "1 # 3" over defaults of 0 gives 1, 0, 3.
        if (w[0] == '#') continue;
        char* end = nullptr;
        out[i] = static_cast<float>(std::strtod(w.c_str(), &end));
        // strtod stops at the first character it cannot use, so "1.5x" stores 1.5 and is then
        // reported.
        if (end && *end) reportWord("float", file, section, key, w);
    }
    return true;
}

bool readIniLongs(const char* section, const char* key, const int* defaults, int* out, const char* file,
                  int n) {
    std::string value = platform::profileGetString(file, section, key, "off", kListBuffer);
    for (int i = 0; i < n; ++i) out[i] = defaults[i];
    // Unlike the float reader, an empty value counts as present here: the result is true with all
    // defaults in place.
    if (value == "off") return false;
    std::vector<std::string> ws = words(value);
    for (int i = 0; i < n && i < static_cast<int>(ws.size()); ++i) {
        const std::string& w = ws[i];
        if (w[0] == '#') continue;
        char* end = nullptr;
        errno = 0;
        // Base 0 takes the base from the prefix: "0x10" is 16 and "010" is octal, 8.
        long v = std::strtol(w.c_str(), &end, 0);
        out[i] = static_cast<int>(v);
        if (end && *end) reportWord("long", file, section, key, w);
    }
    return true;
}

bool readTechVec3(const char* section, const char* key, const qvVector& def, qvVector* out,
                  const char* file) {
    // The default is copied before *out is written, so `def` may refer to the same vector as
    // `out`.
    float d[3] = {def.x, def.y, def.z};
    float v[3];
    bool present = readIniFloats(section, key, d, v, file, 3);
    *out = qvVector(v[0], v[1], v[2]);
    return present;
}

bool readIniFloatsFill(const char* section, const char* key, float value, float* out, const char* file,
                       int n) {
    if (n > kMaxListLength) n = kMaxListLength;
    // A negative n becomes an empty list rather than a huge unsigned size.
    std::vector<float> defaults(static_cast<size_t>(n > 0 ? n : 0), value);
    return readIniFloats(section, key, defaults.data(), out, file, n);
}

bool readIniFloatsCopy(const char* section, const char* key, const float* defaults, float* out,
                       const char* file, int n) {
    if (n > kMaxListLength) n = kMaxListLength;
    // The copy is complete before `out` is touched, so the two arrays may overlap.
    std::vector<float> work(defaults, defaults + (n > 0 ? n : 0));
    return readIniFloats(section, key, work.data(), out, file, n);
}

bool readTechLongs(const char* section, const char* key, int value, int* out, const char* file, int n) {
    if (n > kMaxListLength) n = kMaxListLength;
    std::vector<int> defaults(static_cast<size_t>(n > 0 ? n : 0), value);
    return readIniLongs(section, key, defaults.data(), out, file, n);
}

// The result points into the caller's buffer, possibly past its start, so it is not the pointer to
// free.
char* trimSpaces(char* text) {
    if (!text) return nullptr;
    while (*text == ' ') ++text;
    if (!*text) return nullptr;
    char* end = text + std::strlen(text);
    while (end > text && end[-1] == ' ') *--end = 0;
    return text;
}

void copyField(char* field, size_t size, const std::string& text) {
    // Tested first because size - 1 would wrap round to a huge value for 0.
    if (size == 0) return;
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    // Zeroing the whole field also supplies the terminator: a field of 8 takes 7 characters and
    // keeps its last byte 0.
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), n);
}
