// Controls drawn into the renderer's memory surfaces: every picture and
// frame kind at 8 and 16 bits per pixel, pixel for pixel.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/control.h"
#include "render/mask.h"
#include "render/palette.h"
#include "render/span.h"
#include "render/surface.h"
#include "render/tests/format_guard.h"
#include "render/texture.h"
#include "testkit/picture_writer.h"

namespace control_drawing_test {

// Palette indices of the test.
constexpr int kBack = 1, kFill = 2, kLight = 3, kDark = 4;
// The texture's pixels (3 x 2) and the mask's opaque pixels.
constexpr int kTex[6] = {5, 6, 7, 8, 9, 10};
constexpr int kMaskG = 11, kMaskH = 12, kMaskI = 13;

// Keeps the top five bits of each component, red highest. Entry 1, (40, 0, 0), becomes 5 << 10 =
// 0x1400.
uint16_t rgb555(const Palette& p, int index) {
    const uint8_t* e = p.rgb() + index * 3;
    return static_cast<uint16_t>(((e[0] >> 3) << 10) | ((e[1] >> 3) << 5) | (e[2] >> 3));
}

// One depth's pictures, palette and expected pixel values.
class Depth {
public:
    explicit Depth(int bytesPerPixel) : bpp_(bytesPerPixel), format_(bytesPerPixel, true) {
        palette_.setGreyRamp();
        const int colours[][3] = {{40, 0, 0},    {0, 200, 0},   {250, 250, 250}, {10, 10, 10},  {200, 0, 0},
                                  {0, 0, 200},   {200, 200, 0}, {0, 200, 200},   {200, 0, 200}, {100, 50, 25},
                                  {255, 128, 0}, {128, 0, 255}, {0, 128, 128}};
        // Fills entries 1 to 13, the indices named by the constants above, with colours that stay
        // distinct at five bits per component, so a pixel taken from the wrong source shows up.
        // This comes before the opacity tables, which are to blend these colours.
        for (int i = 0; i < 13; ++i) palette_.setEntry(i + 1, colours[i][0], colours[i][1], colours[i][2]);
        // Only the 8-bit branch of mix looks blends up in a table; at 16 bits the colours are
        // blended directly.
        if (bpp_ == 1) {
            EXPECT_TRUE(palette_.buildOpacityTables(1, 256));
        }

        texture_ = std::make_unique<Texture>(3, 2, bpp_);
        for (int i = 0; i < 6; ++i) store(texture_->pixels() + i * bpp_, pixel(kTex[i]));
        // The tint picture: full, none and half coverage.
        tint_ = std::make_unique<Texture>(3, 2, bpp_);
        // These values are coverages, not colours, which is why they bypass pixel(). In the tinted
        // case they turn into F . f over . F . with the fill colour: 255 gives the plain fill, 128
        // the half blend and 0 leaves the background.
        const int coverage[6] = {255, 0, 128, 0, 255, 0};
        for (int i = 0; i < 6; ++i) store(tint_->pixels() + i * bpp_, static_cast<uint32_t>(coverage[i]));

        // A zero is a hole in the mask, so the opaque pixels need values other than 0 at both
        // depths. The rows read g . h and . i i in the expected pictures.
        const std::vector<uint16_t> maskPixels = {
            static_cast<uint16_t>(pixel(kMaskG)), 0,
            static_cast<uint16_t>(pixel(kMaskH)), 0,
            static_cast<uint16_t>(pixel(kMaskI)), static_cast<uint16_t>(pixel(kMaskI))};
        maskBytes_ = testkit::maskFile(bpp_ == 1 ? "MSK8" : "MS16", 3, 2, maskPixels);
        mask_.setHeader(bpp_ == 1 ? kMaskKind8 : kMaskKind16, 3, 2);
        // setData gets the bytes after the header, whose kind and size were passed to setHeader
        // just before. The bytes live in a member declared ahead of mask_, so they are destroyed
        // after it and a pointer into them stays good.
        mask_.setData(maskBytes_.data() + kMaskHeaderBytes, maskBytes_.size() - kMaskHeaderBytes, true);
    }

    int bpp() const { return bpp_; }
    Palette& palette() { return palette_; }
    Texture* texture() { return texture_.get(); }
    Texture* tint() { return tint_.get(); }
    Mask* mask() { return &mask_; }

    // The pixel value of a palette index.
    uint32_t pixel(int index) const {
        // At 8 bits the index is itself the pixel, while at 16 bits the colour is looked up and
        // packed.
        return bpp_ == 1 ? static_cast<uint32_t>(index) : rgb555(palette_, index);
    }
    // A source pixel over a destination pixel at half translucency.
    uint32_t mix(uint32_t source, uint32_t destination) const {
        // The table has a row of 256 destinations for each source: fill 2 over background 1 is
        // read at 2 * 256 + 1 = 513. Both branches use the renderer's own blending, so the tests
        // check where and in what order pixels are blended, not the blending arithmetic.
        if (bpp_ == 1) return palette_.opacityTable(0)[source * 256 + destination];
        uint16_t d = static_cast<uint16_t>(destination);
        const uint16_t s = static_cast<uint16_t>(source);
        blendRun16(&d, &s, 1, 16, true);
        return d;
    }

    // What each letter of an expected picture stands for.
    std::map<char, uint32_t> legend() const {
        const uint32_t bg = pixel(kBack);
        std::map<char, uint32_t> m;
        m['.'] = bg;
        m['F'] = pixel(kFill);
        m['f'] = mix(pixel(kFill), bg);
        m['L'] = pixel(kLight);
        m['D'] = pixel(kDark);
        m['l'] = mix(pixel(kLight), bg);
        m['d'] = mix(pixel(kDark), bg);
        m['m'] = mix(pixel(kLight), mix(pixel(kLight), bg));  // corners drawn twice
        // The light edges are drawn before the dark ones, so where they meet, at the top right and
        // bottom left, dark lies over light. Blending is not symmetric, and the nesting here must
        // follow that order.
        m['n'] = mix(pixel(kDark), mix(pixel(kLight), bg));
        m['o'] = mix(pixel(kDark), mix(pixel(kDark), bg));
        const char* opaque = "pqrstu";
        const char* blended = "PQRSTU";
        // Lower-case letters are the texture's pixels as stored, capitals the same pixels blended
        // over the background. For i = 4, t is index 9 and T is its half blend.
        for (int i = 0; i < 6; ++i) {
            m[opaque[i]] = pixel(kTex[i]);
            m[blended[i]] = mix(pixel(kTex[i]), bg);
        }
        m['g'] = pixel(kMaskG);
        m['h'] = pixel(kMaskH);
        m['i'] = pixel(kMaskI);
        m['G'] = mix(pixel(kMaskG), bg);
        m['H'] = mix(pixel(kMaskH), bg);
        m['I'] = mix(pixel(kMaskI), bg);
        return m;
    }

private:
    void store(uint8_t* at, uint32_t value) const {
        at[0] = static_cast<uint8_t>(value);
        // The low byte goes first, which is the order in which rows() puts a 16-bit pixel together
        // again.
        if (bpp_ == 2) at[1] = static_cast<uint8_t>(value >> 8);
    }

    int bpp_;
    // Members are built in order of declaration, so the guard is in place before the palette and
    // pictures are made and goes away after them.
    FormatGuard format_;
    Palette palette_;
    std::unique_ptr<Texture> texture_, tint_;
    std::vector<uint8_t> maskBytes_;
    Mask mask_;
};

// The surface as rows of hex pixel values.
std::vector<std::string> rows(Surface& s) {
    std::vector<std::string> out;
    for (int y = 0; y < s.height(); ++y) {
        std::string row;
        for (int x = 0; x < s.width(); ++x) {
            const uint8_t* p = s.at(x, y);
            // Formatting pixels as text makes a failed comparison print whole rows. Four hex
            // digits hold either depth, and the other overload must use the same format, or equal
            // pictures would compare as different.
            const unsigned v = s.bytesPerPixel() == 2 ? p[0] | (p[1] << 8) : p[0];
            char cell[8];
            std::snprintf(cell, sizeof cell, "%04x ", v);
            row += cell;
        }
        out.push_back(row);
    }
    return out;
}

std::vector<std::string> rows(const std::vector<std::string>& picture,
                              const std::map<char, uint32_t>& legend) {
    std::vector<std::string> out;
    for (const std::string& line : picture) {
        std::string row;
        for (char c : line) {
            char cell[8];
            // at() throws for a letter missing from the legend, so a mistyped picture fails the
            // test instead of passing as some default value.
            std::snprintf(cell, sizeof cell, "%04x ", static_cast<unsigned>(legend.at(c)));
            row += cell;
        }
        out.push_back(row);
    }
    return out;
}

struct Case {
    uint32_t kind;
    std::vector<std::string> picture;  // 12 x 8; the control covers (2, 1) to (9, 6)
    bool eightBitOnly = false;         // drawn as nothing at 16 bits
};

const std::vector<std::string> kEmpty(8, "............");

// The right and bottom edges are inclusive, so the control is 8 columns by 6 rows. Only the plain
// texture and plain mask use the picture offsets, landing at (2 + 1, 1 + 2) = (3, 3); the tiled,
// translucent and tinted pictures start at the corner. Tiles are cut at the right edge: 8 columns
// hold PQR twice and then PQ. With both fill and frame bits set, the frame lies on top.
std::vector<Case> cases() {
    return {
        {kControlFill,
         {"............", "..FFFFFFFF..", "..FFFFFFFF..", "..FFFFFFFF..", "..FFFFFFFF..", "..FFFFFFFF..",
          "..FFFFFFFF..", "............"}},
        {kControlFillTranslucent,
         {"............", "..ffffffff..", "..ffffffff..", "..ffffffff..", "..ffffffff..", "..ffffffff..",
          "..ffffffff..", "............"}},
        // At the corner plus the picture offsets (1, 2).
        {kControlTexture,
         {"............", "............", "............", "...pqr......", "...stu......", "............",
          "............", "............"}},
        {kControlMask,
         {"............", "............", "............", "...g.h......", "....ii......", "............",
          "............", "............"}},
        {kControlTiledTexture,
         {"............", "..PQRPQRPQ..", "..STUSTUST..", "..PQRPQRPQ..", "..STUSTUST..", "..PQRPQRPQ..",
          "..STUSTUST..", "............"}},
        {kControlMaskTranslucent,
         {"............", "..G.H.......", "...II.......", "............", "............", "............",
          "............", "............"}},
        {kControlTintedTexture,
         {"............", "..F.f.......", "...F........", "............", "............", "............",
          "............", "............"},
         true},
        {kControlFrame,
         {"............", "..LLLLLLLD..", "..L......D..", "..L......D..", "..L......D..", "..L......D..",
          "..DDDDDDDD..", "............"}},
        {kControlFrameTranslucent,
         {"............", "..mlllllln..", "..l......d..", "..l......d..", "..l......d..", "..l......d..",
          "..nddddddo..", "............"}},
        {kControlFill | kControlFrame,
         {"............", "..LLLLLLLD..", "..LFFFFFFD..", "..LFFFFFFD..", "..LFFFFFFD..", "..LFFFFFFD..",
          "..DDDDDDDD..", "............"}},
    };
}

TEST(ControlDrawing, EveryPictureAndFrameKindAtEightAndSixteenBits) {
    for (int bpp : {1, 2}) {
        Depth depth(bpp);
        const auto legend = depth.legend();
        for (const Case& t : cases()) {
            Surface s(12, 8, bpp, 0);
            // The palette must be set before clear, which is given an index here: at 16 bits the
            // background is expected to be the packed colour of entry 1, not the number 1.
            s.setPalette(&depth.palette());
            s.clear(kBack, false);
            // Whatever mode the surface was left in does not matter and is kept.
            s.setDrawMode(kDrawKeyed);
            s.setAlpha(0.75f);
            s.setDrawColour(9);

            Control c("", t.kind);
            c.left = 2;
            c.top = 1;
            c.right = 9;
            c.bottom = 6;
            ControlState& state = c.states[kStateNormal];
            state.fillColour = kFill;
            state.lightColour = kLight;
            state.darkColour = kDark;
            state.pictureX = 1;
            state.pictureY = 2;
            // The tinted kind reads the texture as coverage, so it gets the picture made for that.
            // The mask is set for all kinds as well; the bits of the kind decide which picture is
            // drawn.
            state.texture = t.kind == kControlTintedTexture ? depth.tint() : depth.texture();
            state.mask = depth.mask();
            c.draw(s, 0, 0, 0);

            const auto& picture = t.eightBitOnly && bpp == 2 ? kEmpty : t.picture;
            EXPECT_EQ(rows(s), rows(picture, legend)) << "kind 0x" << std::hex << t.kind << " at " << bpp;
            EXPECT_EQ(s.drawMode(), kDrawKeyed);
            EXPECT_FLOAT_EQ(s.alpha(), 0.75f);
            EXPECT_EQ(s.drawColour(), 9);
        }
    }
}

TEST(ControlDrawing, PicturesAreClippedToTheSurface) {
    Depth depth(2);
    Surface s(12, 8, 2, 0);
    s.setPalette(&depth.palette());
    s.clear(kBack, false);
    Control c("", kControlFill | kControlFrame);
    // The control spans columns -3 to 3 and rows 5 to 12, but the surface has only columns 0 to 11
    // and rows 0 to 7. The light left edge and the dark bottom edge fall outside and must not
    // reappear at the surface's border: what remains is the top edge, the fill in columns 0 to 2
    // and the dark right edge in column 3.
    c.left = -3;
    c.top = 5;
    c.right = 3;
    c.bottom = 12;
    c.states[kStateNormal].fillColour = kFill;
    c.states[kStateNormal].lightColour = kLight;
    c.states[kStateNormal].darkColour = kDark;
    c.draw(s, 0, 0, 0);
    const std::vector<std::string> expect = {"............", "............", "............", "............",
                                             "............", "LLLD........", "FFFD........", "FFFD........"};
    EXPECT_EQ(rows(s), rows(expect, depth.legend()));
}

}  // namespace control_drawing_test
