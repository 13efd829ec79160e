// Hitching a waiting semitrailer to the player's tractor, as a person does
// it at the keyboard: the tractor is driven round to stand in front of the
// semitrailer, facing its way, its fifth wheel a little ahead of the
// kingpin; in the semitrailer zone there the coupling key hitches it and
// the coupling draws the kingpin onto the fifth wheel. The pair drives off,
// the key again lets the semitrailer go, and the tractor drives on alone.
#pragma once

#include <string>

#include "e2e/driver/game_driver.h"
#include "e2e/driver/screen_picture.h"

namespace e2e {

struct HitchReport {
    int check = -1;           // the coupling's own check where the tractor stopped (0: may couple)
    bool coupled = false;     // the key coupled the semitrailer
    bool settled = false;     // the coupling drew the kingpin onto the fifth wheel
    int loads = 0;            // the player's loads once coupled (a loaded semitrailer's is one)
    double gap = -1;          // metres between fifth wheel and kingpin, driving coupled
    double towed = 0;         // metres the semitrailer moved with the tractor
    bool released = false;    // the key let the semitrailer go
    double leftBehind = -1;   // metres the semitrailer moved as the tractor drove off alone
    double awayFrom = 0;      // metres the tractor drove off alone
};

// The semitrailer waiting nearest the road node `node`; pictures of the
// coupled pair and of the semitrailer left behind, in the view the person
// has chosen, go to the gallery.
HitchReport hitchWaitingSemitrailer(GameDriver& driver, Gallery& gallery, const std::string& node);

}  // namespace e2e
