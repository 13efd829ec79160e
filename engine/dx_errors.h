// Names and descriptions of the display and 3-D device result codes, and the
// two small reporters that the terrain, sea and effects code use for failed
// checks and failed device results.
#pragma once

#include <cstddef>
#include <cstdint>

// The description of a result code after the prefix and one blank (when a
// prefix is given), in one buffer of 256 characters that the next call
// overwrites. Unknown codes read "(unknown)".
const char* ddErrorText(uint32_t code, const char* prefix);

// The code's constant name ("DDERR_SURFACELOST"), cut to length - 1
// characters; "Unknown Error #<low 16 bits>" for a code not in the table.
// Returns 0 (writing nothing) for a null buffer or a length of 0, else 1.
int dxErrorName(uint32_t code, char* buffer, size_t length);

// Formats the message (printf conventions, cut to 255 characters). Level 2
// ends the program through fatalError with that text; any other level
// appends it to the warning log with the number 0.
void report(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Nothing when the code is 0; otherwise "Error = <name>" followed by the
// formatted message is a fatal report.
void reportHr(uint32_t code, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The program's own result codes beside the device's.
constexpr uint32_t kAppErrGeneric = 0x88762711;
constexpr uint32_t kAppErrInvalidParams = 0x88762712;
constexpr uint32_t kAppErrNotInitialized = 0x88762713;
constexpr uint32_t kAppErrOutOfMemory = 0x88762714;
constexpr uint32_t kAppErrNotFound = 0x88762715;
