// How a game world binds its terrain: the one terrain of the world, the
// hooks that scene nodes named "$$GeneratorOfTerrain" and
// "$$CollisionOfTerrain" call, opening the height files from the world's
// data folder, and the materials and first camera when the terrain's module
// ("aa" or "tr") is loaded. The game calls these; the terrain learns the
// room's camera and which view is the main one through the installed
// TerrainHost, and draws through each view's render context.
#pragma once

#include "terrain/terrain.h"

class RenderContext;
class qvNode;
struct NodeQuery;

// The terrain of the world: origin (3550, -4500, 0), 3000 × 3000, so x from
// 2050 to 5050 and y from -6000 to -3000.
inline constexpr float kWorldTerrainX = 3550.0f;
inline constexpr float kWorldTerrainY = -4500.0f;
inline constexpr float kWorldTerrainSize = 3000.0f;

// The current world's terrain, or null outside a game world.
Terrain* gameTerrain();

// At the start of a game world: defines the two hooks in the name table,
// opens "terrain0.raw" … "terrain2.raw" from "ENV\" (or "MTR\" in the
// network world; a missing file is a fatal "<path> not found"), and
// replaces any previous terrain by the new one.
void startTerrainWorld(bool networkWorld);
// When the world is left: the terrain released and deleted.
void endGameWorld();
// A loaded module: for "aa" or "tr" the materials "ter000", "ter050" and
// "ter100" go to the terrain, then its first camera, the room's.
void onTerrainModuleLoaded(const char* moduleName);

// The camera of a camera matrix: its position, its forward axis (the matrix
// turning (0, 1, 0)) and up (0, 0, 1).
void terrainCameraOf(const qvMatrix& camera, qvVector& position, qvVector& direction, qvVector& up);

// "$$GeneratorOfTerrain": follows the room camera and draws the terrain for
// the context's view (through the host's target when it gives one).
// Returns 1.
int terrainGeneratorHook(int flags, RenderContext* context, qvNode* node);
// "$$CollisionOfTerrain": the query's sphere against the ground; on a hit
// the query gets the contact (in the node's frame), the tag record
// (1, 10, 0, no words) and a shape record of kind 8 (skTerrain), and the
// answer is 1.
int terrainCollisionHook(int flags, NodeQuery& query, qvNode* node);
