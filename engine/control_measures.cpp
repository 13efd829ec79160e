// The installed picture and font measures.
#include "engine/control_measures.h"
#include "engine/installed_hooks.h"

namespace {

// Answers size questions about pictures and fonts through one table of functions that the renderer
// installs. Each query checks its picture or font and the matching function pointer first, so a
// call made before installation gives 0 instead of jumping through null. Installing copies the
// whole table, so members left null replace those set earlier.
ControlMeasures measures;

}  // namespace

const ControlMeasures& installedControlMeasures() {
    return measures;
}

void installControlMeasures(const ControlMeasures& m) {
    measures = m;
}

void textureSizeOf(const Texture* texture, int& width, int& height) {
    // Cleared first so that the caller gets defined sizes even when no measure runs.
    width = height = 0;
    if (texture && measures.textureSize) measures.textureSize(*texture, width, height);
}

void maskSizeOf(const Mask* mask, int& width, int& height) {
    width = height = 0;
    if (mask && measures.maskSize) measures.maskSize(*mask, width, height);
}

int textWidthOf(const Font* font, const char* text) {
    return font && text && measures.textWidth ? measures.textWidth(*font, text) : 0;
}

int textWidthNOf(const Font* font, const char* text, int count) {
    return font && text && count > 0 && measures.textWidthN ? measures.textWidthN(*font, text, count) : 0;
}

int charWidthOf(const Font* font, int character) {
    return font && measures.charWidth ? measures.charWidth(*font, character) : 0;
}

int fontHeightOf(const Font* font) {
    return font && measures.fontHeight ? measures.fontHeight(*font) : 0;
}

int defaultCharWidthOf(const Font* font) {
    return font && measures.defaultCharWidth ? measures.defaultCharWidth(*font) : 0;
}
