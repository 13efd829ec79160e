// Stand-ins for what controls get from the renderer: a surface that records
// the drawing calls it receives, and measures of fake pictures and a
// fixed-width font. Fonts, textures and masks are opaque to the engine, so
// the fakes pass their own objects through those pointer types.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/control.h"
#include "engine/control_measures.h"
#include "engine/view_surface.h"

namespace fakes {

// A picture of a size.
struct FakePicture {
    int width = 0;
    int height = 0;
};
// A font of fixed-width glyphs.
struct FakeFont {
    int cellWidth = 6;
    int height = 8;
};

// The cast only relabels the address, so the measures below can turn it back into the same
// FakePicture. The picture must outlive every control that holds the pointer.
inline Texture* asTexture(FakePicture& p) {
    return reinterpret_cast<Texture*>(&p);
}
inline Mask* asMask(FakePicture& p) {
    return reinterpret_cast<Mask*>(&p);
}
inline Font* asFont(FakeFont& f) {
    return reinterpret_cast<Font*>(&f);
}
// Undoes asFont(). The reference must have come from there, as the bytes are read as a FakeFont
// without a check.
inline const FakeFont& fontOf(const Font& f) {
    return *reinterpret_cast<const FakeFont*>(&f);
}

// Counts glyphs up to the limit, a newline or the terminator, whichever comes first. The limit is
// tested before the character is read, so a limit of 0 reads nothing and gives 0; "OK\nGO" with
// limit 5 gives 2.
inline int lineLength(const char* text, int limit) {
    int n = 0;
    while (n < limit && text[n] && text[n] != '\n') ++n;
    return n;
}

// Installs the fake measures for the length of a test.
class MeasuresGuard {
public:
    // Each measure reads its answer from the object it is handed and keeps no state in the guard,
    // so a test may change a picture's size after installing them.
    MeasuresGuard() {
        ControlMeasures m;
        m.textureSize = [](const Texture& t, int& w, int& h) {
            const auto& p = *reinterpret_cast<const FakePicture*>(&t);
            w = p.width;
            h = p.height;
        };
        m.maskSize = [](const Mask& t, int& w, int& h) {
            const auto& p = *reinterpret_cast<const FakePicture*>(&t);
            w = p.width;
            h = p.height;
        };
        m.textWidth = [](const Font& f, const char* text) {
            int widest = 0;
            // Takes the widest line of the text: "AB\nCDE" gives 2, then 3, so 3 * 6 = 18 with the
            // default cell. The limit of 1 << 30 stands for no limit.
            for (const char* line = text;;) {
                const int n = lineLength(line, 1 << 30);
                widest = n > widest ? n : widest;
                // Stops on the terminator before the step below, which may pass over a newline but
                // must not run beyond the end of the text.
                if (!line[n]) break;
                line += n + 1;
            }
            return widest * fontOf(f).cellWidth;
        };
        // A newline ends the count early, so five characters of "AB\nCD" measure as two cells, not
        // five.
        m.textWidthN = [](const Font& f, const char* text, int count) {
            return lineLength(text, count) * fontOf(f).cellWidth;
        };
        m.charWidth = [](const Font& f, int) { return fontOf(f).cellWidth; };
        m.fontHeight = [](const Font& f) { return fontOf(f).height; };
        m.defaultCharWidth = [](const Font& f) { return fontOf(f).cellWidth; };
        installControlMeasures(m);
    }
    // Installs empty measures rather than those that were there before, so guards do not nest: the
    // end of an inner one also takes away the outer one's.
    ~MeasuresGuard() { installControlMeasures(ControlMeasures{}); }
    // A copy would clear the measures when it died, while the first guard was still in use.
    MeasuresGuard(const MeasuresGuard&) = delete;
    MeasuresGuard& operator=(const MeasuresGuard&) = delete;
};

// Records every drawing call as one line of text.
class RecordingSurface : public ViewSurface {
public:
    int width() const override { return 800; }
    int height() const override { return 600; }
    int depth() const override { return 2; }
    uint32_t flags() const override { return 0; }
    SurfaceRect getRect() const override { return {0, 0, 800, 600}; }
    // Leaves the point as it is, so local and surface coordinates are the same here.
    void toLocal(int&, int&) const override {}
    void clear(int colour) override { add("clear %d", colour); }
    void fillRect(const SurfaceRect& r, int colour) override {
        add("fill %d %d %d %d c%d", r.left, r.top, r.right, r.bottom, colour);
    }
    int present() override { return 0; }
    void restoreLost() override {}
    // Writes the same text as fillRect(), so a record does not tell the two calls apart.
    void fillRectOpaque(const SurfaceRect& r, int colour) override {
        add("fill %d %d %d %d c%d", r.left, r.top, r.right, r.bottom, colour);
    }
    // A "~" after the verb marks the translucent calls, and their alpha is written with two
    // decimals: 0.25f becomes "a0.25".
    void fillRectTranslucent(const SurfaceRect& r, int colour, float alpha) override {
        add("fill~ %d %d %d %d c%d a%.2f", r.left, r.top, r.right, r.bottom, colour, alpha);
    }
    void drawLineOpaque(int x0, int y0, int x1, int y1, int colour) override {
        add("line %d %d %d %d c%d", x0, y0, x1, y1, colour);
    }
    void drawLineTranslucent(int x0, int y0, int x1, int y1, int colour, float alpha) override {
        add("line~ %d %d %d %d c%d a%.2f", x0, y0, x1, y1, colour, alpha);
    }
    void drawTextureAt(int x, int y, const Texture& t) override { add("texture %s %d %d", name(&t), x, y); }
    void drawTextureTinted(int x, int y, const Texture& t, int tint) override {
        add("tinted %s %d %d c%d", name(&t), x, y, tint);
    }
    void tileTextureTranslucent(const SurfaceRect& r, const Texture& t, float alpha) override {
        add("tile~ %s %d %d %d %d a%.2f", name(&t), r.left, r.top, r.right, r.bottom, alpha);
    }
    void drawMaskAt(int x, int y, Mask& m) override { add("mask %s %d %d", name(&m), x, y); }
    void drawMaskTranslucent(int x, int y, Mask& m, float alpha) override {
        add("mask~ %s %d %d a%.2f", name(&m), x, y, alpha);
    }
    // Text drawn in secondFont is recorded as "text2". While secondFont is null no font matches
    // it, and all text is recorded as "text".
    void drawTextClipped(const Font& f, int x, int y, int width, int colour, const char* text) override {
        add("text%s %d %d w%d c%d '%s'", &f == secondFont ? "2" : "", x, y, width, colour, text);
    }

    // Names for pictures in the record.
    void name(const void* picture, const char* label) { names.push_back({picture, label}); }
    // In the order the calls came. Nothing empties it, so a test that compares whole records needs
    // a new surface for each case.
    std::vector<std::string> calls;
    const Font* secondFont = nullptr;

private:
    // Compares addresses, which works because asTexture() and asMask() keep the address of the
    // picture. The first label given to a picture wins, and one without a label shows as "?".
    const char* name(const void* picture) const {
        for (const auto& n : names)
            if (n.picture == picture) return n.label;
        return "?";
    }
    template <class... A>
    void add(const char* format, A... args) {
        char line[256];
        // Text beyond 255 characters is cut, not overrun.
        std::snprintf(line, sizeof line, format, args...);
        calls.emplace_back(line);
    }
    // Both pointers are borrowed: the label must live as long as the surface, as a string literal
    // does.
    struct Named {
        const void* picture;
        const char* label;
    };
    std::vector<Named> names;
};

// The pointer and default-font state of the toolkit, cleared before and
// after a test.
class ToolkitGuard {
public:
    ToolkitGuard() { reset(); }
    ~ToolkitGuard() { reset(); }
    ToolkitGuard(const ToolkitGuard&) = delete;
    ToolkitGuard& operator=(const ToolkitGuard&) = delete;

private:
    // Run at both ends, so a test neither sees pointers left by an earlier one nor leaves its own
    // behind. The pointers are cleared directly, without touching the controls they name, which
    // may be gone by then.
    static void reset() {
        capturedControl = nullptr;
        hoveredControl = nullptr;
        hoverCallback = nullptr;
        captureOffsetX = captureOffsetY = 0;
        lastPointerX = lastPointerY = 0;
        // The default fonts belong to the tests, so a pointer kept here would outlive its font.
        setDefaultControlFonts(nullptr, nullptr);
    }
};

}  // namespace fakes
