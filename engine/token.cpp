// The token reader.
#include "engine/token.h"

namespace {

bool isSeparator(unsigned char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

char* nextToken(char** cursor) {
    if (!cursor || !*cursor) return nullptr;
    unsigned char* p = reinterpret_cast<unsigned char*>(*cursor);
    while (isSeparator(*p)) ++p;
    // After the blanks, any byte below 0x20 is the line's end, the terminating zero included.
    if (*p < 0x20) {
        *cursor = nullptr;
        return nullptr;
    }
    unsigned char* token = p;
    while (*p > 0x20) ++p;
    // Only a blank lets the line go on; in "a \n" the byte after it ends the line, so the cursor
    // becomes null together with the last token.
    if (isSeparator(*p)) {
        *p++ = 0;
        *cursor = (*p >= 0x20 || *p == '\t') ? reinterpret_cast<char*>(p) : nullptr;
    } else {
        *p = 0;
        *cursor = nullptr;
    }
    return reinterpret_cast<char*>(token);
}
