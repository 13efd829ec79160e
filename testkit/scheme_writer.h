// Writes Scheme data files for fixtures: a small builder for the text of
// data (symbols, strings, numbers, lists, vectors) and writers of plain and
// scrambled ("SDTE") files. The builder writes each datum the way a person
// writes a data file; top-level data must each begin on a new line.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace testkit {

// The text of one datum.
struct SchemeDatum {
    std::string text;
};

SchemeDatum schemeSymbol(const std::string& name);
// A string literal with the reader's escapes for newline, tab, carriage
// return, backslash and double quote.
SchemeDatum schemeString(const std::string& value);
SchemeDatum schemeNumber(long value);
// Shortest form that reads back to the same double.
SchemeDatum schemeNumber(double value);
SchemeDatum schemeBoolean(bool value);
SchemeDatum schemeList(std::initializer_list<SchemeDatum> items);
SchemeDatum schemeList(const std::vector<SchemeDatum>& items);
SchemeDatum schemeVector(const std::vector<SchemeDatum>& items);
// Text as it stands (comments, deliberate syntax errors).
SchemeDatum schemeRaw(const std::string& text);

// Top-level data, one per line.
std::string schemeFileText(const std::vector<SchemeDatum>& data);

// The scrambled form of `text`: the tag "SDTE", then every byte combined
// with the key stream the seed gives.
std::string scrambleSchemeText(const std::string& text, uint32_t seed);
// The default seed of the game's data files.
uint32_t defaultSchemeSeed();

// Write a file (parents made); false when it cannot be written.
bool writeSchemeFile(const std::string& path, const std::string& text);
bool writeScrambledSchemeFile(const std::string& path, const std::string& text, uint32_t seed);

}  // namespace testkit
