// The 3-D view's lines of the full statistics display: the frame's times as
// bars, the render clocks, the draw counters by kind and the collision
// queries.
#include <cstdio>

#include "engine/sys_appl.h"
#include "engine/world/view3d.h"
#include "render/font.h"
#include "render/node_query.h"
#include "render/render_context.h"
#include "render/surface.h"

namespace {

constexpr int kBarColour = 5;
constexpr int kTextColour = 7;
constexpr int kLineStep = 10;

// A difference of two times can be zero or negative; such a bar is left out rather than drawn
// backwards.
void bar(Surface& s, int y, double from, double length, int colour) {
    if (length <= 0) return;
    s.drawLineOpaque(static_cast<int>(from), y, static_cast<int>(from + length), y, colour);
}

// Prints eight counters and their sum. The format is fixed at eight columns in the order of the
// heading line, so a new draw kind needs a change in both.
void counterLine(Surface& s, const Font* font, int y, const char* label, const int (&row)[kDrawKinds]) {
    char text[128];
    std::snprintf(text, sizeof text, "%s %5d %5d %5d %5d %5d %5d %5d %5d | %d", label, row[0], row[1], row[2],
                  row[3], row[4], row[5], row[6], row[7], RenderStatistics::total(row));
    drawString(s, 50, y, font, text, kTextColour, false);
}

}  // namespace

// The block grows upwards from y, and the result is the y for whatever is drawn next: y - 100
// after drawing, or y unchanged when something needed is absent.
int qvView3D::drawStatistics(qvView* baseView, int y) {
    qvSysAppl* app = application();
    if (!app || !(app->appFlags & kAppStatisticsFull) || !baseView || !app->menuFont || !renderContext())
        return y;
    auto* s = dynamic_cast<Surface*>(baseView->surface());
    if (!s) return y;
    const Font* font = static_cast<const Font*>(app->menuFont);
    const double scale = app->statisticsScale;
    drawString(*s, 50, y, font, "ch", kBarColour, false);
    // Three pixel rows, y to y - 2, make the thick bar of the whole frame; the split bars use y -
    // 3 and y - 4, just above it.
    for (int row = 0; row < 3; ++row) bar(*s, y - row, 100, scale * totalTime, kTextColour);
    const double p = scale * prepareTime;
    const double e = scale * (totalTime - prepareTime - endSceneTime);
    const double t = scale * totalTime;
    for (int row = 3; row < 5; ++row) {
        bar(*s, y - row, 100, p, kBarColour);
        bar(*s, y - row, 105 + p, e - p, kBarColour);
        bar(*s, y - row, 110 + e, t - e, kBarColour);
    }
    // The clocks are nested, so each inner one is subtracted to show a stage's own time. With tree
    // 9, geometry 5 and fill 2, the bars show 4, 3 and 2.
    const double clocks[3] = {treeTime - geometryTime, geometryTime - fillTime, fillTime};
    const char* names[3] = {"tree", "geom", "fill"};
    for (int i = 0; i < 3; ++i) {
        const int at = y - kLineStep * (i + 1);
        drawString(*s, 50, at, font, names[i], kBarColour, false);
        for (int row = 0; row < 3; ++row) bar(*s, at - row, 100, scale * clocks[i], kBarColour);
    }
    // The counters come from this view's own context, although the text is drawn on the surface of
    // baseView.
    const RenderStatistics& frame = renderContext()->lastFrame();
    counterLine(*s, font, y - 40, "old", frame.arrayDraws);
    counterLine(*s, font, y - 50, "set", frame.materialSets);
    counterLine(*s, font, y - 60, "str", frame.stridedDraws);
    drawString(*s, 50, y - 70, font, "      f     t     d     td    i     ti    di    tdi    c", kTextColour,
               false);
    char text[64];
    std::snprintf(text, sizeof text, "col %d %2.1fms", static_cast<int>(queryStatistics().testedPolygons),
                  queryStatistics().milliseconds);
    drawString(*s, 50, y - 80, font, text, kTextColour, false);
    return y - 100;
}
