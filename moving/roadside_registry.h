// The roadside objects and the world's object registry: the factories the
// game calls to make a roadside object on its host or as a guest copy, the
// registry's creation and destruction hooks that keep an object's state in
// a RoadsideRecord while its module is unloaded, and the falling tree a
// vehicle knocks over.
#pragma once

#include "engine/math.h"

class AnmObject;
class AnmRegistry;
class qvNetWorld;
class qvNode;
class _MovingItem;

// How the factories place the object: form 1 takes over the scene object
// (an object-reference node) where it stands; any other form makes a new
// node of the object at the placement.
constexpr int kRoadsideFromObject = 1;

// A roadside object of AO number `aoNumber` on this station: a _TrashBox for
// classes 0 to 2, the ovation item for the first record of class 3, a
// _DamageBox for class 4. An AO number outside the records or another kind
// stops the program with a report.
_MovingItem* makeHostRoadsideObject(qvNetWorld* world, qvNode* room, qvNode* anmObject,
                                    const qvMatrix& placement, int aoNumber, int subtype, int form);
// The same as a guest copy of the host's object with that net id.
_MovingItem* makeGuestRoadsideObject(qvNetWorld* world, qvNode* room, qvNode* anmObject,
                                     const qvMatrix& placement, int aoNumber, int subtype, int form,
                                     int netId);

// Installs both hooks into the registry, each chained after the hook it
// replaces; the objects are made in `world`. Null removes them again
// (putting the earlier hooks back).
void installRoadsideHooks(AnmRegistry* registry, qvNetWorld* world);
// The registry the roadside objects store their records in (null: none).
AnmRegistry* roadsideRegistry();

// Creation hook: rebuilds the roadside object of a 2xxxxx id from its
// record (flag bit 1 clear: only answers whether it can). 1 when it is a
// roadside object; an unusable record stops the program with a report.
int _TrashBox_loadTB(AnmObject* object, int flags);
// Destruction hook: destroys the roadside object of a 2xxxxx id (which
// stores its record); 1 when one was found.
int unloadTrashBox(AnmObject* object, int flags);

// The landscape's tree-hit callback: a falling tree at the placement on the
// host, pushed by the nearest body (the vehicle that hit it); the standing
// tree's two nodes go. Nothing with `flag` set. 1 when a tree was made.
int createHostTreeBox(qvNode* room, const qvMatrix& placement, qvNode* tree, qvNode* remove1, qvNode* remove2,
                      int flag);
// The world the falling trees are made in (installRoadsideHooks sets it).
qvNetWorld* roadsideWorld();
