// The message table "mess.txt" in the form the engine reads: one quoted
// text per line, entry by entry from 0; bytes the reader cannot take as they
// are (quotes, backslashes, line ends and every byte from 128 up, such as
// the menu font's arrow glyphs) written as a backslash and three octal
// digits.
#pragma once

#include <map>
#include <string>

namespace testkit {

// Entries missing from the map (up to the highest given) are written empty.
std::string messageTable(const std::map<int, std::string>& entries);

}  // namespace testkit
