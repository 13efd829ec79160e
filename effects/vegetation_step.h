// The room entry's vegetation step: the game's terrain gets its vegetation
// density from the graphics settings and its lists for the room view.
#pragma once

struct RoomEffects;

// [EFFECTS] grf and dtl in percent, each divided by 100, go to
// Terrain::setVegetationDensity; then Terrain::loadVegetation, finding
// modules through the effects' link. Nothing without a terrain.
void vegetationStep(RoomEffects& effects);
void installVegetationStep();
