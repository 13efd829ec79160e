// INI number helpers over the platform's profile files. Conversions never
// depend on the process locale.
#include "engine/ini.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/profile.h"

namespace {

// The profile read's buffer: 95 characters and the terminator.
constexpr size_t kIniValueBuffer = 96;

// The value text, or nothing when the caller's default applies.
bool readValue(const char* section, const char* key, const char* file, std::string& value) {
    value = platform::profileGetString(file ? file : "", section ? section : "", key ? key : "", "N",
                                       kIniValueBuffer);
    return !value.empty() && value[0] != 'N';
}

// strtol as a 32-bit long would give it: out-of-range values saturate.
long toLong32(const char* text, int base) {
    long long v = std::strtoll(text, nullptr, base);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<long>(v);
}

// A decimal floating-point number as the C library reads it in the "C"
// locale: leading blanks and a plus sign allowed, trailing text ignored,
// 0 when nothing converts.
double toDouble(const std::string& text) {
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    if (p < end && *p == '+') ++p;
    double v = 0;
    if (std::from_chars(p, end, v).ec != std::errc()) return 0;
    return v;
}

// Beyond a float's range the value becomes the infinity of its sign, as the
// conversion gives it, without relying on an undefined cast.
float toFloat(double v) {
    if (v > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (v < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

bool writeValue(const char* section, const char* key, const std::string& text, const char* file) {
    return platform::profileWriteString(file ? file : "", section ? section : "", key ? key : "", text);
}

}  // namespace

int readIniInt(const char* section, const char* key, int def, int* out, const char* file) {
    *out = readIniInt(section, key, def, file);
    return 0;
}

int readIniShort(const char* section, const char* key, int16_t def, int16_t* out, const char* file) {
    *out = readIniShort(section, key, def, file);
    return 0;
}

int readIniDouble(const char* section, const char* key, double def, double* out, const char* file) {
    *out = readIniDouble(section, key, def, file);
    return 0;
}

int readIniFloat(const char* section, const char* key, double def, float* out, const char* file) {
    *out = readIniFloat(section, key, def, file);
    return 0;
}

int readIniInt(const char* section, const char* key, int def, const char* file) {
    std::string value;
    if (!readValue(section, key, file, value)) return def;
    return static_cast<int>(toLong32(value.c_str(), 0));
}

int16_t readIniShort(const char* section, const char* key, int16_t def, const char* file) {
    std::string value;
    if (!readValue(section, key, file, value)) return def;
    return static_cast<int16_t>(static_cast<uint16_t>(toLong32(value.c_str(), 10)));
}

double iniDoubleValue(const std::string& text, double def) {
    if (text.empty() || text[0] == 'N') return def;
    return toDouble(text);
}

float iniFloatValue(const std::string& text, double def) {
    return toFloat(iniDoubleValue(text, def));
}

double readIniDouble(const char* section, const char* key, double def, const char* file) {
    std::string value;
    if (!readValue(section, key, file, value)) return def;
    return toDouble(value);
}

float readIniFloat(const char* section, const char* key, double def, const char* file) {
    return toFloat(readIniDouble(section, key, def, file));
}

bool writeIniInt(const char* section, const char* key, long value, const char* file) {
    return writeValue(section, key, std::to_string(value), file);
}

namespace {

std::string doubleText(double value) {
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    return std::string(text, result.ptr);
}

}  // namespace

bool writeIniDouble(const char* section, const char* key, double value, const char* file) {
    return writeValue(section, key, doubleText(value), file);
}

bool writeIniDoubleLater(const char* section, const char* key, double value, const char* file) {
    return platform::profileWriteStringLater(file ? file : "", section ? section : "", key ? key : "",
                                             doubleText(value));
}
