// The preview picture of a saved game (stream "cont") and of a recording
// (the file "<name>.mvp"): a 100-byte header with the picture's size and the
// local date and time of the save, then one palette index per pixel, row by
// row from the top.
//
// The pixels are made from the 16-bit screen: each preview pixel averages a
// 2 by 2 block of the screen and takes the nearest colour of the start-up
// palette, so the picture reads the same whatever the display's format.
#pragma once

#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <vector>

class Palette;

constexpr int kPreviewWidth = 72;
constexpr int kPreviewHeight = 54;
constexpr size_t kPreviewHeaderSize = 100;
constexpr const char* kPreviewStream = "cont";

// A 16-bit picture to sample: `pitch` bytes from row to row, `format` the
// display's pixel-format code (2 for 5-6-5, 3 for 5-5-5).
struct PreviewSource {
    const uint8_t* pixels = nullptr;
    int width = 0, height = 0;
    int pitch = 0;
    int format = 2;
};

// The w by h palette indices of the source: pixel (x, y) averages the source
// pixels at columns c, c + 1 of rows r, r + 1 with c = x (W) / w and
// r = y (H) / h, W and H the source's size less 2. Empty when the source is
// smaller than 2 by 2 or has no pixels.
std::vector<uint8_t> samplePreview(const PreviewSource& source, const Palette& palette, int w, int h);

// The whole record: the header with w, h and `when`, then the pixels of the
// source. Without a source or a palette only the header is written.
std::vector<uint8_t> writeSavePicture(const PreviewSource* source, const Palette* palette, int w, int h,
                                      const std::tm& when);

struct SavePicture {
    int width = 0, height = 0;
    int day = 0, month = 0, year = 0;  // year modulo 100
    int hour = 0, minute = 0, second = 0;
    std::vector<uint8_t> pixels;
};

// Reads a record. False for a header shorter than 100 bytes; a width or
// height of 0, or fewer pixels than w by h, leaves `pixels` empty (the
// date stays readable).
bool readSavePicture(std::span<const uint8_t> bytes, SavePicture& picture);

// "%02d-%02d %02d:%02d" of day, month, hour and minute, as the pages show
// it beside the picture.
std::string savePictureDate(const SavePicture& picture);

// The recording preview ".\<name>.mvp": a compound file with the stream
// "cont". False when the file cannot be written (the caller reports it).
bool writeRecordingPreview(const std::string& recordingName, std::span<const uint8_t> record);
// Reads the preview of a recording; false when the file or its stream is
// missing or damaged.
bool readRecordingPreview(const std::string& recordingName, SavePicture& picture);
std::string recordingPreviewPath(const std::string& recordingName);
