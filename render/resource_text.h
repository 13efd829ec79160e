// Numbers in the text of resource maps and overlay files, read the way the
// C library's atoi and atof read them (leading blanks, trailing text
// ignored, 0 when nothing converts), except that integers out of the 32-bit
// range saturate instead of being undefined.
#pragma once

int resourceInt(const char* text);
float resourceFloat(const char* text);
// True when the token begins as a number does ("12", "-3", "+.5", ".25"):
// an optional argument is present only then.
bool looksNumeric(const char* token);
