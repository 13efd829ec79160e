// Glyphs of the sample menu font, 3 × 5 pixels in 6 × 8 cells.
#include "testkit/sample_font.h"

#include <map>
#include <string>

#include "testkit/picture_writer.h"

namespace testkit {

namespace {

struct GlyphRows {
    char ch;
    const char* rows[5];
};

// Lower-case letters share the capitals' shapes.
const GlyphRows kGlyphs[] = {
    {'0', {"###", "#.#", "#.#", "#.#", "###"}}, {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"###", "..#", "###", "#..", "###"}}, {'3', {"###", "..#", ".##", "..#", "###"}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}}, {'5', {"###", "#..", "###", "..#", "###"}},
    {'6', {"###", "#..", "###", "#.#", "###"}}, {'7', {"###", "..#", ".#.", ".#.", ".#."}},
    {'8', {"###", "#.#", "###", "#.#", "###"}}, {'9', {"###", "#.#", "###", "..#", "###"}},
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}}, {'B', {"##.", "#.#", "##.", "#.#", "##."}},
    {'C', {".##", "#..", "#..", "#..", ".##"}}, {'D', {"##.", "#.#", "#.#", "#.#", "##."}},
    {'E', {"###", "#..", "##.", "#..", "###"}}, {'F', {"###", "#..", "##.", "#..", "#.."}},
    {'G', {".##", "#..", "#.#", "#.#", ".##"}}, {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
    {'I', {"###", ".#.", ".#.", ".#.", "###"}}, {'J', {"..#", "..#", "..#", "#.#", ".#."}},
    {'K', {"#.#", "#.#", "##.", "#.#", "#.#"}}, {'L', {"#..", "#..", "#..", "#..", "###"}},
    {'M', {"#.#", "###", "###", "#.#", "#.#"}}, {'N', {"##.", "#.#", "#.#", "#.#", "#.#"}},
    {'O', {".#.", "#.#", "#.#", "#.#", ".#."}}, {'P', {"##.", "#.#", "##.", "#..", "#.."}},
    {'Q', {".#.", "#.#", "#.#", "##.", ".##"}}, {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {'S', {".##", "#..", ".#.", "..#", "##."}}, {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
    {'U', {"#.#", "#.#", "#.#", "#.#", "###"}}, {'V', {"#.#", "#.#", "#.#", "#.#", ".#."}},
    {'W', {"#.#", "#.#", "###", "###", "#.#"}}, {'X', {"#.#", "#.#", ".#.", "#.#", "#.#"}},
    {'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}}, {'Z', {"###", "..#", ".#.", "#..", "###"}},
    {',', {"...", "...", "...", ".#.", "#.."}}, {'.', {"...", "...", "...", "...", ".#."}},
    {':', {"...", ".#.", "...", ".#.", "..."}}, {'-', {"...", "...", "###", "...", "..."}},
    {'%', {"#.#", "..#", ".#.", "#..", "#.#"}}, {'/', {"..#", "..#", ".#.", "#..", "#.."}},
};

}  // namespace

const char* const* sampleGlyphRows(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const GlyphRows& g : kGlyphs)
        if (g.ch == c) return g.rows;
    return nullptr;
}

std::vector<uint8_t> sampleMenuFont() {
    constexpr int kCellWidth = 6, kCellHeight = 8;
    std::map<int, PictureGlyph> glyphs;
    for (const GlyphRows& g : kGlyphs) {
        PictureGlyph glyph;
        glyph.left = 0;
        glyph.end = 3;
        // A blank row above the glyph keeps lines apart.
        glyph.rows.push_back("");
        for (const char* row : g.rows) glyph.rows.push_back(row);
        glyphs[static_cast<unsigned char>(g.ch)] = glyph;
        if (g.ch >= 'A' && g.ch <= 'Z') glyphs[g.ch - 'A' + 'a'] = glyph;
    }
    PictureGlyph space;
    space.left = 0;
    space.end = 2;
    glyphs[' '] = space;
    return pictureFontFile(kCellWidth, kCellHeight, glyphs);
}

}  // namespace testkit
