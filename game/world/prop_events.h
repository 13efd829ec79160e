// The props (mines, pins, radars and petrol stations) as the world events
// and the game-state messages reach them: each found by its object id in
// the world room's registry, and only while it is loaded (its live prop);
// a mine's explosion, a speed camera's flash, a petrol station's blast; and
// the room's "props" task, which runs the props set going every frame until
// they rest (a mine spent, a radar dark again).
#pragma once

class SessionProp;
struct qvVector;

// The live prop of the world's object: null when the object is missing or
// not loaded, or is no prop.
SessionProp* loadedProp(int objectId);

// A state another station or the recording sent: the live prop takes it
// without sending it on. With `unloadedToo` an object that is not loaded
// takes it into its stored record (mines, pins and petrol stations keep
// one). False when nothing took it.
bool takePropState(int objectId, int state, bool unloadedToo);

// Where a loaded prop lies in the world (its node's place); false without
// a loaded prop or its node.
bool propPlace(int objectId, qvVector& at);

// The mine's explosion: a puff of "mineExplose" with "mineSound" at the
// mine's place in its room. Nothing without a loaded mine there.
void explodeMine(int objectId);

// The prop's clock starts now and the props task runs it every frame until
// it rests.
void activateProp(int objectId);

// Pump `pump` of the petrol station catches fire: the station's blast
// starts at its place; the blast reports each pump back to the station
// (which may have unloaded meanwhile: it is looked up by id each time).
void startPetrolBlast(int objectId, int pump);

// The props task of the world room, at the start of play.
void startPropTask();
