// The text routines the tech readers share: blank-separated value lists,
// the tech error reporter and `trimSpaces`.
#pragma once

#include <string>

#include "engine/math.h"

// Installed by the application before it loads the tech data (in the game:
// `fatalDynamicError`). Without one, a tech error is printed, appended to
// "err.log" and ends the process.
using TechErrorCallback = void (*)(const char* text);
extern TechErrorCallback techErrorCallback;
void techError(const char* text);

// Up to n blank-separated numbers of [section] key. Every element first takes
// its default; a missing word, or one beginning with '#', leaves it there.
// True when the key is present (not "off"; for floats also not empty).
bool readIniFloats(const char* section, const char* key, const float* defaults, float* out, const char* file,
                   int n);
bool readIniLongs(const char* section, const char* key, const int* defaults, int* out, const char* file,
                  int n);
bool readTechVec3(const char* section, const char* key, const qvVector& def, qvVector* out, const char* file);
bool readIniFloatsFill(const char* section, const char* key, float value, float* out, const char* file,
                       int n);
bool readIniFloatsCopy(const char* section, const char* key, const float* defaults, float* out,
                       const char* file, int n);
bool readTechLongs(const char* section, const char* key, int value, int* out, const char* file, int n);

// Skips leading spaces and cuts trailing ones in place; null when only
// spaces remain.
char* trimSpaces(char* text);

// Copies text into a fixed field of `size` bytes, cut to size - 1 characters,
// the rest of the field zeroed.
void copyField(char* field, size_t size, const std::string& text);
