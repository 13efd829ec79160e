// Numbers in resource texts.
#include "render/resource_text.h"

#include <cctype>
#include <climits>
#include <cstdlib>

// Converts resource text to numbers, with null giving 0 or false; integers parse in 64 bits first,
// so 3000000000 can be clamped to 2147483647.
int resourceInt(const char* text) {
    if (!text) return 0;
    const long long v = std::strtoll(text, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

float resourceFloat(const char* text) {
    return text ? std::strtof(text, nullptr) : 0.0f;
}

bool looksNumeric(const char* token) {
    if (!token) return false;
    const char* p = token;
    // One sign, then one point, may precede the digit: "-.5" passes, ".-5" and "" do not.
    if (*p == '-' || *p == '+') ++p;
    if (*p == '.') ++p;
    return std::isdigit(static_cast<unsigned char>(*p)) != 0;
}
