// The texture-memory counter: bytes of texture memory the game accounts for.
// The animated-object registry copies it at each load and unload and reports
// the difference; the texture code and the statistics print it. Nothing sets
// it yet, so it reads 0.
#pragma once

extern int textureMemoryCounter;
