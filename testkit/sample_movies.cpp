// The sample world's intro and demo movies: pictures drawn on the sample
// canvas (5-6-5 colours, widened to the AVI's 24 bits) and a PCM track.
#include "testkit/sample_movies.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "testkit/avi_writer.h"
#include "testkit/sample_canvas.h"

namespace testkit {

namespace {

// Small pictures keep the uncompressed files small (the world is copied
// for every test); the video screen scales them to its size.
constexpr int kMovieWidth = 160;
constexpr int kMovieHeight = 120;
constexpr WaveSpec kMovieSound{22050, 16, 1, 1};

constexpr uint16_t movieColour(uint32_t rgb) {
    return rgb565(static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>(rgb & 0xFF));
}

AviPicture moviePicture(const SampleCanvas& canvas) {
    AviPicture p{canvas.width(), canvas.height(), {}};
    p.bgr.reserve(canvas.pixels().size() * 3);
    for (uint16_t v : canvas.pixels()) {
        const int r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
        p.bgr.push_back(static_cast<uint8_t>(b * 255 / 31));
        p.bgr.push_back(static_cast<uint8_t>(g * 255 / 63));
        p.bgr.push_back(static_cast<uint8_t>(r * 255 / 31));
    }
    return p;
}

// Copies the drawn (non-zero) pixels of `piece` onto `canvas` at (x, y).
void stampMoviePiece(SampleCanvas& canvas, const SampleCanvas& piece, int x, int y) {
    const std::vector<uint16_t>& px = piece.pixels();
    for (int j = 0; j < piece.height(); ++j)
        for (int i = 0; i < piece.width(); ++i)
            if (const uint16_t v = px[static_cast<size_t>(j) * piece.width() + i]; v != 0)
                canvas.fill(x + i, y + j, 1, 1, v);
}

// A tone whose pitch follows `hz` (a function of the time in seconds),
// with a second harmonic for an engine's rougher sound.
template <typename Pitch>
std::vector<uint8_t> humPcm(double seconds, double amplitude, Pitch hz) {
    const size_t frames = static_cast<size_t>(seconds * kMovieSound.rate);
    std::vector<uint8_t> out;
    out.reserve(frames * 2);
    double phase = 0;
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kMovieSound.rate;
        phase += 2.0 * std::numbers::pi * hz(t) / kMovieSound.rate;
        const double s = amplitude * (0.7 * std::sin(phase) + 0.3 * std::sin(2 * phase));
        const auto v = static_cast<int16_t>(std::lround(s * 32767.0));
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF));
    }
    return out;
}

std::vector<uint8_t> movieFile(const std::vector<AviPicture>& frames, const std::vector<uint8_t>& pcm) {
    AviSpec spec;
    spec.rate = kSampleMovieFramesPerSecond;
    spec.withAudio = true;
    spec.audio = kMovieSound;
    return aviFile(spec, frames, pcm);
}

SampleCanvas introFrame(int k) {
    SampleCanvas c(kMovieWidth, kMovieHeight, movieColour(kSampleIntroGround));
    // The title rises from below to a third of the height, then stays.
    const int settled = kMovieHeight / 3;
    const int y = std::max(settled, kMovieHeight - 12 * k);
    c.centredText(y, "ROVAN", rgb565(240, 210, 40), 5);
    if (y == settled) c.centredText(settled + 34, "TRUCKS AND TRADE", rgb565(220, 220, 230));
    // A road stripe across the foot, its dashes moving.
    c.fill(0, kMovieHeight - 16, kMovieWidth, 10, rgb565(70, 70, 76));
    for (int x = -(4 * k % 20); x < kMovieWidth; x += 20)
        c.fill(x, kMovieHeight - 12, 10, 2, rgb565(240, 240, 240));
    return c;
}

// The lorry's place across the demo's road at frame k: it speeds up from
// the left, cruises, and slows into Town BB on the right.
int lorryX(int k) {
    const double t = static_cast<double>(k) / (kSampleDemoFrames - 1);
    const double eased = t * t * (3 - 2 * t);
    return static_cast<int>(std::lround(-40 + eased * (kMovieWidth - 40)));
}

SampleCanvas demoFrame(int k, const SampleCanvas& lorry) {
    SampleCanvas c(kMovieWidth, kMovieHeight, movieColour(kSampleDemoSky));
    const int horizon = kMovieHeight / 2;
    // Hills far behind, moving slowly against the lorry's way.
    const int drift = lorryX(k) / 4;
    for (int i = 0; i < 4; ++i) c.disc(20 + 50 * i - drift, horizon + 10, 24, rgb565(70, 120, 70));
    c.fill(0, horizon + 10, kMovieWidth, kMovieHeight - horizon - 10, rgb565(80, 140, 60));
    // The road and its lane dashes.
    const int road = kMovieHeight - 34;
    c.fill(0, road, kMovieWidth, 20, rgb565(70, 70, 76));
    for (int x = 0; x < kMovieWidth; x += 16) c.fill(x, road + 9, 8, 2, rgb565(240, 240, 240));
    // The towns' signs at the two ends of the drive, and a tree between.
    c.fill(8, road - 22, 2, 22, rgb565(90, 90, 90));
    c.fill(0, road - 30, 20, 9, rgb565(250, 250, 250));
    c.text(3, road - 28, "AA", rgb565(20, 20, 120));
    c.fill(kMovieWidth - 12, road - 22, 2, 22, rgb565(90, 90, 90));
    c.fill(kMovieWidth - 22, road - 30, 20, 9, rgb565(250, 250, 250));
    c.text(kMovieWidth - 19, road - 28, "BB", rgb565(20, 20, 120));
    c.fill(kMovieWidth / 2 - 1, road - 16, 3, 16, rgb565(100, 70, 40));
    c.disc(kMovieWidth / 2, road - 22, 8, rgb565(30, 100, 40));
    stampMoviePiece(c, lorry, lorryX(k), road - lorry.height() + 16);
    c.text(4, 4, "DEMO", rgb565(255, 255, 255), 2);
    return c;
}

bool writeMovieFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

std::vector<uint8_t> sampleIntroMovie() {
    std::vector<AviPicture> frames;
    for (int k = 0; k < kSampleIntroFrames; ++k) frames.push_back(moviePicture(introFrame(k)));
    const double seconds = static_cast<double>(kSampleIntroFrames) / kSampleMovieFramesPerSecond;
    // A rising fifth, as the title rises.
    return movieFile(frames,
                     humPcm(seconds, 0.25, [&](double t) { return 220.0 * (1.0 + 0.5 * t / seconds); }));
}

std::vector<uint8_t> sampleDemoMovie() {
    const SampleCanvas lorry = vehiclePicture(40, 30, rgb565(200, 40, 30), "");
    std::vector<AviPicture> frames;
    for (int k = 0; k < kSampleDemoFrames; ++k) frames.push_back(moviePicture(demoFrame(k, lorry)));
    const double seconds = static_cast<double>(kSampleDemoFrames) / kSampleMovieFramesPerSecond;
    // The engine follows the lorry's speed: low at the start and the end,
    // highest in the middle of the drive.
    return movieFile(frames, humPcm(seconds, 0.3, [&](double t) {
                         const double u = t / seconds;
                         return 60.0 + 90.0 * 6.0 * u * (1.0 - u);
                     }));
}

bool writeSampleMovies(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path root(folder);
    const bool intro = writeMovieFile(root / kSampleIntroMovie, sampleIntroMovie());
    return writeMovieFile(root / kSampleDemoMovie, sampleDemoMovie()) && intro;
}

}  // namespace testkit
