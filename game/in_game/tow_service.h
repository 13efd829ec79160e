// The 911 tow service of the Esc menu (and of the talk with the tow truck):
// its price and what it does to the player's truck and cash. The truck is
// put back on the road in any case; it is repaired, its tyres and brakes
// renewed and a nearly empty tank given a third of its fill only when the
// cash covers the price.
//
// The service works on a `TowTarget`: the game's is the truck the player's
// viewer follows and the current player (tests give a recording fake).
#pragma once

#include <string>

// The price's base from the Esc menu and from the talk with the tow truck,
// and the message numbers of the bills they show.
constexpr double kMenuTowBase = 1000;
constexpr double kTalkTowBase = 500;
constexpr int kMenuTowMessage = 9;
constexpr int kTalkTowMessage = 10;
// The pager's texts: the cash does not cover the tow; the traded-in truck.
constexpr int kTowRefusedMessage = 12;
constexpr int kTowTradeInMessage = 119;
// The player's flag of a truck to be traded in for the tow.
constexpr unsigned kTradeInFlag = 0x2000000;
// Price per unit of damage, and the wear of the tech system beyond which
// the tank counts as run dry.
constexpr double kTowDamagePrice = 5000;
constexpr double kTowDryWear = 0.7;
constexpr double kTowRefill = 0.3;

// What the price reads.
struct TowReadings {
    double damage = 0;     // the truck's weighted damage (a tractor adds its semitrailer's)
    double fuelNew = 0;    // tech system 1's value when new
    double fuelState = 1;  // its state, 0 worn .. 1 new
    bool tradeIn = false;  // the player's record carries kTradeInFlag
    double saleValue = 0;  // what the player's truck would sell for
};

class TowTarget {
public:
    virtual ~TowTarget() = default;
    virtual TowReadings readings() = 0;
    virtual double money() = 0;
    virtual void setMoney(double money) = 0;
    // The two-letter module the truck is in.
    virtual std::string moduleName() = 0;
    virtual void jumpToEvent(int flag) = 0;
    virtual void repair(float amount) = 0;
    // Tyres and brakes new.
    virtual void renewSystems() = 0;
    virtual void setFuelValue(float value) = 0;
    virtual void clearVehicleMarks() = 0;
    virtual void pagerPrint(const std::string& text) = 0;
    virtual bool singlePlay() = 0;
};

// d × 5000 + base, plus the sale value when the truck is traded in, plus
// (w − 0.7) × n × 5 when the wear w = 1 − state exceeds 0.7.
double towCost(const TowReadings& r, double base);
double towCost(TowTarget& target, double base);
// The tow: cash not above the cost only puts the truck back on the road
// (text 12). Otherwise the truck is put back ("aa" and "tr" jump with flag
// 1), repaired by d + 0.1, tyres and brakes renewed, a dry tank set to
// n × 0.3, the cost paid; a traded-in truck prints text 119 and loses its
// marks; in single play the message's bill is printed with the cost.
void towVehicle(TowTarget& target, double cost, int message);
// A network game on the world kind 2: back on the road, fully repaired,
// tyres, brakes and tank new, nothing paid.
void freeRecovery(TowTarget& target);

// The game's target: the player's viewer's truck and the current player
// (nothing happens without a viewer's truck).
TowTarget* gameTowTarget();
