// The message table reader over arbitrary bytes.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/warning_log.h"

// Feeds the input to loadMessages as an in-memory file, then runs strlen over each non-null
// message, so that a missing terminator shows as a bad read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) return 0;
    loadMessages(file);
    std::fclose(file);
    for (int i = 0; i < kMessageCount; ++i) {
        const char* text = messageText(i);
        if (text) (void)std::strlen(text);
    }
    return 0;
}
