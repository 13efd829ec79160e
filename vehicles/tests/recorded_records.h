// Reads back what a recording file holds, for tests that check what a
// vehicle sent: the data records of one id, from every packet in the file.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "net/event_packet.h"

// The data records with `id` of every packet a recording file holds, in
// file order. A block whose length runs past the file ends the reading.
inline std::vector<std::vector<uint8_t>> recordedData(const char* path, int id) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto word = [&](size_t at) {
        return static_cast<int32_t>(file[at] | file[at + 1] << 8 | file[at + 2] << 16 |
                                    static_cast<uint32_t>(file[at + 3]) << 24);
    };
    std::vector<std::vector<uint8_t>> found;
    for (size_t at = 0; at + 8 <= file.size();) {
        const int32_t marker = word(at), length = word(at + 4);
        if (length < 0 || at + 12 + static_cast<size_t>(length) > file.size()) break;
        if (marker == -1) {
            EventPacket packet;
            packet.assign(file.data() + at + 8, length);
            packet.rewind();
            do {
                int recordId = 0, n = 0;
                uint8_t bytes[256];
                if (packet.readData(&recordId, bytes, &n, sizeof bytes) == EventPacket::kRecord &&
                    recordId == id)
                    found.emplace_back(bytes, bytes + n);
            } while (packet.next() == EventPacket::kRecord);
        }
        at += 12 + static_cast<size_t>(length);
    }
    return found;
}
