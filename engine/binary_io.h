// Little-endian integers and floats on buffered file streams. A read past
// the end of the stream gives 0; a failed write is silent, as the callers
// expect (they check the stream themselves where it matters).
#pragma once

#include <cstdio>

int readShort(std::FILE* file);               // signed 16 bits, widened
void writeShort(std::FILE* file, int value);  // the low 16 bits
int readInt(std::FILE* file);
void writeInt(std::FILE* file, int value);
float readFloat(std::FILE* file);
