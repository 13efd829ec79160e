// The texture-memory counter.
#include "engine/texture_memory_counter.h"

int textureMemoryCounter = 0;
