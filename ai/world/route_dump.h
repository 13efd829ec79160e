// The route tracer's dumps of faulty routes: one line per hop with the
// hop's node and flags and, for a hop with a road, the road's first curve's
// flags and the names at both ends, so a broken route can be read back.
// Each dump rewrites its file.
#pragma once

#include <string>

#include "ai/world/hop.h"

// A route that leaves a road onto the same road, or whose hops do not join.
constexpr const char* kIllegalHopsDump = "ilhops.txt";
// A route whose consecutive hops repeat a road.
constexpr const char* kRepeatedRoadsDump = "succroads.txt";

// The dump's text: per hop "%s %x " (node name, hop flags), then for a hop
// with a road " 0x%x " (its first curve's flags) and "( %s <- %s -> %s )"
// (start node, road, end node), else "(NULL)"; a newline. A missing name
// is written "(null)".
std::string routeDumpText(const Route& route);
// Rewrites the file with the dump; false when it cannot be written.
bool writeRouteDump(const char* path, const Route& route);
