// RecordingPanelData: the info panel's view of the simulation as a test
// sets it: one order (also a present's goods), a town's list, a vehicle or
// driver on offer, the clock and the cargo scanner. Tests derive from it to
// change an answer.
//
// Header only: tests that use it link the game library.
#pragma once

#include <string>
#include <vector>

#include "game/hud/info_task.h"

namespace testkit {

struct RecordingPanelData : InfoPanelData {
    bool offered = true;
    bool scan = false;
    double clock = 0;
    int image = 7;
    OrderInfo offer;
    std::vector<OrderInfo> list;
    ParkingInfo offerOnSale;
    PresentId present = noPresent();
    std::string needs;  // what the truck needs to carry the offer

    RecordingPanelData() {
        offer.shownName = "Grain";
        offer.hiddenName = "Arms";
        offer.destinationTownName = "Lubov";
        offer.payment = 1234.9;
        offer.deliveryTime = 125;
        offer.mass = 8500;
        offer.volume = 30;
        offer.robustness = 0.25;
        offerOnSale.modelText = "MAN";
        offerOnSale.capital = 45000.5;
        offerOnSale.secondValue = 7;
        offerOnSale.massCapacity = 20000;
        offerOnSale.hireFee = 1200.25;
    }
    bool order(int, int, OrderInfo& info) override {
        info = offer;
        return offered;
    }
    std::string cannotCarry(const OrderInfo&) override { return needs; }
    std::vector<OrderInfo> townOrders(int) override { return list; }
    bool scanner() override { return scan; }
    double seconds() override { return clock; }
    const ParkingInfo& parking() override { return offerOnSale; }
    std::string playerName(PlayerId) override { return "Ivan"; }
    int playerImage(PlayerId) override { return image; }
    PresentId offeredPresent() override { return present; }
    bool presentOrder(PresentId, OrderInfo& info) override {
        info = offer;
        return offered;
    }
};

}  // namespace testkit
