// A probe on the name table for tests: told the name of every lookup that
// finds nothing, so a run of the game can list the names it looked up in
// vain (a missing asset the game passes over in silence).
#pragma once

// Called on the thread that looked; keep it short and thread-safe (a loader
// thread looks names up too). Null: nobody is told.
using NameMissObserver = void (*)(const char* name);
void setNameMissObserver(NameMissObserver observer);
