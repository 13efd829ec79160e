// Writes animation history files (".tr") record by record, including forms
// the game never writes itself (the older 16-byte frame header, damaged
// records), for the tests and the fuzz seeds of the history reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

class HistoryWriter {
public:
    HistoryWriter& fileHeader();
    // A packet record around the bytes of one event packet.
    HistoryWriter& packet(const std::vector<uint8_t>& bytes);
    // The empty event packet {8, 0}.
    HistoryWriter& emptyPacket();
    HistoryWriter& frame(int32_t number, int32_t timeMs);
    // The older frame header: seconds in the upper 12 bits, the frame number
    // in the lower 20.
    HistoryWriter& oldFrame(int32_t number, int32_t seconds);
    HistoryWriter& trailer(int32_t frames);
    // Any 32-bit word (damaged records).
    HistoryWriter& word(int32_t value);

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    bool write(const std::string& path) const;

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace testkit
