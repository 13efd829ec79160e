// Shared by the SDL-based pieces of this layer only (app, video, gfx); never
// included from outside platform/. SDL's video subsystem is started by the
// first user and stopped by the last one.
#pragma once

#include <SDL.h>

#include <string>

namespace platform::sdl {

// Starts SDL's video and timer subsystems (counted); false on failure with
// the reason kept for `platform::lastError`.
bool acquireVideo();
void releaseVideo();

void setError(const std::string& text);

// SIGINT and SIGTERM are noted by the program's own handlers (installed with
// the video) and taken by the message loop, which closes the windows.
void installEndSignalHandlers();
// The signal noted since the last call (0: none); clears it.
int takeEndSignal();

// The event type that carries the program's own posted messages.
uint32_t postedMessageEvent();

}  // namespace platform::sdl
