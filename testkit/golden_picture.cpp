// Golden pictures in binary PPM.
#include "testkit/golden_picture.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace testkit {

namespace {

// The next decimal field of a PPM header (comments skipped); −1 when there
// is none.
long headerField(const std::string& data, size_t& at) {
    while (at < data.size()) {
        if (data[at] == '#') {
            while (at < data.size() && data[at] != '\n') ++at;
        } else if (std::isspace(static_cast<unsigned char>(data[at]))) {
            ++at;
        } else {
            break;
        }
    }
    // Stopping at nine digits keeps the value below 2^31, so it fits a 32-bit long and the later
    // casts to int. A tenth digit stays unread and starts the next field.
    long value = 0;
    size_t digits = 0;
    while (at < data.size() && std::isdigit(static_cast<unsigned char>(data[at])) && digits < 9) {
        value = value * 10 + (data[at++] - '0');
        ++digits;
    }
    return digits ? value : -1;
}

int channel(uint32_t p, int shift) {
    return static_cast<int>((p >> shift) & 0xFF);
}

}  // namespace

std::filesystem::path sourcePath(const std::string& testSource) {
    namespace fs = std::filesystem;
    fs::path given(testSource);
    if (given.is_absolute()) return given;
    fs::path relative;
    // Drops only the leading dot parts, so "../../tests/a.cpp" becomes "tests/a.cpp"; later ones
    // stay, since they belong to the path itself.
    for (const fs::path& part : given)
        if (!(relative.empty() && (part == ".." || part == "."))) relative /= part;
    std::error_code ec;
    // Climbs from the working folder towards the root and takes the first folder that holds the
    // relative path. The root is its own parent, so without the break below the loop would not end
    // there. When nothing is found the path is returned as given.
    for (fs::path dir = fs::current_path(ec); !dir.empty(); dir = dir.parent_path()) {
        if (fs::exists(dir / relative, ec)) return dir / relative;
        if (dir == dir.parent_path()) break;
    }
    return given;
}

bool writePpm(const std::string& path, const Picture& picture) {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
    std::string bytes;
    bytes.reserve(picture.pixels.size() * 3);
    // Three bytes a pixel, red first: 0x00123456 gives 12 34 56 in hex. The top byte is dropped.
    for (uint32_t p : picture.pixels) {
        bytes += static_cast<char>(channel(p, 16));
        bytes += static_cast<char>(channel(p, 8));
        bytes += static_cast<char>(channel(p, 0));
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool readPpm(const std::string& path, Picture& picture) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() < 2 || data[0] != 'P' || data[1] != '6') return false;
    size_t at = 2;
    // The three declarators are initialised from left to right, each moving `at` past its own
    // field; as arguments of one call their order would not be fixed.
    const long w = headerField(data, at), h = headerField(data, at), maxval = headerField(data, at);
    if (w <= 0 || h <= 0 || maxval != 255 || at >= data.size()) return false;
    ++at;  // the single blank after the header
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    // `at` is at most the file's size here, so the subtraction cannot wrap. Bytes beyond the last
    // pixel are ignored. The picture is changed only after this check, so a failed read leaves the
    // caller's as it was.
    if (data.size() - at < count * 3) return false;
    picture.width = static_cast<int>(w);
    picture.height = static_cast<int>(h);
    picture.pixels.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(data.data() + at + 3 * i);
        picture.pixels[i] = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
    return true;
}

GoldenResult compareWithGolden(const std::string& testSource, const std::string& name, const Picture& actual,
                               const GoldenTolerance& tolerance) {
    namespace fs = std::filesystem;
    GoldenResult r;
    const fs::path golden = sourcePath(testSource).parent_path() / "golden" / (name + ".ppm");
    const char* update = std::getenv("ROVAN_UPDATE_GOLDEN");
    // Only the exact value "1" switches to rewriting. Nothing is compared then, and the result
    // matches when the file could be written.
    if (update && std::string(update) == "1") {
        std::error_code ec;
        fs::create_directories(golden.parent_path(), ec);
        r.matches = writePpm(golden.string(), actual);
        r.message = (r.matches ? "rewrote " : "could not write ") + golden.string();
        return r;
    }
    const fs::path outDir = fs::current_path() / "golden-failures";
    // Called only on the failing paths, so a matching picture leaves no files behind. It returns
    // the tail of the message; the difference picture is null when there was nothing to compare
    // pixel by pixel.
    auto keepActual = [&](const Picture* difference) {
        std::error_code ec;
        fs::create_directories(outDir, ec);
        const fs::path a = outDir / (name + ".actual.ppm");
        writePpm(a.string(), actual);
        std::string where = " (actual picture: " + a.string();
        if (difference) {
            const fs::path d = outDir / (name + ".difference.ppm");
            writePpm(d.string(), *difference);
            where += ", differences: " + d.string();
        }
        return where + "; ROVAN_UPDATE_GOLDEN=1 rewrites the golden picture)";
    };
    Picture expected;
    if (!readPpm(golden.string(), expected)) {
        r.message = "no golden picture " + golden.string() + keepActual(nullptr);
        return r;
    }
    // The pixel counts are compared as well as the sizes because the loop below indexes both
    // arrays with one counter.
    if (expected.width != actual.width || expected.height != actual.height ||
        actual.pixels.size() != expected.pixels.size()) {
        r.message = "size " + std::to_string(actual.width) + "x" + std::to_string(actual.height) +
                    " against " + std::to_string(expected.width) + "x" + std::to_string(expected.height) +
                    keepActual(nullptr);
        return r;
    }
    Picture difference{actual.width, actual.height, std::vector<uint32_t>(actual.pixels.size())};
    size_t outliers = 0;
    int worst = 0;
    for (size_t i = 0; i < actual.pixels.size(); ++i) {
        // The pixel is judged by its worst channel, so it counts as one outlier however many
        // channels are off. A difference equal to the tolerance still passes.
        int most = 0;
        uint32_t d = 0;
        for (int shift : {16, 8, 0}) {
            const int delta = std::abs(channel(actual.pixels[i], shift) - channel(expected.pixels[i], shift));
            most = std::max(most, delta);
            // Differences are drawn eight times stronger to be visible: 3 becomes 24, and 32 or
            // more saturates at 255.
            d |= static_cast<uint32_t>(std::min(delta * 8, 255)) << shift;
        }
        difference.pixels[i] = d;
        worst = std::max(worst, most);
        if (most > tolerance.channel) ++outliers;
    }
    // The share is rounded down: 64 × 48 pixels at 0.005 give 15.36, so 15 outliers pass and 16
    // fail. A share of 0 allows none.
    const auto allowed =
        static_cast<size_t>(tolerance.outlierShare * static_cast<double>(actual.pixels.size()));
    r.matches = outliers <= allowed;
    if (!r.matches)
        r.message = std::to_string(outliers) + " pixels differ by more than " +
                    std::to_string(tolerance.channel) + " (at most " + std::to_string(allowed) +
                    " may; largest difference " + std::to_string(worst) + ")" + keepActual(&difference);
    return r;
}

}  // namespace testkit
