// The contrast of a text against its local background; see text_contrast.h.
#include "testkit/text_contrast.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

namespace testkit {

namespace {

// A 5-bit channel loses up to 7 of 255; a little more for the device's
// own rounding.
constexpr int kChannelSlack = 10;
// A text whose colour covers more of its box than this is lost in it.
constexpr double kFilledShare = 0.8;

// Undoes the sRGB curve of one channel. The mask keeps the low byte, so callers can shift a colour
// without clearing the channels above. Values 0 to 10 take the straight part (10 / 255 = 0.0392),
// 11 and up the power.
double linear(uint32_t channel) {
    const double c = static_cast<double>(channel & 0xFF) / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Each channel has to match on its own, and the top byte is ignored: 255 and 245 count as the
// same, 255 and 244 do not.
bool sameColour(uint32_t a, uint32_t b) {
    for (int shift : {16, 8, 0})
        if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) >
            kChannelSlack)
            return false;
    return true;
}

}  // namespace

double relativeLuminance(uint32_t rgb) {
    return 0.2126 * linear(rgb >> 16) + 0.7152 * linear(rgb >> 8) + 0.0722 * linear(rgb);
}

// The 0.05 keeps the divisor above zero for black: white and black give 1.05 / 0.05 = 21, in
// either order.
double contrastRatio(uint32_t a, uint32_t b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TextContrast textContrast(const Picture& picture, const TextBox& box, uint32_t textColour) {
    TextContrast out;
    const int left = std::max(0, box.left), top = std::max(0, box.top);
    const int right = std::min(picture.width - 1, box.right),
              bottom = std::min(picture.height - 1, box.bottom);
    // A box wholly outside the picture is reversed by the clipping and yields the zero result.
    if (right < left || bottom < top) return out;
    auto at = [&](int x, int y) { return picture.pixels[static_cast<size_t>(y) * picture.width + x]; };
    std::vector<double> ratios;
    std::map<uint32_t, int> backgrounds;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            if (!sameColour(at(x, y), textColour)) continue;
            ++out.textPixels;
            double lowest = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    // The picture limits the neighbours, not the box, so a letter touching the
                    // box's edge still meets its background.
                    if (nx < 0 || ny < 0 || nx >= picture.width || ny >= picture.height) continue;
                    const uint32_t n = at(nx, ny);
                    if (sameColour(n, textColour)) continue;
                    const double r = contrastRatio(at(x, y), n);
                    // 0 means none found yet; a real ratio is at least 1.
                    if (lowest == 0 || r < lowest) lowest = r;
                    // A background pixel counts once for each text pixel it touches.
                    ++backgrounds[n];
                }
            if (lowest > 0) ratios.push_back(lowest);
        }
    if (out.textPixels == 0) return out;
    const int area = (right - left + 1) * (bottom - top + 1);
    if (ratios.empty() || out.textPixels > kFilledShare * area) {
        out.ratio = 1;
        out.background = textColour;
        return out;
    }
    // With an even count this is the upper of the two middle values: index 2 of 4.
    std::nth_element(ratios.begin(), ratios.begin() + static_cast<long>(ratios.size() / 2), ratios.end());
    out.ratio = ratios[ratios.size() / 2];
    int most = 0;
    // On a tie the numerically lowest colour wins, as the map is sorted and the test strict.
    for (const auto& [colour, count] : backgrounds)
        if (count > most) most = count, out.background = colour;
    return out;
}

}  // namespace testkit
