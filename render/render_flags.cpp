// The process-wide render settings word.
#include "render/render_flags.h"

uint32_t globalRenderFlags = 0;
