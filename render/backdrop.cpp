// The backdrop: a panorama picture drawn behind the scene, moved with the
// camera's yaw and pitch and tilted with its roll by drawing it in vertical
// strips at stepped heights, with optional fills above and below it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "render/camera.h"
#include "render/render_context.h"
#include "render/surface.h"
#include "render/texture.h"
#include "render/world_module.h"

namespace {

// The full turn of the yaw, with the value the panoramas were laid out by.
constexpr double kFullTurn = 6.2831852;
// Below this roll (radians) the picture is drawn level, in two strips.
constexpr double kLevelRoll = 0.001;
// Strips of a rolled picture are at least this wide.
constexpr long long kMinStripWidth = 4;
// Heights beyond this lie far outside any surface; clamping them keeps the
// integer arithmetic of the strips in range.
constexpr double kHeightLimit = 1.0e6;

// A strip: screen columns x .. x + width − 1, the picture's last row ending
// on row y − 1.
struct Strip {
    long long x;
    long long width;
    long long y;
};

// Picture columns from `column` on, wrapping round the picture.
void drawBackdropStrip(Surface& surface, const Texture& picture, const Strip& s, long long column) {
    const long long pictureWidth = picture.width(), pictureHeight = picture.height();
    long long c = column % pictureWidth;
    if (c < 0) c += pictureWidth;
    for (long long done = 0; done < s.width;) {
        const long long n = std::min(s.width - done, pictureWidth - c);
        blitRectClipped(surface, picture,
                        SurfaceRect{static_cast<int>(c), 0, static_cast<int>(c + n - 1),
                                    static_cast<int>(pictureHeight - 1)},
                        static_cast<int>(s.x + done), static_cast<int>(s.y - pictureHeight));
        done += n;
        c = 0;
    }
}

// Fills row `row` from the first strip to the last (inclusive) opaquely
// with a palette index or, for the colour 0, the picture's own pixel in
// `pictureRow`.
void fillRow(Surface& surface, const Texture& picture, const Strip& first, const Strip& last, long long row,
             int colour, int pictureRow) {
    const SurfaceRect rect{static_cast<int>(first.x), static_cast<int>(row),
                           static_cast<int>(last.x + last.width - 1), static_cast<int>(row)};
    if (colour == 0)
        surface.fillRect(rect, static_cast<int>(picture.pixel(0, pictureRow)), true);
    else
        surface.fillRect(rect, colour, false);
}

// The strips, left to right, whose bottom y satisfies lo <= y <= hi; the
// bottoms rise or fall steadily along the row of strips, so they are one
// run. False when there is none.
bool stripsBetween(const std::vector<Strip>& strips, bool rising, long long lo, long long hi, size_t& first,
                   size_t& last) {
    const auto begin = strips.begin(), end = strips.end();
    std::vector<Strip>::const_iterator from, to;
    if (rising) {
        from = std::partition_point(begin, end, [&](const Strip& s) { return s.y < lo; });
        to = std::partition_point(from, end, [&](const Strip& s) { return s.y <= hi; });
    } else {
        from = std::partition_point(begin, end, [&](const Strip& s) { return s.y > hi; });
        to = std::partition_point(from, end, [&](const Strip& s) { return s.y >= lo; });
    }
    if (from == to) return false;
    first = static_cast<size_t>(from - begin);
    last = static_cast<size_t>(to - begin) - 1;
    return true;
}

}  // namespace

void qvModule::drawBackdrop(const qvCamera* camera, float yaw, float pitch, float roll, RenderContext* ctx,
                            const qvViewParams& params) const {
    if (!camera || !ctx || !ctx->target()) return;
    const Texture* picture = backdrops_[params.backdrop];
    if (!picture) return;
    Surface& surface = *ctx->target();
    const long long w = surface.width(), h = surface.height();
    const double a = std::atan(camera->xpyramid / 2.0), b = std::atan(camera->ypyramid / 2.0);
    if (w <= 0 || h <= 0 || picture->width() <= 0 || picture->height() <= 0 || !(a != 0 && b != 0)) return;
    if (!std::isfinite(yaw) || !std::isfinite(pitch) || !std::isfinite(roll)) return;

    // The bottom edge of the picture.
    double level = h * static_cast<double>(pitch) / (2 * b) + h / 2.0 + params.skyShift;
    level = std::clamp(level, -kHeightLimit, kHeightLimit);
    // The picture column at the middle of the screen.
    double turn = -static_cast<double>(yaw);
    if (turn < 0) turn += kFullTurn;
    const double x = std::clamp(w * turn / (2 * a), -kHeightLimit, kHeightLimit);
    const long long offset = static_cast<long long>(x) % picture->width();

    // Strip width and the height step between strips.
    const long long half = w / 2;
    long long width = half, step = 0;
    if (std::fabs(roll) >= kLevelRoll) {
        const double m = std::clamp(3.0 * w / (4.0 * h * std::tan(static_cast<double>(roll))), -kHeightLimit,
                                    kHeightLimit);
        width = std::isfinite(m) ? static_cast<long long>(m) : 0;
        if (width >= 0 && width < kMinStripWidth) width = kMinStripWidth;
        if (width < 0 && width > -kMinStripWidth) width = -kMinStripWidth;
        width = std::clamp(width, -half, half);
        step = width > 0 ? 1 : -1;
        width = width < 0 ? -width : width;
        if (width >= half) step = 0;
    }
    // A screen one pixel wide still gets a strip.
    width = std::max(width, 1LL);

    // The strips left to right: the left half's, from the middle outwards,
    // then the right half's. Kept from frame to frame, so drawing allocates
    // nothing once the list has grown.
    thread_local std::vector<Strip> strips;
    strips.clear();
    const long long leftCount = (half + width - 1) / width;
    const long long rightCount = (w - half + width - 1) / width;
    strips.resize(static_cast<size_t>(leftCount + rightCount));
    long long y = static_cast<long long>(level - step);
    for (long long j = 0; j < leftCount; ++j, y -= step)
        strips[static_cast<size_t>(leftCount - 1 - j)] = Strip{half - (j + 1) * width, width, y};
    y = static_cast<long long>(level);
    for (long long j = 0; j < rightCount; ++j, y += step)
        strips[static_cast<size_t>(leftCount + j)] = Strip{half + j * width, width, y};

    const int mode = surface.setDrawMode(kDrawOpaque);
    for (size_t k = 0; k < strips.size(); ++k)
        drawBackdropStrip(surface, *picture, strips[k],
                          offset + (static_cast<long long>(k) - leftCount) * width);

    // Above a strip whose picture starts below the top, and below one whose
    // picture ends within the surface, the fill colours: each row of each
    // fill is one run of strips.
    const bool rising = step >= 0;
    const long long pictureHeight = picture->height();
    size_t first = 0, last = 0;
    for (long long row = 0; row < h; ++row) {
        if (params.colourAbove >= 0 && stripsBetween(strips, rising, row + pictureHeight + 1,
                                                     std::numeric_limits<long long>::max(), first, last))
            fillRow(surface, *picture, strips[first], strips[last], row, params.colourAbove, 0);
        if (params.colourBelow >= 0 && stripsBetween(strips, rising, 0, std::min(row, h - 1), first, last))
            fillRow(surface, *picture, strips[first], strips[last], row, params.colourBelow,
                    static_cast<int>(pictureHeight - 1));
    }
    surface.setDrawMode(mode);
}
