// What becomes of the interpreter's messages once the simulation has loaded
// its world: each one is a simulation report, so a Scheme error below
// severity 200 ends the program through the report's own path.
#pragma once

// Message 5 (a leak notice) is ignored and answered with 5; every other
// message is reported with its number as code, its severity and its text,
// and answered with 0.
int aiSchemeErrorCallback(int number, int severity, const char* text);

// Points the interpreter's message log at standard output and installs the
// hook as its error callback.
void installSchemeErrorHook();
