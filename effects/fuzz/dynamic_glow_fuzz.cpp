// Glow blocks over arbitrary bytes: a 32-bit glow type, then the block's
// words. The block is read only within its word count, a block of the
// wrong size is refused, and the material name is always terminated
// within six bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "effects/glows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int32_t type = 0;
    if (size >= 4) {
        std::memcpy(&type, data, 4);
        data += 4;
        size -= 4;
    }
    // Exactly the whole words given, so a read past them is seen.
    std::vector<uint32_t> words(size / 4);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = uint32_t{data[4 * i]} | uint32_t{data[4 * i + 1]} << 8 | uint32_t{data[4 * i + 2]} << 16 |
                   uint32_t{data[4 * i + 3]} << 24;
    GlowParameters p;
    const int count = static_cast<int>(words.size());
    const bool read = readGlowParameters(type, words.empty() ? nullptr : words.data(), count, p);
    if (read && count != glowWordCount(type)) __builtin_trap();
    if (read && std::strlen(p.material) > 6) __builtin_trap();
    return 0;
}
