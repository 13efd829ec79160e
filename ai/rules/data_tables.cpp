// The data-file steps of loading a world and starting a game.
#include "ai/rules/data_tables.h"

#include "ai/rules/parking_places.h"
#include "ai/rules/town_links.h"
#include "ai/world/data_file_reader.h"
#include "ai/world/game_config.h"
#include "ai/world/goods_tables.h"
#include "ai/world/message_tables.h"
#include "ai/world/module_descriptions.h"
#include "ai/world/module_sections.h"
#include "ai/world/vehicle_models.h"
#include "ai/world/vehicle_pools.h"

// Groups the data-file loaders into two load steps, one for a world and one for a new game, each
// running its loaders in a fixed order inside a single runDataStep call. addDataFileHooks hands
// both to the life cycle, together with the builder of the vehicle pools.
void loadWorldDataTables() {
    runDataStep([] {
        loadMessagesAndNames();
        loadMerchandise();
        loadResourceTable();
        loadEVehicles();
        loadETrashboxes();
        resolveVehicleCombinations();
    });
}

void readGameSetup() {
    runDataStep([] {
        loadGameConfig();
        loadModuleDescriptions();
        resolveUnloadNodesAndAmbushLinks();
        sortModuleTables();
        buildTownDistances();
        linkTownNodes();
        assignParkingNodes();
        stockParkingPlaces();
        markTownsDealingFlaggedGoods();
        checkCarsForSaleAndHire();
    });
    // Installed after the step, when the module descriptions have been read and their tables
    // sorted.
    installModuleSwitchSource(&moduleTableSwitches());
}

void addDataFileHooks(LifeCycleHooks& hooks) {
    hooks.loadDataTables = loadWorldDataTables;
    hooks.readGameSetup = readGameSetup;
    hooks.shuffleEntityModels = buildVehiclePools;
}
