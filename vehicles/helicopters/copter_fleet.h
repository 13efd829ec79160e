// The police's helicopters as world objects: the six added to a new game
// (ids 300000 + index, each with its 160-byte record), the controller the
// load hook builds for a record this station flies, and the position query
// through which the simulation learns where they are.
#pragma once

#include <cstdint>

class AnmRegistry;
class qvNetWorld;
class qvNode;
class _Vehicle;
struct CopterRecord;

constexpr int kHelicopterCount = 6;
constexpr float kFleetRadius = 600.0f;

// -1 before the world is built; 0 with helicopters off; else the number
// added.
int helicopterCount();
// Back to "before the world is built" (a world is left).
void forgetHelicopters();

// Adds the six helicopters to the registry when [CAR] `helicopters` is on
// (count 0 otherwise) and looks up their two sounds.
void initHelicopters(AnmRegistry& registry);
// Adds helicopter number `index`: its object, its record (an empty room
// name is the room of the road at the point) and its drawing data. A room
// the road network does not know is skipped with a warning; 1 when added.
int add_helicopter(AnmRegistry& registry, const char* roomName, const char* moduleName, float x, float y,
                   float z, float radius, int index, int plainVehicle, int plainParameter);
// 0 with the place and the object id 300000 + index; -1 for an index
// outside the count, -2 when its object does not exist (or was skipped).
int getHelicopterPos(int index, float position[3], int& anmId);

// The load hook's builder of a helicopter this station flies: the
// controller from the record's room, placement and radius, then its body;
// null (nothing built) when the controller is disabled.
_Vehicle* buildFlownCopter(qvNetWorld* world, const CopterRecord& record, qvNode* room);
// The controller of a body that goes (its destructor): freed, and the body
// left without one.
void releaseFlownCopter(_Vehicle& body);
