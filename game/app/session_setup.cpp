// The session setup record.
#include "game/app/session_setup.h"

#include <algorithm>
#include <cstring>

namespace {

// Six bytes are used before the names; bytes 6 to 9 stay zero when encoding and are ignored when
// decoding.
constexpr size_t kNamesOffset = 10;

bool refuse(std::string* reason, const char* text) {
    if (reason) *reason = text;
    return false;
}

}  // namespace

std::array<uint8_t, kSessionSetupSize> encodeSessionSetup(const SessionSetup& setup) {
    // Zero filling supplies the name terminators and the unused bytes. Eight names end at 10 + 8 *
    // 20 = 170, inside the 200 bytes.
    std::array<uint8_t, kSessionSetupSize> record{};
    const int n = std::min<int>(static_cast<int>(setup.names.size()), kSetupMaxNames);
    // Each number keeps only its low eight bits, so 256 is stored as 0.
    record[0] = static_cast<uint8_t>(setup.worldKind);
    record[1] = static_cast<uint8_t>(setup.traffic);
    record[2] = static_cast<uint8_t>(setup.weather);
    record[3] = static_cast<uint8_t>(setup.timeOfDay);
    record[4] = static_cast<uint8_t>(setup.stations);
    record[5] = static_cast<uint8_t>(n);
    for (int i = 0; i < n; ++i) {
        const std::string& name = setup.names[static_cast<size_t>(i)];
        // At most 15 of the 20 bytes are filled, which leaves a terminating zero in every field.
        const size_t length = std::min<size_t>(name.size(), kSetupNameLength);
        std::memcpy(record.data() + kNamesOffset + kSetupNameField * i, name.data(), length);
    }
    return record;
}

// Works on a local setup and moves it into `out` only after the last check, so a refused record
// leaves `out` unchanged.
bool decodeSessionSetup(const uint8_t* data, size_t size, SessionSetup& out, std::string* reason) {
    if (!data || size < kNamesOffset) return refuse(reason, "setup record too short");
    // The station count and the name count are checked separately and need not agree.
    const int stations = data[4], n = data[5];
    if (stations > kSetupMaxNames) return refuse(reason, "setup names too many stations");
    if (n > kSetupMaxNames) return refuse(reason, "setup holds too many names");
    // Only the names announced must be present: three need 10 + 3 * 20 = 70 bytes, not the full
    // 200.
    if (size < kNamesOffset + static_cast<size_t>(kSetupNameField) * n)
        return refuse(reason, "setup record too short for its names");
    SessionSetup setup;
    setup.worldKind = data[0];
    setup.traffic = data[1];
    setup.weather = data[2];
    setup.timeOfDay = data[3];
    setup.stations = stations;
    for (int i = 0; i < n; ++i) {
        const auto* field = reinterpret_cast<const char*>(data + kNamesOffset + kSetupNameField * i);
        // The search stays within this field, so a missing zero can't run on into the next name.
        const void* zero = std::memchr(field, 0, kSetupNameField);
        if (!zero) return refuse(reason, "setup name without its end");
        const size_t length = static_cast<size_t>(static_cast<const char*>(zero) - field);
        setup.names.emplace_back(field, std::min<size_t>(length, kSetupNameLength));
    }
    out = std::move(setup);
    return true;
}
