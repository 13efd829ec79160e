// The weather's values for the landscape.
#include "terrain/landscape_inputs.h"

LandscapeInputs landscapeInputs;
