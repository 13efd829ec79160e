// What the controls need to know about pictures and fonts, which live in the
// renderer above the engine: picture sizes, text and character widths and
// the font height. The renderer installs the measures beside its surfaces;
// until then (and for a null font or picture) every measure is 0.
#pragma once

class Font;
class Mask;
class Texture;

struct ControlMeasures {
    // The picture's width and height in pixels.
    void (*textureSize)(const Texture& texture, int& width, int& height) = nullptr;
    void (*maskSize)(const Mask& mask, int& width, int& height) = nullptr;
    // The widest line of the text (lines end at '\n').
    int (*textWidth)(const Font& font, const char* text) = nullptr;
    // The width of at most the first `count` characters, up to a '\n'.
    int (*textWidthN)(const Font& font, const char* text, int count) = nullptr;
    int (*charWidth)(const Font& font, int character) = nullptr;
    int (*fontHeight)(const Font& font) = nullptr;
    // The width of a character the font does not hold.
    int (*defaultCharWidth)(const Font& font) = nullptr;
};
// Null members measure 0.
void installControlMeasures(const ControlMeasures& measures);

void textureSizeOf(const Texture* texture, int& width, int& height);
void maskSizeOf(const Mask* mask, int& width, int& height);
int textWidthOf(const Font* font, const char* text);
int textWidthNOf(const Font* font, const char* text, int count);
int charWidthOf(const Font* font, int character);
int fontHeightOf(const Font* font);
int defaultCharWidthOf(const Font* font);
