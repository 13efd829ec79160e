// The sample world's message table "mess.txt": a text for every message
// number the game shows — the banner and pager lines, the bills, the info
// panel, the dashboard's labels, the help rows, the key-binding labels, the
// front end's popups and list entries, the radio's slots and the tool tip
// of every control — each with the conversions its callers fill in.
#pragma once

#include <string>

namespace testkit {

// The table in the form the engine reads.
std::string sampleMessagesText();

}  // namespace testkit
