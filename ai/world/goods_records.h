// The merchandise classes that towns order and players carry, and the paid
// resources that services sell, as the data files describe them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scheme/scheme_ref.h"

// Merchandise flag bits.
constexpr int32_t kMerchandiseIllegal = 0x1;
constexpr int32_t kMerchandiseForMafia = 0x2;
constexpr int32_t kMerchandiseFuel = 0x4;

struct MerchandiseRecord {
    // Lookups by class compare against it (`findMerchandiseClass`).
    SchemeRef classKey;
    double massPerUnit = 0.0;
    double volumePerUnit = 0.0;
    double priceFraction = 0.0;
    double priceBase = 0.0;
    int32_t flags = 0;
    // The share of an impact the goods take: impact x (1 - robustness).
    double robustness = 0.0;
    // Handed unchanged to the game.
    int32_t propertyNumber = 0;
    // The goods' weight in the law value of a cargo.
    double lawValue = 1.0;
    std::string displayName;
};

// Players and services keep one slot per resource index below this.
constexpr int kResourceSlots = 16;

struct ResourceLevel {
    double price = 0.0;
    std::string name;
};

struct ResourceRecord {
    // Services name their resources by it.
    SchemeRef key;
    // In file order; the position is the level index players and services
    // refer to.
    std::vector<ResourceLevel> levels;
};
