// Writes the moving items' messages as a station sends them (and forms no
// station sends: cut, unterminated), and the values of a body's two
// replicated channels, for the tests and the fuzz seeds of their readers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math.h"

namespace testkit {

using MessageBytes = std::vector<uint8_t>;

// Type 1: a hit on the body `hitId` by the body `hitterId`.
MessageBytes hitMessage(int hitId, int hitterId, const qvVector& point, const qvVector& normal, float dt,
                        const qvVector& v, const qvVector& w, const qvMatrix& matrix = qvMatrix());
// Types 3 and 4: the id and the type alone.
MessageBytes shortMessage(int id, int type);
// Type 12: the node's name (with its zero unless `terminated` is false) and
// its matrix.
MessageBytes nodeFallenMessage(int id, const std::string& name, const qvMatrix& matrix,
                               bool terminated = true);
// Type 13: a roadside object's model variant (command 1 sets it).
MessageBytes variantMessage(int id, int command, int variant);
// Type 10: the ovation item's score for the vehicle, with the name of the
// node that shows it; `declaredSize` replaces the name's size field (with
// its zero) when it is not -1, and without `terminated` the zero is left out.
MessageBytes scoreMessage(int id, int vehicle, int points, const std::string& name, int declaredSize = -1,
                          bool terminated = true);

// The replicated velocities of a body: V then iW, six floats (24 bytes).
MessageBytes velocityValue(const qvVector& v, const qvVector& w);
// The replicated contact flags of a body: one int (4 bytes).
MessageBytes flagsValue(int flags);

}  // namespace testkit
