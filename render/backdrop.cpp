// The backdrop: a panorama picture drawn behind the scene, moved with the
// camera's yaw and pitch and tilted with its roll by drawing it in vertical
// strips at stepped heights, with optional fills above and below it.
#include <algorithm>
#include <cmath>
#include <cstdint>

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

// Fills columns x .. x + width − 1 from row `top` to row `bottom` opaquely,
// with a palette index or, for the colour 0, the picture's own pixel in
// `pictureRow`.
void fillColumns(Surface& surface, const Texture& picture, long long x, long long width, long long top,
                 long long bottom, int colour, int pictureRow) {
    if (bottom < top) return;
    const SurfaceRect rect{static_cast<int>(x), static_cast<int>(top), static_cast<int>(x + width - 1),
                           static_cast<int>(bottom)};
    if (colour == 0)
        surface.fillRect(rect, static_cast<int>(picture.pixel(0, pictureRow)), true);
    else
        surface.fillRect(rect, colour, false);
}

// One strip: picture columns from `column` on (wrapping round the picture)
// at screen columns x .. x + width − 1, the picture's last row ending on row
// y − 1.
void drawStrip(Surface& surface, const Texture& picture, long long x, long long y, long long column,
               long long width, const qvViewParams& params) {
    const long long pictureWidth = picture.width(), pictureHeight = picture.height();
    const long long top = y - pictureHeight;
    long long c = column % pictureWidth;
    if (c < 0) c += pictureWidth;
    for (long long done = 0; done < width;) {
        const long long n = std::min(width - done, pictureWidth - c);
        blitRectClipped(surface, picture,
                        SurfaceRect{static_cast<int>(c), 0, static_cast<int>(c + n - 1),
                                    static_cast<int>(pictureHeight - 1)},
                        static_cast<int>(x + done), static_cast<int>(top));
        done += n;
        c = 0;
    }
    if (params.colourAbove >= 0 && top > 0)
        fillColumns(surface, picture, x, width, 0, top - 1, params.colourAbove, 0);
    if (params.colourBelow >= 0 && y >= 0 && y < surface.height())
        fillColumns(surface, picture, x, width, y, surface.height() - 1, params.colourBelow,
                    static_cast<int>(pictureHeight - 1));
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

    Surface& target = surface;
    const int mode = target.setDrawMode(kDrawOpaque);
    long long y = static_cast<long long>(level), column = offset;
    for (long long sx = half; sx < w; sx += width, column += width, y += step)
        drawStrip(target, *picture, sx, y, column, width, params);
    y = static_cast<long long>(level - step);
    column = offset - width;
    for (long long sx = half - width, covered = 0; covered < half; sx -= width, covered += width) {
        drawStrip(target, *picture, sx, y, column, width, params);
        column -= width;
        y -= step;
    }
    target.setDrawMode(mode);
}
