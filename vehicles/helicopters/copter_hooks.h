// The helicopter objects of the world registry (ids 300000 + n, n below
// 1000): loading one builds its body from the object's CopterRecord, and
// unloading destroys the body, which stores a fresh record with the object.
// The hooks chain: each first asks the hook installed before it.
//
// A body that another station flies (the record's replica flag) is built
// here; one that this station flies needs its helicopter controller, which
// the game installs through `CopterControllerHook` (buildFlownCopter,
// copter_fleet.h); without one such a record builds nothing and says so
// once.
#pragma once

class AnmObject;
class CopterBodyKeeper;
class AnmRegistry;
class qvNetWorld;
class qvNode;
class _Vehicle;
struct CopterRecord;

// Builds the body of a helicopter this station flies, or null.
using CopterControllerHook = _Vehicle* (*)(qvNetWorld* world, const CopterRecord& record, qvNode* room);

// Installs _Copter_load and _Copter_unload over the registry's callbacks,
// for the world the bodies live in; `uninstallCopterHooks` puts the earlier
// callbacks back.
void installCopterHooks(AnmRegistry* registry, qvNetWorld* world, CopterControllerHook controller = nullptr);
void uninstallCopterHooks();

int _Copter_load(AnmObject* object, int flags);
int _Copter_unload(AnmObject* object, int flags);

// Stores the body's record with its object (the body's destructor): with
// the state, target and radius of the controller that flew it, which goes
// with the body.
void storeCopterRecord(_Vehicle& body);
// The keeper every helicopter body made here is given (`copterKeeper`): it
// stores the body's record as it goes.
CopterBodyKeeper& copterBodyKeeper();
