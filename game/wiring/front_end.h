// The front end as the program starts it: the game options read from the
// settings, the pages that exist joined to the main menu's registry, and
// the main menu built over the front end's 800 by 600 rectangle (centred
// on the display, clipped to it) when the application asks for it.
#pragma once

#include "engine/view_surface.h"

class qvSysAppl;
class qvView;

// Registers the built pages and installs the main menu's creation in the
// game's hooks; the options are read when the menu is built.
void installFrontEnd();

// The creation the hook runs: options, then the main menu.
qvView* createFrontEnd(qvSysAppl& app);
