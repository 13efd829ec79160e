// Spike strips ("sharp" event nodes) near a point, for the vehicles' and
// the moving bodies' contact checks. A query walks the scene graph below a
// root (into referenced objects and only the selected child of a case
// node) and keeps at most 30 nodes, each with the space node whose matrix
// places it; the result stays valid until the next query.
#pragma once

#include <cstdint>

#include "engine/vector.h"

class qvNode;

constexpr int kMaxSharpObjects = 30;

// The spike-strip event nodes whose zone centre, placed by its space, lies
// within radius + the node's own reach (its first data float) of the point.
// Hidden nodes are not taken (their children are). Returns the node array;
// `count` receives its length.
qvNode* const* collectSharpObjects(qvNode* root, float x, float y, float z, float radius, int* count);

// The last query's nodes, as collectSharpObjects returned them.
qvNode* const* collectedSharpObjects(int* count);

// One collected node's parameters: its zone centre in its space's frame, its
// event type, its value × 0.01, its data words after the first (`params`,
// `paramCount`: floats as stored bits) and its space (null: the root's
// frame). Returns the node's id word, -1 when the index is outside the last
// query's result. Any output pointer may be null.
int getSharpObjectInfo(int index, const qvVector** point, int* eventType, double* value,
                       const uint32_t** params, int* paramCount, qvNode** space);

// Forgets which nodes were reported without data (tests).
void resetSharpObjectWarnings();
