// The animation history writer.
#include "testkit/history_writer.h"

#include <fstream>

namespace testkit {

// Appends records to a byte buffer, with each number stored low byte first whatever the host's
// order. The other record methods are built on this one and return the writer, so calls chain in
// file order. Nothing checks that order, which lets a test leave out, repeat or damage records.
HistoryWriter& HistoryWriter::word(int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
}

HistoryWriter& HistoryWriter::fileHeader() {
    return word(-4096).word(0).word(0);
}

// The length stands both before and after the bytes: the empty packet gives -1, 8, its eight
// bytes, then 8 again.
HistoryWriter& HistoryWriter::packet(const std::vector<uint8_t>& bytes) {
    const int32_t n = static_cast<int32_t>(bytes.size());
    word(-1).word(n);
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return word(n);
}

HistoryWriter& HistoryWriter::emptyPacket() {
    return packet({8, 0, 0, 0, 0, 0, 0, 0});
}

HistoryWriter& HistoryWriter::frame(int32_t number, int32_t timeMs) {
    return word(-16).word(8).word(number).word(timeMs).word(8);
}

HistoryWriter& HistoryWriter::oldFrame(int32_t number, int32_t seconds) {
    // Second 2 with frame 5 packs to 0x00200005; a larger frame number loses its bits above the
    // lower 20.
    const uint32_t packed =
        (static_cast<uint32_t>(seconds) << 20) | (static_cast<uint32_t>(number) & 0xFFFFF);
    return word(-16).word(4).word(static_cast<int32_t>(packed)).word(4);
}

HistoryWriter& HistoryWriter::trailer(int32_t frames) {
    return word(-256).word(4).word(frames).word(4);
}

bool HistoryWriter::write(const std::string& path) const {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
    return static_cast<bool>(out);
}

}  // namespace testkit
