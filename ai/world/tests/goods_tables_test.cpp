// Reading the merchandise and resource tables.
#include "ai/world/goods_tables.h"

#include <gtest/gtest.h>

#include "ai/world/tests/data_files_fixture.h"
#include "ai/world/town_queries.h"
#include "ai/world/world_registries.h"
#include "scheme/scheme_string.h"

namespace {

using namespace testkit;

using GoodsTablesTest = DataFilesTest;

// Writes a merchandise or resource table, runs its reader as a load step and compares the records
// in worldTables(), or the fault, with what was written. Entries of the right shape are built from
// specs and turned into text by writeData(), while the malformed ones and a few odd forms are
// given as raw text. Records keep the order of the file, so the checks address them by position. A
// test can load several files in a row because the merchandise reader replaces its table instead
// of adding to it.
MerchandiseSpec goods(const std::string& cls) {
    MerchandiseSpec s;
    s.cls = cls;
    s.name = cls + " goods";
    return s;
}

// at() throws on an index past the end, so a table that came out short fails the test instead of
// reading beyond it.
const MerchandiseRecord& merchandise(size_t i) {
    return *worldTables().merchandise.at(i);
}

TEST_F(GoodsTablesTest, MerchandiseRecordsInFileOrder) {
    // The two empty braces leave out the flags and the law value; the reader must fill in 0 and
    // 1.0 for them.
    MerchandiseSpec grain{"GRAIN", 1.5, 2.5, 400.0, 0.3, {}, {}, 0.9, 7, "Grain"};
    MerchandiseSpec flagged = goods("FUEL");
    flagged.flags = schemeNumber(6L);
    MerchandiseSpec named = goods("GAS");
    named.flags = merchandiseFlagNames({"formafia", "FUEL"});
    named.law = 0.25;
    MerchandiseSpec twice = goods("ARMS");
    // One flag named twice in different letter case must set its bit once. Adding the values
    // instead of combining the bits would give another flag.
    twice.flags = merchandiseFlagNames({"ILLEGAL", "illegal"});
    // The same class as the first entry but for letter case. The reader keeps both, which is why
    // six records are expected.
    MerchandiseSpec again = goods("grain");
    writeData("merchandise.sch", {merchandiseEntry(grain), merchandiseEntry(flagged), merchandiseEntry(named),
                                  merchandiseEntry(twice), merchandiseEntry(again),
                                  schemeRaw("(CRATE x 1 1 (p 1 1) 1 3.9 crate)")});
    runs(loadMerchandise);
    ASSERT_EQ(worldTables().merchandise.size(), 6u);
    const MerchandiseRecord& g = merchandise(0);
    EXPECT_EQ(g.massPerUnit, 1.5);
    EXPECT_EQ(g.volumePerUnit, 2.5);
    EXPECT_EQ(g.priceBase, 400.0);
    EXPECT_EQ(g.priceFraction, 0.3);
    EXPECT_EQ(g.flags, 0);
    EXPECT_EQ(g.lawValue, 1.0);
    EXPECT_EQ(g.robustness, 0.9);
    EXPECT_EQ(g.propertyNumber, 7);
    EXPECT_EQ(g.displayName, "Grain");
    // A number and a list of names give the same word.
    EXPECT_EQ(merchandise(1).flags, kMerchandiseForMafia | kMerchandiseFuel);
    EXPECT_EQ(merchandise(1).lawValue, 1.0);
    EXPECT_EQ(merchandise(2).flags, merchandise(1).flags);
    EXPECT_EQ(merchandise(2).lawValue, 0.25);
    EXPECT_EQ(merchandise(3).flags, kMerchandiseIllegal);
    // An identifier as the name; the number truncated.
    EXPECT_EQ(merchandise(5).displayName, "crate");
    EXPECT_EQ(merchandise(5).propertyNumber, 3);
    // Two classes of one name: the lookup finds the first.
    EXPECT_EQ(findMerchandiseClass(makeIdentifier("Grain")), MerchandiseId(0));

    // An empty list after six records must leave none, which shows that the earlier table is
    // dropped.
    writeData("merchandise.sch", {});
    runs(loadMerchandise);
    EXPECT_TRUE(worldTables().merchandise.empty());
    // A file holding a lone identifier instead of a list counts as empty and raises no fault,
    // while a non-list inside the list, like the 17 in MerchandiseFaults, does.
    dir.write("merchandise.sch", "grain");
    runs(loadMerchandise);
    EXPECT_TRUE(worldTables().merchandise.empty());
}

TEST_F(GoodsTablesTest, MerchandiseFaults) {
    // Elements are read by position: class, x, mass, volume, the price list, robustness, number,
    // name. The price list holds base and fraction after its head, then flags and law, which may
    // be absent. Leaving out one of the last three therefore shows up as a missing NAME, as in the
    // second case.
    const FaultCase cases[] = {
        {"(A x 1 1 (p 1 1 (fuel gold)) 1 1 a)", 0, 1,
         "Undefined merchandise flag (see merchandise.sch):", "gold"},
        {"(A x 1 1 (p 1 1) 1 1)", 0, 1, "NULL dereference", "merchandise.sch, entry 0 (A), element NAME"},
        {"(A x heavy 1 (p 1 1) 1 1 a)", 2, 1, "Illegal Reference Conversion Identifier to Number",
         "element MASS"},
        {"(A x 1 1 (p 1) 1 1 a)", 0, 1, "NULL dereference", "PRICES, element FRACTION"},
        {"(A x 1 1 cheap 1 1 a)", 2, 1, "Illegal Reference Conversion Identifier to Pair", "element PRICES"},
        {"(A x 1 1 (p 1 1 0 much) 1 1 a)", 2, 1, "Illegal Reference Conversion Identifier to Number",
         "element LAW"},
        {"(A x 1 1 (p 1 1) 1 1 7)", 2, 1, "Illegal Reference Conversion Number to String", "element NAME"},
        {"17", 2, 1, "Illegal Reference Conversion Number to Pair", "merchandise.sch, entry 0"},
    };
    // Each input is a single entry that the writer wraps in a list, so the reports speak of entry
    // 0. The entry 17 has no class, and its place ends with the number.
    expectFaults(
        cases, [&](const std::string& entry) { dir.write("merchandise.sch", "(" + entry + ")"); },
        loadMerchandise);
    // A flag that is no name is named by an empty text.
    dir.write("merchandise.sch", "((A x 1 1 (p 1 1 (fuel 8)) 1 1 a))");
    const DataFault number = faultOf(loadMerchandise);
    EXPECT_EQ(number.message, "Undefined merchandise flag (see merchandise.sch):");
    EXPECT_EQ(number.text1, "");
    platform::removeFile("merchandise.sch");
    const DataFault missing = faultOf(loadMerchandise);
    EXPECT_EQ(missing.code, 23);
    EXPECT_EQ(missing.severity, 100);
    // This table lies in the program's folder, so the report gives the bare name.
    EXPECT_EQ(missing.text1, "merchandise.sch");
}

TEST_F(GoodsTablesTest, ResourcesAndTheirLevels) {
    // A resource without levels is valid and gives a record with an empty list.
    writeData("restable.sch",
              {resourceEntry("fuel", {{"empty", 0.0}, {"full", 200.5}}), resourceEntry("tyres", {})});
    runs(loadResourceTable);
    const auto& table = worldTables().resources;
    // ASSERT, since the lines below index the table and would read past its end if it were short.
    ASSERT_EQ(table.size(), 2u);
    EXPECT_TRUE(compareNamesNoCase(table[0]->key, "FUEL"));
    ASSERT_EQ(table[0]->levels.size(), 2u);
    EXPECT_EQ(table[0]->levels[1].name, "full");
    EXPECT_EQ(table[0]->levels[1].price, 200.5);
    EXPECT_TRUE(table[1]->levels.empty());

    // A level can go wrong by a missing price, a price that is no number, a name that is no
    // string, or levels that are no list. Unlike the name of merchandise, where the identifier
    // crate is accepted, a level's name must be a string.
    const std::pair<const char*, const char*> faults[] = {
        {"((fuel (\"empty\")))", "NULL dereference"},
        {"((fuel (\"empty\" \"0\")))", "Illegal Reference Conversion String to Number"},
        {"((fuel (empty 0)))", "Illegal Reference Conversion Identifier to String"},
        {"((fuel cheap))", "Illegal Reference Conversion Identifier to Pair"},
    };
    // The loop compares just message and place; expectFaults() would want a code and a severity
    // for each row too.
    for (const auto& [text, message] : faults) {
        dir.write("restable.sch", text);
        const DataFault fault = faultOf(loadResourceTable);
        EXPECT_NE(fault.message.find(message), std::string::npos) << text << ": " << fault.message;
        EXPECT_NE(fault.text1.find("restable.sch, entry 0 (fuel)"), std::string::npos) << fault.text1;
    }
}

}  // namespace
