// Reading the merchandise and resource tables.
#include "ai/world/goods_tables.h"

#include <string>

#include "ai/world/world_registries.h"
#include "scheme/scheme_pair.h"
#include "scheme/scheme_string.h"

namespace {


// "merchandise.sch, entry 3 (GRAIN)": the description's position and its
// first element's text.
std::string entryLabel(const SchemeRef& description, int position) {
    // The position is the list index handed on by `forEachListElement`, which counts from 0, so
    // "entry 3" is the fourth description of the file.
    std::string label = "entry " + std::to_string(position);
    // `readTable` builds the label before it checks the description's type, so anything that is no
    // Pair has to pass here too; it gets the bare position.
    if (description.type() == kTypePair) {
        const char* name = schemeTextOf(static_cast<const SchemePair*>(description.object())->car());
        if (name) label.append(" (").append(name).append(")");
    }
    return label;
}

// Empties the table and fills it with one record per description of the
// file; a description that is no list is refused.
template <class Table, class Read>
void readTable(const char* fileName, Table& table, Read read) {
    // Emptying first keeps positions equal to ids: a second load starts again at 0 instead of
    // appending behind the old records.
    table.clear();
    const DataFile file = readDataFile(fileName, fileName);
    forEachListElement(file.datum, [&](const SchemeRef& description, int i) {
        const DataEntry entry(file.name, entryLabel(description, i), description);
        // The check stands before `read`, because both readers pick elements out of the
        // description by position.
        if (description.type() != kTypePair) entry.wrongType(description, SchemePair::kTypeName, "");
        table.push_back(read(entry));
    });
}

}  // namespace

// The number form is taken over without a comparison with the three known bits, while the list
// form accepts known names only. The list (fuel illegal) gives 4 | 1 = 5; repeating a name changes
// nothing, since the bits are or-ed.
int32_t readMerchandiseFlags(const DataEntry& description, const SchemeRef& flags) {
    if (flags.type() == kTypeNumber) return description.integerValue(flags, "FLAGS");
    if (flags.type() != kTypePair) return 0;
    int32_t word = 0;
    forEachListElement(flags, [&](const SchemeRef& name, int) {
        if (compareNamesNoCase(name, "formafia"))
            word |= kMerchandiseForMafia;
        else if (compareNamesNoCase(name, "fuel"))
            word |= kMerchandiseFuel;
        else if (compareNamesNoCase(name, "illegal"))
            word |= kMerchandiseIllegal;
        else
            DATA_FAULT(0, kAiSeverityFatalError, "Undefined merchandise flag (see merchandise.sch):",
                       name.type() == kTypeIdentifier ? schemeTextOf(name) : "", description.where("FLAGS"));
    });
    return word;
}

// Elements are taken by position, and element 1 (LABEL) is required but not read. PRICES is a list
// of its own, so it is wrapped in a second entry whose label extends the outer one and a fault
// inside it names both. Its element 0 (TAG) is likewise passed over.
MerchandiseRecord readMerchandiseClass(const DataEntry& d) {
    d.requireElements(8, "CLASS LABEL MASS VOLUME PRICES ROBUSTNESS NUMBER NAME");
    MerchandiseRecord record;
    record.classKey = d[0];
    record.massPerUnit = d.number(2, "MASS");
    record.volumePerUnit = d.number(3, "VOLUME");
    const DataEntry prices(d.file(), d.label() + ", PRICES", d.list(4, "PRICES"));
    prices.requireElements(3, "TAG PRICEBASE FRACTION");
    record.priceBase = prices.number(1, "PRICEBASE");
    record.priceFraction = prices.number(2, "FRACTION");
    // FLAGS and LAW are optional but positional: a description that gives LAW must have an element
    // in the FLAGS place, where an empty list stands for no flags.
    if (prices.has(3)) record.flags = readMerchandiseFlags(prices, prices[3]);
    // Without LAW the record keeps its default of 1.0, so such goods count with full weight in
    // `cargoLawValue`.
    if (prices.has(4)) record.lawValue = prices.number(4, "LAW");
    record.robustness = d.number(5, "ROBUSTNESS");
    // Handed on as the low 32 bits of the integer.
    record.propertyNumber = d.integer(6, "NUMBER");
    record.displayName = d.text(7, "NAME");
    return record;
}

void loadMerchandise() {
    // The table owns its records through pointers, while `readMerchandiseClass` returns a value,
    // hence the wrapping; `readResource` already returns an owning pointer and is passed directly.
    readTable(kMerchandiseFile, worldTables().merchandise, [](const DataEntry& entry) {
        return std::make_unique<MerchandiseRecord>(readMerchandiseClass(entry));
    });
}

std::unique_ptr<ResourceRecord> readResource(const DataEntry& d) {
    d.requireElements(1, "KEY");
    auto record = std::make_unique<ResourceRecord>();
    record->key = d[0];
    // The levels are everything after KEY, so level 0 is the description's second element. A
    // description with KEY alone is accepted and gets no levels.
    SchemeRef levels =
        d.list().type() == kTypePair ? static_cast<const SchemePair*>(d.list().object())->cdr() : SchemeRef();
    forEachListElement(levels, [&](const SchemeRef& level, int i) {
        const DataEntry entry = d.item(level, "level " + std::to_string(i), "LEVEL");
        entry.requireElements(2, "NAME PRICE");
        ResourceLevel read;
        read.name = entry.string(0, "NAME");
        read.price = entry.number(1, "PRICE");
        record->levels.push_back(std::move(read));
    });
    return record;
}

// This table has to be filled before the module descriptions are read, because `readService` looks
// its resource keys up here and ends the program on one it does not find.
void loadResourceTable() {
    readTable(kResourceFile, worldTables().resources, readResource);
}
