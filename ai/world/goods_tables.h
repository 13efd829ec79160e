// The goods of the world ("merchandise.sch") and the paid resources that
// services sell ("restable.sch"), read from the program's folder when a
// world is loaded; a record's position in its table is its id.
#pragma once

#include <cstdint>
#include <memory>

#include "ai/world/data_file_reader.h"
#include "ai/world/goods_records.h"

constexpr const char* kMerchandiseFile = "merchandise.sch";
constexpr const char* kResourceFile = "restable.sch";

// Empties the merchandise table and fills it from the file, one record per
// description: (CLASS LABEL MASS VOLUME (TAG PRICEBASE FRACTION [FLAGS
// [LAW]]) ROBUSTNESS NUMBER NAME).
void loadMerchandise();
MerchandiseRecord readMerchandiseClass(const DataEntry& description);
// A Number as it stands; a list of the names illegal (1), formafia (2)
// and fuel (4), or-ed; anything else 0. Another name in the list ends the
// program ("Undefined merchandise flag (see merchandise.sch):").
int32_t readMerchandiseFlags(const DataEntry& description, const SchemeRef& flags);

// Empties the resource table and fills it from the file: (KEY (NAME PRICE)
// ...), the levels in file order.
void loadResourceTable();
std::unique_ptr<ResourceRecord> readResource(const DataEntry& description);
