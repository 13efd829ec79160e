// Glyphs of the sample menu font, 3 × 5 pixels in 6 × 8 cells.
#include "testkit/sample_font.h"

#include <algorithm>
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
    {'0', {"###", "#.#", "#.#", "#.#", "###"}},
    {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"###", "..#", "###", "#..", "###"}},
    {'3', {"###", "..#", ".##", "..#", "###"}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}},
    {'5', {"###", "#..", "###", "..#", "###"}},
    {'6', {"###", "#..", "###", "#.#", "###"}},
    {'7', {"###", "..#", ".#.", ".#.", ".#."}},
    {'8', {"###", "#.#", "###", "#.#", "###"}},
    {'9', {"###", "#.#", "###", "..#", "###"}},
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}},
    {'B', {"##.", "#.#", "##.", "#.#", "##."}},
    {'C', {".##", "#..", "#..", "#..", ".##"}},
    {'D', {"##.", "#.#", "#.#", "#.#", "##."}},
    {'E', {"###", "#..", "##.", "#..", "###"}},
    {'F', {"###", "#..", "##.", "#..", "#.."}},
    {'G', {".##", "#..", "#.#", "#.#", ".##"}},
    {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
    {'I', {"###", ".#.", ".#.", ".#.", "###"}},
    {'J', {"..#", "..#", "..#", "#.#", ".#."}},
    {'K', {"#.#", "#.#", "##.", "#.#", "#.#"}},
    {'L', {"#..", "#..", "#..", "#..", "###"}},
    {'M', {"#.#", "###", "###", "#.#", "#.#"}},
    {'N', {"##.", "#.#", "#.#", "#.#", "#.#"}},
    {'O', {".#.", "#.#", "#.#", "#.#", ".#."}},
    {'P', {"##.", "#.#", "##.", "#..", "#.."}},
    {'Q', {".#.", "#.#", "#.#", "##.", ".##"}},
    {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {'S', {".##", "#..", ".#.", "..#", "##."}},
    {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
    {'U', {"#.#", "#.#", "#.#", "#.#", "###"}},
    {'V', {"#.#", "#.#", "#.#", "#.#", ".#."}},
    {'W', {"#.#", "#.#", "###", "###", "#.#"}},
    {'X', {"#.#", "#.#", ".#.", "#.#", "#.#"}},
    {'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}},
    {'Z', {"###", "..#", ".#.", "#..", "###"}},
    {',', {"...", "...", "...", ".#.", "#.."}},
    {'.', {"...", "...", "...", "...", ".#."}},
    {':', {"...", ".#.", "...", ".#.", "..."}},
    {'-', {"...", "...", "###", "...", "..."}},
    {'%', {"#.#", "..#", ".#.", "#..", "#.#"}},
    {'/', {"..#", "..#", ".#.", "#..", "#.."}},
    {'+', {"...", ".#.", "###", ".#.", "..."}},
    {'*', {"#.#", ".#.", "###", ".#.", "#.#"}},
    {'<', {"..#", ".#.", "#..", ".#.", "..#"}},
    {'>', {"#..", ".#.", "..#", ".#.", "#.."}},
    {'=', {"...", "###", "...", "###", "..."}},
    {'$', {".##", "##.", ".#.", ".##", "##."}},
    {'?', {"##.", "..#", ".#.", "...", ".#."}},
    {'!', {".#.", ".#.", ".#.", "...", ".#."}},
    {'(', {"..#", ".#.", ".#.", ".#.", "..#"}},
    {')', {"#..", ".#.", ".#.", ".#.", "#.."}},
    {'\'', {".#.", ".#.", "...", "...", "..."}},
    {'_', {"...", "...", "...", "...", "###"}},
    // The arrow keys' names: up, down, left and right (0x80 to 0x83).
    {'\x80', {".#.", "###", "#.#", ".#.", ".#."}},
    {'\x81', {".#.", ".#.", "#.#", "###", ".#."}},
    {'\x82', {".#.", "##.", "###", "##.", ".#."}},
    {'\x83', {".#.", ".##", "###", ".##", ".#."}},
};

}  // namespace

const char* const* sampleGlyphRows(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const GlyphRows& g : kGlyphs)
        if (g.ch == c) return g.rows;
    return nullptr;
}

std::vector<uint8_t> sampleFont(int scale) {
    // Cells of 6 x 8 pixels at scale 1: a glyph of 3 x 5, a blank row above
    // it and blank columns beside it keep lines and letters apart.
    const int cellWidth = 6 * scale, cellHeight = 8 * scale;
    std::map<int, PictureGlyph> glyphs;
    for (const GlyphRows& g : kGlyphs) {
        PictureGlyph glyph;
        glyph.left = 0;
        glyph.end = 3 * scale;
        for (int k = 0; k < scale; ++k) glyph.rows.push_back("");
        for (const char* row : g.rows) {
            std::string wide;
            for (const char* c = row; *c; ++c) wide.append(static_cast<size_t>(scale), *c);
            for (int k = 0; k < scale; ++k) glyph.rows.push_back(wide);
        }
        glyphs[static_cast<unsigned char>(g.ch)] = glyph;
        if (g.ch >= 'A' && g.ch <= 'Z') glyphs[g.ch - 'A' + 'a'] = glyph;
    }
    PictureGlyph space;
    space.left = 0;
    space.end = 2 * scale;
    glyphs[' '] = space;
    return pictureFontFile(cellWidth, cellHeight, glyphs);
}

std::vector<uint8_t> sampleMenuFont() {
    return sampleFont(1);
}

namespace {

// A glyph of the given rows ('#' set), each pixel drawn twice each way.
PictureGlyph doubled(const std::vector<std::string>& rows) {
    PictureGlyph g;
    g.left = 0;
    g.end = 0;
    g.rows.push_back("");
    g.rows.push_back("");
    for (const std::string& row : rows) {
        std::string wide;
        for (char c : row) wide.append(2, c);
        g.end = std::max(g.end, static_cast<int>(wide.size()));
        g.rows.push_back(wide);
        g.rows.push_back(wide);
    }
    return g;
}

}  // namespace

std::vector<uint8_t> sampleIconFont() {
    // The dashboard writes its numbers 16 codes above the characters (the
    // digits from '@'), and its icons by letter: "KL" no semitrailer, "MN"
    // one coupled, '?' the fuel pump and 'O' the wrench before a level
    // from 'P' (empty) to 'Y' (full), "[\\" the warning.
    std::map<int, PictureGlyph> glyphs;
    const char* digits = "0123456789:";
    for (const char* d = digits; *d; ++d) {
        const char* const* rows = sampleGlyphRows(*d);
        glyphs[*d + 16] = doubled(std::vector<std::string>(rows, rows + 5));
    }
    glyphs['K'] = doubled({"####", "#...", "#...", "#...", "####"});
    glyphs['L'] = doubled({"###.", "..#.", "..#.", "..#.", "####"});
    glyphs['M'] = doubled({"####", "####", "####", "####", "#.#."});
    glyphs['N'] = doubled({"###.", "###.", "###.", "###.", "#.#."});
    glyphs['?'] = doubled({"##..", "##.#", "####", "##..", "##.."});
    glyphs['O'] = doubled({"#.#.", "###.", ".#..", ".#..", ".#.."});
    for (int level = 0; level <= 9; ++level) {
        // A gauge of five rows filled from the bottom.
        const int filled = (level * 5 + 8) / 9;
        std::vector<std::string> rows;
        for (int r = 0; r < 5; ++r) rows.push_back(5 - r <= filled ? "###" : "#.#");
        glyphs[80 + level] = doubled(rows);
    }
    glyphs['['] = doubled({"..#", ".##", ".##", "###", "###"});
    glyphs['\\'] = doubled({"#..", "##.", "##.", "###", "###"});
    return pictureFontFile(12, 16, glyphs);
}

std::vector<uint8_t> sampleLargeFont() {
    return sampleFont(2);
}

}  // namespace testkit
