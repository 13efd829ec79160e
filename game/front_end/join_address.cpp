// Reading the typed host address.
#include "game/front_end/join_address.h"

#include <cctype>
#include <string_view>

namespace {

// Five digits are enough for 65535 and keep the sum in parseJoinAddress at 99999 or less, far from
// overflowing 32 bits. Leading zeros count too: "00080" reads as 80, "000080" is refused.
constexpr size_t kMaxPortDigits = 5;
constexpr uint32_t kLastPort = 65535;

bool hostCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '.' || c == '-' || c == '_';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

}  // namespace

std::string JoinAddress::text() const {
    return port ? host + ":" + std::to_string(port) : host;
}

bool parseJoinAddress(const char* text, JoinAddress& out) {
    if (!text) return false;
    const std::string_view s = trimmed(text);
    if (s.empty()) {
        out = JoinAddress{};
        return true;
    }
    // Only the first colon splits. Without one, substr(0, npos) takes the whole text as host; with
    // two, as in "a:1:2", the second falls among the digits and is refused.
    const size_t colon = s.find(':');
    const std::string_view host = s.substr(0, colon);
    if (host.empty() || host.size() > kJoinHostMaxLength || host.front() == '-') return false;
    for (char c : host)
        if (!hostCharacter(c)) return false;
    // Filled apart from `out`, so a port refused further down leaves the caller's address as it
    // was.
    JoinAddress parsed;
    parsed.host = std::string(host);
    if (colon != std::string_view::npos) {
        const std::string_view digits = s.substr(colon + 1);
        if (digits.empty() || digits.size() > kMaxPortDigits) return false;
        uint32_t value = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + static_cast<uint32_t>(c - '0');
        }
        // Zero is refused because a stored port of 0 means none was given.
        if (value == 0 || value > kLastPort) return false;
        parsed.port = static_cast<uint16_t>(value);
    }
    out = std::move(parsed);
    return true;
}
