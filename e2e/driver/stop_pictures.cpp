// StopGallery and writePng; see stop_pictures.h.
#include "e2e/driver/stop_pictures.h"

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/display_device.h"

namespace e2e {

namespace {

// Most significant byte first, the order PNG wants whatever the machine's own: 800 (0x320) goes
// out as 00 00 03 20.
void putBig32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// The length counts the data alone, but the CRC covers the type and the data, so those two are
// joined in `body` first. `type` must hold at least four characters. Empty data is valid: "IEND"
// gets length 0 and a CRC over its type only.
void putChunk(std::string& out, const char* type, const std::string& data) {
    putBig32(out, static_cast<uint32_t>(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    putBig32(out, static_cast<uint32_t>(
                      crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

bool writePng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height) {
    // The product is taken in size_t so that it cannot overflow an int. Pixels beyond width x
    // height are accepted and ignored.
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
        return false;
    // Rows of filter byte 0 and RGB triples.
    std::string raw;
    raw.reserve(static_cast<size_t>(height) * (1 + 3 * static_cast<size_t>(width)));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            const uint32_t p =
                pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            raw.push_back(static_cast<char>((p >> 16) & 0xFF));
            raw.push_back(static_cast<char>((p >> 8) & 0xFF));
            raw.push_back(static_cast<char>(p & 0xFF));
        }
    }
    // compress2 reads `packedSize` as the room available and sets it to the bytes used; without
    // the resize below, the unused zeros would end up in the IDAT chunk.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                  Z_BEST_SPEED) != Z_OK)
        return false;
    packed.resize(packedSize);
    std::string header;
    putBig32(header, static_cast<uint32_t>(width));
    putBig32(header, static_cast<uint32_t>(height));
    // The explicit length keeps the zero bytes, at the first of which a plain literal would end.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
    std::string file("\x89PNG\r\n\x1a\n", 8);
    putChunk(file, "IHDR", header);
    putChunk(file, "IDAT", packed);
    putChunk(file, "IEND", "");
    std::ofstream out(path, std::ios::binary);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    return static_cast<bool>(out);
}

// With the error code given, a folder that cannot be made throws nothing here; save() then returns
// an empty name, as its file does not open.
StopGallery::StopGallery(std::string folder) : folder_(std::move(folder)) {
    if (folder_.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
}

std::string StopGallery::save(const std::string& name) {
    if (folder_.empty()) return "";
    int width = 0, height = 0;
    const std::vector<uint32_t> frame = readPresentedFrame(&width, &height);
    char number[16];
    // Numbered by the pictures kept so far, so a failed save leaves no gap.
    std::snprintf(number, sizeof number, "%02d-", static_cast<int>(files_.size()) + 1);
    std::string file = number + name + ".png";
    // A slash would name a subfolder: "main menu/host" saved first becomes
    // "01-main-menu-host.png".
    for (char& c : file)
        if (c == ' ' || c == '/') c = '-';
    if (!writePng(folder_ + "/" + file, frame, width, height)) return "";
    files_.push_back(file);
    writeIndex();
    return file;
}

// Rewritten whole after each saved picture, so the index is complete even when the run stops
// early.
void StopGallery::writeIndex() const {
    std::ofstream out(folder_ + "/index.html");
    out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>front-end "
           "walk</title></head><body>\n";
    for (const std::string& file : files_)
        out << "<figure style=\"display:inline-block\"><img src=\"" << file << "\" width=\"400\"><figcaption>"
            << file << "</figcaption></figure>\n";
    out << "</body></html>\n";
}

}  // namespace e2e
