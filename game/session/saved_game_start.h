// Opening the saved game a session starts from.
#pragma once

namespace platform {
class Storage;
}

// The session's saved game at a world start: the current driver's profile
// and its game of that name ("Unable open file for player.", "old version
// of format *.pl1" and "can not open saved game" end the program), with
// "env", "stat" and "anm" read into the session and the link's registry.
// The storage stays open for the simulation's start until
// `closeSavedGameForStart`.
const platform::Storage* openSavedGameForStart(const char* loadName);
void closeSavedGameForStart();
