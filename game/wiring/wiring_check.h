// The wiring check: the entries of every hook table through which a library
// asks the game (or the game asks one of its own parts) that are still
// empty. Once the game application has started and entered a world each
// entry must be filled; the end-to-end run names what is not.
#pragma once

#include <string>
#include <vector>

// "Table.entry" for each empty entry, table by table in entry order.
std::vector<std::string> hookTableGaps();
