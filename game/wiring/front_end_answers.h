// The front end's hooks the running game answers: the in-game clips, the
// session's display marker, the palette of "load.res" and the driver
// page's mark of the multiplayer page. Entries installed before are kept.
#pragma once

void installFrontEndAnswers();
