/*
 * Picks the settings field for a present class or sale category and returns it by reference, so
 * callers can write through it; a number without its own case yields the parked-car or stolen-car
 * field.
 */
#include "ai/world/simulation_state.h"

int32_t& SimulationState::presentTarget(int presentClass) {
    switch (presentClass) {
        case kPresentFuel:
            return fuelPresentTarget;
        case kPresentContainers:
            return containerPresentTarget;
        case kPresentSemitrailers:
            return semitrailerPresentTarget;
        case kPresentMissions:
            return missionPresentTarget;
        default:
            return parkingPresentTarget;
    }
}

int32_t& SimulationState::carsForSale(int category) {
    switch (category) {
        case kSaleNew:
            return newCarsForSale;
        case kSaleUsed:
            return usedCarsForSale;
        default:
            return stolenCarsForSale;
    }
}
