// The game's texts are single-byte Windows-1251 strings, as its data files
// and bitmap fonts expect. Whatever leaves the program as text for a person
// or the system (logs for people, window titles, message boxes, dialogs) is
// UTF-8; compound-file element names are UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Windows-1251 bytes to UTF-8 (the undefined byte 0x98 becomes U+FFFD).
std::string cp1251ToUtf8(std::string_view text);
// UTF-8 to Windows-1251; characters that have no Windows-1251 form, and
// malformed UTF-8, become '?'.
std::string utf8ToCp1251(std::string_view text);

// Typed text (UTF-8) to the Windows-1251 characters a game text can hold:
// a character without a Windows-1251 form is left out rather than turned
// into '?', so a name typed in another script is refused character by
// character instead of being stored as something the person did not type.
std::string typedCp1251(std::string_view utf8);

std::u16string cp1251ToUtf16(std::string_view text);
std::string utf16ToCp1251(std::u16string_view text);
std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

// A game text written once in UTF-8 source: cp1251("Водитель") gives the
// Windows-1251 bytes the fonts and data files use.
inline std::string cp1251(std::string_view utf8) {
    return utf8ToCp1251(utf8);
}

// Upper and lower case of one Windows-1251 byte (Latin and Cyrillic), as the
// game compares names without regard to case.
unsigned char cp1251ToUpper(unsigned char c);
unsigned char cp1251ToLower(unsigned char c);

}  // namespace platform
