// The words and people of the simulation: the message table ("ms.sch"),
// by whose keys every text the player is shown is found, the texts of the
// vehicle models ("vd.sch") and the identities players take on
// ("names.sch"). The three files are read from the program's folder when a
// world is loaded and kept until the next load.
//
// Message texts are data: a caller that fills one with a number uses
// `formatMessage` (message_format.h), never printf.
#pragma once

#include <string>

#include "scheme/scheme_ref.h"

// Reads "ms.sch", "vd.sch" and "names.sch" in this order, each table
// emptied first.
void loadMessagesAndNames();

// The text of the first entry (KEY . TEXT) whose key equals `key` without
// regard to case. It stays valid until the next world load. A key the table
// lacks ends the program ("Cannot find message", code 35), as does an entry
// whose text is not a String.
const char* findMessage(const char* key);
// The key of a numbered message: the stem with the number after it
// ("YOU_CAME_" and 0 give "YOU_CAME_0").
std::string placeKey(const char* stem, int number);
// The same text followed by a line feed, in one buffer of 256 bytes that
// the next call overwrites; a text longer than 254 bytes is cut.
const char* findMessageWithSuffix(const char* key);
constexpr size_t kMessageSuffixBuffer = 256;

// The text of the vehicle text entry whose id is `id` itself or an
// Identifier equal to it without regard to case. A null or immediate id is
// the interpreter's error; an unknown one "Cannot find vehicle with id"
// (code 35); both end the program.
const char* findVehicleText(const SchemeRef& id);

// The file names, relative to the program's folder.
constexpr const char* kMessageFile = "ms.sch";
constexpr const char* kVehicleTextFile = "vd.sch";
constexpr const char* kNamesFile = "names.sch";
