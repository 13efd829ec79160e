// Filling a text of the message table with a number.
//
// The texts come from a data file and are written as printf formats with at
// most one number in them ("You came %d.", "Cargo damaged: %.0f%%"). They
// are never handed to printf as formats: a stray "%s" or "%n" in the data
// would read or write memory the caller never gave. `formatMessage` reads
// the text itself, fills the first numeric conversion with the value and
// writes everything else as it stands.
#pragma once

#include <functional>
#include <string>

// The text with its first numeric conversion (d, i, u, o, x, X, f, F, e, E,
// g, G, a, A, with flags, a width and a precision of at most three digits
// each, and any length modifier) filled with `value`: integer conversions
// take the value truncated toward zero (clamped to 64 bits), the others the
// double. "%%" is one percent sign, as the text's writer meant it; every
// other conversion, and every numeric one after the first, is written
// literally. A null text gives an empty result.
std::string formatMessage(const char* text, double value);

// The pieces of the filling, for formatters of more numbers: the numeric
// conversion at `start` ('%' first) as above, giving its end, its
// conversion character and its flags, width and precision (without length
// modifiers), or null when it is none; whether a conversion character takes
// a double; and the value printed by such a conversion.
// Copies a text into `out`, "%%" as one percent sign; at every other '%'
// `atPercent` writes what stands for it and returns where the text goes on,
// or null to stop (false then). A null text is empty.
bool walkMessageText(const char* text, std::string& out,
                     const std::function<const char*(const char* percent, std::string& out)>& atPercent);
const char* parseMessageConversion(const char* start, char& conversion, std::string& spec);
bool isFloatMessageConversion(char conversion);
void appendMessageNumber(std::string& out, const std::string& spec, char conversion, double value);
