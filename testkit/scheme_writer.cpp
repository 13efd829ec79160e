// Fixture writer for Scheme data files.
#include "testkit/scheme_writer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "scheme/scramble_settings.h"
#include "scheme/subtractive_random.h"

namespace testkit {

// Builds Scheme data as text and writes it to disk, plain or scrambled. Each builder returns
// finished text, so nested data is made from the inside out: a list just joins the texts of its
// items. Nothing here parses or checks that text, so a symbol or raw piece goes into the file
// exactly as given. The usual path is from datum builders to schemeFileText, then to one of the
// two file writers.
SchemeDatum schemeSymbol(const std::string& name) {
    return {name};
}

SchemeDatum schemeString(const std::string& value) {
    std::string out = "\"";
    for (char c : value) {
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            default:
                out += c;
        }
    }
    out += '"';
    return {out};
}

SchemeDatum schemeNumber(long value) {
    return {std::to_string(value)};
}

// Tries 1 to 17 significant digits and stops at the first text that reads back equal; 17 are
// enough for every finite double. 0.1 stops at once as "0.1", 2.0 becomes "2" and 100.0 becomes
// "1e+02".
SchemeDatum schemeNumber(double value) {
    char text[40];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    // "inf" and "nan" have no form a data file can hold.
    return {std::isfinite(value) ? std::string(text) : std::string("0")};
}

SchemeDatum schemeBoolean(bool value) {
    return {value ? "#t" : "#f"};
}

SchemeDatum schemeList(std::initializer_list<SchemeDatum> items) {
    return schemeList(std::vector<SchemeDatum>(items));
}

// Single spaces separate the items, and no items give "()".
SchemeDatum schemeList(const std::vector<SchemeDatum>& items) {
    std::string out = "(";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ' ';
        out += items[i].text;
    }
    out += ')';
    return {out};
}

SchemeDatum schemeVector(const std::vector<SchemeDatum>& items) {
    SchemeDatum list = schemeList(items);
    return {"#" + list.text};
}

SchemeDatum schemeRaw(const std::string& text) {
    return {text};
}

// The newline after each datum also ends a raw comment, so it cannot swallow the datum that
// follows.
std::string schemeFileText(const std::vector<SchemeDatum>& data) {
    std::string out;
    for (const SchemeDatum& d : data) {
        out += d.text;
        out += '\n';
    }
    return out;
}

// The tag stays readable and uses up no key; each byte after it takes one draw, in order. As the
// step is an exclusive or, the same seed's stream applied to the bytes after the tag gives the
// text back.
std::string scrambleSchemeText(const std::string& text, uint32_t seed) {
    SubtractiveRandom generator(seed);
    std::string out = "SDTE";
    out.reserve(text.size() + 4);
    for (char c : text)
        out += static_cast<char>(static_cast<uint8_t>(c) ^ static_cast<uint8_t>(generator(256)));
    return out;
}

uint32_t defaultSchemeSeed() {
    return kDefaultGameScrambleSeed;
}

bool writeSchemeFile(const std::string& path, const std::string& text) {
    std::error_code ec;
    std::filesystem::path p(path);
    // An error here is not reported by itself: if the folder is still missing, opening the file
    // fails and gives false.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    // Binary mode keeps newlines and scrambled bytes from being translated on Windows. An existing
    // file is replaced.
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return static_cast<bool>(out);
}

bool writeScrambledSchemeFile(const std::string& path, const std::string& text, uint32_t seed) {
    return writeSchemeFile(path, scrambleSchemeText(text, seed));
}

}  // namespace testkit
