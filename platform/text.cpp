// Windows-1251, UTF-8 and UTF-16 conversions and Windows-1251 case folding.
#include "platform/text.h"

#include <array>
#include <cstdint>

namespace platform {

namespace {

// Converts text between Windows-1251, UTF-8 and UTF-16 by passing one Unicode code point at a time
// from a decoder to an encoder. The byte-to-character mapping lives in byteToUnicode and its
// table; the reverse lookup and the case tables are derived from it. The decoders take an index by
// reference and move it forward by at least one unit even on bad input, which is what ends the
// callers' loops. What happens to bad or unmappable characters is decided by the public functions,
// not by the decoders.
constexpr char32_t kReplacement = 0xfffd;

// Unicode of the bytes 0x80..0xbf; 0xc0..0xff are U+0410..U+044F in order.
// 0x98 has no character and maps to the replacement character.
constexpr char16_t kHighHalf[64] = {
    0x0402, 0x0403, 0x201a, 0x0453, 0x201e, 0x2026, 0x2020, 0x2021,  // 80
    0x20ac, 0x2030, 0x0409, 0x2039, 0x040a, 0x040c, 0x040b, 0x040f,  // 88
    0x0452, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,  // 90
    0xfffd, 0x2122, 0x0459, 0x203a, 0x045a, 0x045c, 0x045b, 0x045f,  // 98
    0x00a0, 0x040e, 0x045e, 0x0408, 0x00a4, 0x0490, 0x00a6, 0x00a7,  // a0
    0x0401, 0x00a9, 0x0404, 0x00ab, 0x00ac, 0x00ad, 0x00ae, 0x0407,  // a8
    0x00b0, 0x00b1, 0x0406, 0x0456, 0x0491, 0x00b5, 0x00b6, 0x00b7,  // b0
    0x0451, 0x2116, 0x0454, 0x00bb, 0x0458, 0x0405, 0x0455, 0x0457,  // b8
};

// Constexpr because the case tables are computed from it at compile time. Byte 0xE0 gives 0x0410 +
// 0x20 = U+0430.
constexpr char32_t byteToUnicode(unsigned char c) {
    if (c < 0x80) return c;
    if (c >= 0xc0) return 0x0410 + (c - 0xc0);
    return kHighHalf[c - 0x80];
}

// The byte of a character, or -1 when Windows-1251 has none.
int unicodeToByte(char32_t u) {
    if (u < 0x80) return static_cast<int>(u);
    if (u >= 0x0410 && u <= 0x044f) return static_cast<int>(0xc0 + (u - 0x0410));
    // Has to come before the search: the table holds U+FFFD in the slot of 0x98, so the loop would
    // otherwise return that undefined byte.
    if (u == kReplacement) return -1;
    for (int i = 0; i < 64; ++i) {
        if (kHighHalf[i] == u) return 0x80 + i;
    }
    return -1;
}

constexpr char32_t unicodeUpper(char32_t u) {
    if (u >= 'a' && u <= 'z') return u - 0x20;
    if (u >= 0x0430 && u <= 0x044f) return u - 0x20;
    // This block lies 0x50 above its capitals, not 0x20: U+0451 becomes U+0401.
    if (u >= 0x0450 && u <= 0x045f) return u - 0x50;
    if (u == 0x0491) return 0x0490;
    return u;
}

// The inverse of unicodeUpper over the same ranges; a letter added to one has to be added to the
// other.
constexpr char32_t unicodeLower(char32_t u) {
    if (u >= 'A' && u <= 'Z') return u + 0x20;
    if (u >= 0x0410 && u <= 0x042f) return u + 0x20;
    if (u >= 0x0400 && u <= 0x040f) return u + 0x50;
    if (u == 0x0490) return 0x0491;
    return u;
}

// Case tables built from the character table, so the two cannot disagree.
template <char32_t (*Map)(char32_t)>
constexpr std::array<unsigned char, 256> caseTable() {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const char32_t mapped = Map(byteToUnicode(static_cast<unsigned char>(c)));
        // The byte stands for itself unless the search finds the mapped character. For upper case,
        // 0xB8 is U+0451, which maps to U+0401 and is found at 0xA8.
        table[c] = static_cast<unsigned char>(c);
        for (int d = 0; d < 256; ++d) {
            if (byteToUnicode(static_cast<unsigned char>(d)) == mapped) {
                table[c] = static_cast<unsigned char>(d);
                break;
            }
        }
    }
    return table;
}

constexpr auto kUpper = caseTable<unicodeUpper>();
constexpr auto kLower = caseTable<unicodeLower>();

// Decodes one UTF-8 character at text[i] and advances i; malformed input
// (bad lead byte, truncated or overlong sequence, surrogate, beyond U+10FFFF)
// consumes one byte and gives nothing.
bool decodeUtf8(std::string_view text, size_t& i, char32_t& out) {
    // The caller guarantees i < text.size(). On failure out is left unset.
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
        out = lead;
        ++i;
        return true;
    }
    int length = 0;
    char32_t value = 0;
    if ((lead & 0xe0) == 0xc0) {
        length = 2;
        value = lead & 0x1f;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3;
        value = lead & 0x0f;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4;
        value = lead & 0x07;
    } else {
        // A continuation byte without a lead (0x80..0xBF) or a byte from 0xF8 up.
        ++i;
        return false;
    }
    // i is below the size, so the subtraction cannot wrap; passing this test keeps text[i + k] in
    // range below.
    if (text.size() - i < static_cast<size_t>(length)) {
        ++i;
        return false;
    }
    for (int k = 1; k < length; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xc0) != 0x80) {
            // Skipping only the lead lets decoding resume at the next byte: E2 82 41 fails twice,
            // then still yields 'A'.
            ++i;
            return false;
        }
        // Each continuation byte adds six bits: D0 90 gives (0x10 << 6) | 0x10 = U+0410.
        value = (value << 6) | (c & 0x3f);
    }
    // Indexed by sequence length: the smallest value that needs that many bytes. C0 80 decodes to
    // 0, below 0x80, and is refused as overlong.
    static constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[length] || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) {
        ++i;
        return false;
    }
    out = value;
    i += length;
    return true;
}

void appendUtf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xc0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3f));
    } else if (u < 0x10000) {
        out += static_cast<char>(0xe0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (u & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (u & 0x3f));
    }
}

void appendUtf16(std::u16string& out, char32_t u) {
    if (u < 0x10000) {
        out += static_cast<char16_t>(u);
    } else {
        // U+1F600 leaves 0xF600, whose upper and lower ten bits give the pair D83D DE00.
        u -= 0x10000;
        out += static_cast<char16_t>(0xd800 + (u >> 10));
        out += static_cast<char16_t>(0xdc00 + (u & 0x3ff));
    }
}

// Decodes one UTF-16 character; an unpaired surrogate gives the
// replacement character.
char32_t decodeUtf16(std::u16string_view text, size_t& i) {
    const char16_t c = text[i++];
    // The bound is tested before text[i] is read. When no low surrogate follows, that next unit
    // stays unread for the following call.
    if (c >= 0xd800 && c <= 0xdbff && i < text.size() && text[i] >= 0xdc00 && text[i] <= 0xdfff) {
        return 0x10000 + ((static_cast<char32_t>(c) - 0xd800) << 10) + (text[i++] - 0xdc00);
    }
    if (c >= 0xd800 && c <= 0xdfff) return kReplacement;
    return c;
}

char unicodeToCp1251Char(char32_t u) {
    const int b = unicodeToByte(u);
    return b < 0 ? '?' : static_cast<char>(b);
}

}  // namespace

std::string cp1251ToUtf8(std::string_view text) {
    std::string out;
    // Only an estimate, since characters such as U+20AC take three bytes; the string grows when
    // needed.
    out.reserve(text.size() * 2);
    for (char c : text) appendUtf8(out, byteToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string utf8ToCp1251(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        char32_t u = 0;
        // A malformed sequence gives one '?' for each byte that is skipped, not one for the whole
        // sequence.
        out += decodeUtf8(text, i, u) ? unicodeToCp1251Char(u) : '?';
    }
    return out;
}

std::string typedCp1251(std::string_view utf8) {
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t u = 0;
        // Skipping is enough here, because decodeUtf8 has already moved i past the bad byte.
        if (!decodeUtf8(utf8, i, u)) continue;
        const int b = unicodeToByte(u);
        if (b >= 0) out += static_cast<char>(b);
    }
    return out;
}

std::u16string cp1251ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    // One unit per byte suffices, as the mapped characters all lie below 0x10000. Byte 0x98 does
    // not survive a round trip: it becomes U+FFFD and comes back as '?'.
    for (char c : text) out += static_cast<char16_t>(byteToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string utf16ToCp1251(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) out += unicodeToCp1251Char(decodeUtf16(text, i));
    return out;
}

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Enough for any input: a UTF-8 sequence never gives more UTF-16 units than it has bytes.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        char32_t u = 0;
        appendUtf16(out, decodeUtf8(text, i, u) ? u : kReplacement);
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    size_t i = 0;
    while (i < text.size()) appendUtf8(out, decodeUtf16(text, i));
    return out;
}

unsigned char cp1251ToUpper(unsigned char c) {
    // The unsigned parameter keeps the index within 0..255 for Cyrillic bytes, which are negative
    // where plain char is signed.
    return kUpper[c];
}
unsigned char cp1251ToLower(unsigned char c) {
    return kLower[c];
}

}  // namespace platform
