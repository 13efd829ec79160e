// The engine's 3-D math in one include: vectors, matrices and planes.
#pragma once

#include "engine/matrix.h"
#include "engine/plane.h"
#include "engine/vector.h"
