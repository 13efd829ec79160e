// A small trading world for the order rules: four nodes t0..t3 along x,
// 100 m apart, on one chain of roads; towns A, B and C on t0, t1 and t2,
// each with one offer node, an unload node (its name node) and a fuel node,
// 1000 m apart by their distance tables (A and B take legal goods, C takes
// fuel); merchandise coal and grain (legal),
// petrol (fuel) and contraband (illegal); vehicle models a car (kind 1), a
// lorry (2), a tractor (3) and a semitrailer (4) with tech records of known
// load mass and volume.
#pragma once

#include <memory>
#include <string>

#include "ai/world/ai_clock.h"
#include "ai/world/player_list.h"
#include "ai/world/tests/road_world_fixture.h"
#include "ai/world/world_registries.h"
#include "physics/car_tech.h"

class OrderWorldTest : public RoadWorldTest {
protected:
    static constexpr MerchandiseId kCoal{0};
    static constexpr MerchandiseId kGrain{1};
    static constexpr MerchandiseId kPetrol{2};
    static constexpr MerchandiseId kContraband{3};
    static constexpr VehicleId kCar{0};
    static constexpr VehicleId kLorry{1};
    static constexpr VehicleId kTractor{2};
    static constexpr VehicleId kTrailer{3};
    static constexpr size_t kOfferSlot = 0;
    static constexpr size_t kFuelSlot = 2;

    void SetUp() override {
        RoadWorldTest::SetUp();
        load(network());
        setAiTime(1000.0);
        WorldTables& t = worldTables();
        addMerchandise("coal", 100.0, 1.0, 100.0, 0.5, 0);
        addMerchandise("grain", 50.0, 2.0, 64.0, 0.25, 0);
        addMerchandise("petrol", 1.0, 0.001, 25.0, 0.0, kMerchandiseFuel);
        addMerchandise("contraband", 10.0, 0.1, 400.0, 0.5, kMerchandiseIllegal);
        for (int i = 0; i < 3; ++i) {
            auto town = std::make_unique<AI_Town>();
            town->setName(std::string("town") + char('A' + i));
            const NodeId at = node(("t" + std::to_string(i)).c_str());
            const uint8_t unload = i == 2 ? kTownNodeUnload | kTownNodeFuel : kTownNodeUnload;
            for (uint8_t flags : {uint8_t(0), unload, kTownNodeFuel}) {
                TownNode n;
                n.node = at;
                n.flags = flags;
                town->nodes.push_back(std::move(n));
            }
            town->unloadNode = at;
            town->merchandise = {kCoal, kGrain};
            for (int j = 0; j < 3; ++j) town->distances.push_back(i == j ? 0.0 : 1000.0 * std::abs(i - j));
            t.towns.push_back(std::move(town));
        }
        // load mass, cargo box height and floor area
        const float tech[4][3] = {{500, 1, 2}, {10000, 2, 20}, {12000, 1, 5}, {20000, 3, 20}};
        for (int i = 0; i < 4; ++i) {
            _Car_V_STR& r = vehicleTech[i];
            r.cargoAndBodyPickLoad = tech[i][0];
            r.bodyHeight = tech[i][1];
            r.bodySquare = tech[i][2];
            auto model = std::make_unique<VehicleModel>();
            model->index = VehicleId(i);
            model->vehicleKind = i + 1;
            model->techIndex = i;
            t.vehicleModels.push_back(std::move(model));
        }
        savedVehicleCount = vehicleCount;
        vehicleCount = 4;
    }
    void TearDown() override {
        vehicleCount = savedVehicleCount;
        worldTables().merchandise.clear();
        worldTables().vehicleModels.clear();
        RoadWorldTest::TearDown();
    }

    // The roads of the world; fixtures with more nodes extend the chain.
    virtual testkit::RoadNetworkBuilder network() const {
        return testkit::RoadNetworkBuilder::chain(4, 100.0, "t");
    }

    void addMerchandise(const char* name, double mass, double volume, double priceBase, double fraction,
                        int flags) {
        auto m = std::make_unique<MerchandiseRecord>();
        m->displayName = name;
        m->massPerUnit = mass;
        m->volumePerUnit = volume;
        m->priceBase = priceBase;
        m->priceFraction = fraction;
        m->flags = flags;
        worldTables().merchandise.push_back(std::move(m));
    }
    // A player with a truck of that model and, unless none, a semitrailer.
    AI_Player& driver(const char* name, VehicleId truck, VehicleId trailer = VehicleId()) {
        AI_Player& p = addPlayer(name);
        p.kind = kKindAI;
        p.truck = std::make_unique<VehicleInstance>();
        p.truck->model = truck;
        if (!trailer.isNone()) {
            p.semitrailer = std::make_unique<VehicleInstance>();
            p.semitrailer->model = trailer;
        }
        return p;
    }
    AI_Player& livePlayer(double share) {
        AI_Player& p = addPlayer("live");
        p.kind = kKindLive;
        p.marketShare = share;
        return p;
    }

    int savedVehicleCount = 0;
};
