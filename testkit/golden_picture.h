// Golden pictures: a test's picture compared with the expected one stored as a
// binary PPM in the "golden" folder beside the test's source. Channels may
// differ by 3 and at most 0.5 % of the pixels may differ by more, since GL
// drivers round differently. On a mismatch the actual picture and a picture
// of the differences are written to "golden-failures" in the working folder.
// With ROVAN_UPDATE_GOLDEN=1 in the environment the golden picture is
// (re)written from the actual one instead.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testkit {

// Pixels 0x00RRGGBB, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// A test's source file (its __FILE__): as given when absolute, else (a path
// the compiler saw relative to its own folder) the repository-relative part
// found in the working folder or one of its parents. Tests find the files
// kept beside their source through it.
std::filesystem::path sourcePath(const std::string& testSource);

bool writePpm(const std::string& path, const Picture& picture);
// False for anything but a binary PPM of 8-bit channels whose pixels are
// all there.
bool readPpm(const std::string& path, Picture& picture);

struct GoldenResult {
    bool matches = false;
    std::string message;  // what differs and where the pictures went
};

constexpr int kGoldenChannelTolerance = 3;
constexpr double kGoldenOutlierShare = 0.005;

// How far a picture may differ from its golden one.
struct GoldenTolerance {
    int channel = kGoldenChannelTolerance;
    double outlierShare = kGoldenOutlierShare;
};
// Software drawing must match bit for bit.
constexpr GoldenTolerance kGoldenExact{0, 0.0};

// `testSource` is the test's __FILE__; the golden picture is
// <its folder>/golden/<name>.ppm.
GoldenResult compareWithGolden(const std::string& testSource, const std::string& name, const Picture& actual,
                               const GoldenTolerance& tolerance = GoldenTolerance{});

}  // namespace testkit
