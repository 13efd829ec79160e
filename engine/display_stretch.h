// The window output's stretch as the application reads it from its
// settings file: [ENV] xstretch and ystretch.
#pragma once

class qvSysAppl;

// The stretch on each axis: 1 for a setting below 1, beyond 16, or one that
// would make the window larger than the largest side.
void readDisplayStretch(const qvSysAppl& app, int* sx, int* sy);
