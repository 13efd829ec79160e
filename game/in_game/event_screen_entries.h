// The world events' way to the in-game screens: the service screen of a
// repair station and the result screen, installed into the events' screen
// hook when the front end is set up.
#pragma once

void installEventScreenEntries();
