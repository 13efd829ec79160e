// Numbers in INI files, with the program's convention that a missing or
// empty value, or one that begins with an upper-case "N" ("N", "No",
// "NONE"), stands for the caller's default. Values longer than 95
// characters are cut to 95 before they are converted.
//
// The readers take (section, key, default, out, file), always store a value
// and return 0. The forms without an out pointer return the value instead.
#pragma once

#include <cstdint>
#include <string>

// Integer with base detection: "0x10" is 16, "010" is 8, "10" is 10.
int readIniInt(const char* section, const char* key, int def, int* out, const char* file);
// Decimal, cut to 16 bits ("70000" gives 4464; "0x10" gives 0).
int readIniShort(const char* section, const char* key, int16_t def, int16_t* out, const char* file);
int readIniDouble(const char* section, const char* key, double def, double* out, const char* file);
int readIniFloat(const char* section, const char* key, double def, float* out, const char* file);

int readIniInt(const char* section, const char* key, int def, const char* file);
int16_t readIniShort(const char* section, const char* key, int16_t def, const char* file);
double readIniDouble(const char* section, const char* key, double def, const char* file);
float readIniFloat(const char* section, const char* key, double def, const char* file);

// A value text already read, converted as readIniDouble and readIniFloat
// convert theirs (the default for an empty value or one beginning with "N";
// a float beyond its range becomes the infinity of its sign).
double iniDoubleValue(const std::string& text, double def);
float iniFloatValue(const std::string& text, double def);

// Writes the value as decimal text; returns the profile write's success.
bool writeIniInt(const char* section, const char* key, long value, const char* file);
// Writes the value with six significant digits ("%g" in the C locale).
bool writeIniDouble(const char* section, const char* key, double value, const char* file);
// The same, kept back in the settings cache until the next flush
// (`platform::profileFlushWrites`, the program's end): for a value that
// changes every frame.
bool writeIniDoubleLater(const char* section, const char* key, double value, const char* file);
