// The room steps of the animated effects.
#include "effects/animated_effect_steps.h"

#include "effects/blast_processes.h"
#include "effects/effect_pools.h"
#include "effects/lamp_effect_steps.h"
#include "effects/pedestrians.h"
#include "effects/rain_drops.h"
#include "effects/sort_node.h"
#include "effects/sparks.h"
#include "effects/vegetation_step.h"
#include "effects/wind_debris.h"

// Runs the effect modules' installers one after another in a fixed order and keeps no state of its
// own. The last, installBlastMaker, registers the function through which _Blow objects are made in
// a room.
void installAnimatedEffectSteps() {
    installSortSteps();
    installPedestrianSteps();
    installEffectPoolSteps();
    installSparkSteps();
    installDropSteps();
    installVegetationStep();
    installLampEffectSteps();
    installWindDebrisStep();
    installBlastMaker();
}
