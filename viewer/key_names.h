// The printable names of every control code and every game action: fixed-width
// texts that the reader of ".\kmjin.ini" compares keys and values with, and
// that the key-binding screen shows. Both tables are built before the
// program's own start-up and never change afterwards.
#pragma once

#include "viewer/game_action.h"

// Control codes 0-331 (keys, mouse buttons, joystick buttons, hat directions
// and axis directions), 40 characters each with the terminating zero.
constexpr int kKeyNameCount = 332;
constexpr int kKeyNameSize = 40;
// 30 characters each with the terminating zero.
constexpr int kActionNameSize = 30;

extern char keyNames[kKeyNameCount][kKeyNameSize];
extern char actionNames[kGameActionCount][kActionNameSize];

// Fills both tables (see key_names.cpp for their layout). Runs once during
// static initialisation; running it again gives the same tables.
void initKeyNames();

// The entry of a control code or an action; null outside the tables.
const char* keyName(int code);
const char* actionName(int action);
