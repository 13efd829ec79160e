// Vehicle models and roadside entity kinds bound to the tech records, and
// the model lookups.
#include "ai/world/vehicle_models.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ai/world/message_tables.h"
#include "ai/world/tests/data_files_fixture.h"
#include "ai/world/world_registries.h"
#include "physics/car_tech.h"
#include "physics/trash_tech.h"
#include "scheme/scheme_number.h"
#include "scheme/scheme_string.h"

namespace {

using namespace testkit;

// Tech records "car", "lorry" and "tractor" (load mass 1000 x (i + 1), a
// cargo box of 2 x 3 x (i + 1), fuel 0.1 x (i + 1)); roadside objects
// "barrel" and "cone".
class VehicleModelsTest : public DataFilesTest {
protected:
    // The tech tables are global arrays with separate counts, so each count must match the slots
    // filled here, and TearDown has to reset what this sets.
    void SetUp() override {
        DataFilesTest::SetUp();
        const char* vehicles[] = {"car", "lorry", "tractor"};
        for (int i = 0; i < 3; ++i) {
            _Car_V_STR& r = vehicleTech[i];
            // strncpy fills the rest of the field with zeros but adds no terminator when the name
            // takes up the whole field, so names must stay shorter than it.
            std::strncpy(r.typeName, vehicles[i], sizeof r.typeName);
            r.cargoAndBodyPickLoad = 1000.0f * static_cast<float>(i + 1);
            r.bodyHeight = 2.0f;
            r.bodySquare = 3.0f * static_cast<float>(i + 1);
            r.fuelConsumption = 0.1f * static_cast<float>(i + 1);
        }
        vehicleCount = 3;
        std::strncpy(trashTech[0].node, "barrel", sizeof trashTech[0].node);
        std::strncpy(trashTech[1].node, "cone", sizeof trashTech[1].node);
        trashCount = 2;
        writeData("ms.sch", {});
        writeData("names.sch", {});
        // A model needs a text under its identifier: BMW gets "BMW M5" from here, while an
        // identifier without an entry, such as ZAZ, is a fault. The texts must therefore be loaded
        // before any models.
        writeData("vd.sch", {textEntry("BMW", "BMW M5"), textEntry("ZIL", "ZIL 130"),
                             textEntry("KAMAZ", "Kamaz"), textEntry("TRAILER", "Trailer")});
        runs(loadMessagesAndNames);
    }
    void TearDown() override {
        vehicleCount = 0;
        trashCount = 0;
        worldTables().vehicleModels.clear();
        worldTables().entityKinds.clear();
        worldTables().vehicleTexts.clear();
        DataFilesTest::TearDown();
    }
    void writeModels(const std::vector<VehicleModelEntrySpec>& specs) {
        std::vector<SchemeDatum> entries;
        for (const VehicleModelEntrySpec& s : specs) entries.push_back(vehicleModelEntry(s));
        writeData("evehicles.sch", entries);
    }
    const VehicleModel& model(int i) { return vehicleModelAt(VehicleId(i)); }
};

TEST_F(VehicleModelsTest, ModelsAreReadAndBoundToTheirTechRecords) {
    // The entries mix upper and lower case on purpose: kind words and combination names are
    // matched without regard to it. ZIL also names TRAILER, which comes later in the list.
    writeModels({{"BMW", "car", 11, "car", "dumb", 30000.0, 1.5, {}, {}},
                 {"ZIL", "lorry", 12, "LORRY", "Police", 2.0, 0.0, {"TRAILER", "bmw"}, 3},
                 {"KAMAZ", "tractor", 13, "TRACTOR", "trucker", 3.0, 0.0, {}, {}},
                 {"TRAILER", "lorry", 14, "semitrailer", "none", 4.0, 0.0, {}, {}}});
    runs([] {
        loadEVehicles();
        // Combinations are resolved in a second pass, when every model has its index; during
        // loading, ZIL could not yet find TRAILER.
        resolveVehicleCombinations();
    });
    ASSERT_EQ(worldTables().vehicleModels.size(), 4u);
    const VehicleModel& bmw = model(0);
    EXPECT_EQ(bmw.index, VehicleId(0));
    EXPECT_TRUE(compareNamesNoCase(bmw.id, "bmw"));
    EXPECT_EQ(bmw.techName, "car");
    EXPECT_EQ(bmw.kindNumber, 11);
    EXPECT_EQ(bmw.vehicleKind, kVehicleCar);
    EXPECT_EQ(bmw.playerKind, 7);
    EXPECT_EQ(bmw.price, 30000.0);
    EXPECT_EQ(bmw.secondValue, 1.5);
    // This is the slot of the tech record, not of the model. ZIL and TRAILER are models 1 and 3
    // but share "lorry", so both have tech index 1.
    EXPECT_EQ(bmw.techIndex, 0);
    EXPECT_EQ(bmw.text, "BMW M5");
    // The last element may be left out and then counts as 0, which also leaves the model flags at
    // 0.
    EXPECT_EQ(bmw.extraNumber, 0);
    const VehicleModel& zil = model(1);
    EXPECT_EQ(zil.vehicleKind, kVehicleLorry);
    EXPECT_EQ(zil.playerKind, 5);
    EXPECT_EQ(zil.techIndex, 1);
    EXPECT_EQ(zil.extraNumber, 3);
    EXPECT_EQ(zil.modelFlags, 3);  // the extra number carries the flags: a tanker
    EXPECT_EQ(bmw.modelFlags, 0);
    // The order is that of the entry, not of the indices: TRAILER, then bmw.
    EXPECT_EQ(zil.combinations, (std::vector<VehicleId>{VehicleId(3), VehicleId(0)}));
    EXPECT_EQ(model(2).vehicleKind, kVehicleTractor);
    EXPECT_EQ(model(2).playerKind, 2);
    EXPECT_EQ(model(3).vehicleKind, kVehicleSemitrailer);
    EXPECT_EQ(model(3).playerKind, 0);
    EXPECT_EQ(model(3).techIndex, 1);
    // The description holds the tech index in place of the kind number.
    const SchemeRef written = DataEntry("", "", zil.description)[3];
    // The type is asserted first because the static_cast below checks nothing.
    ASSERT_EQ(written.type(), kTypeNumber);
    EXPECT_EQ(static_cast<const SchemeNumber*>(written.object())->asInteger(), 1);

    EXPECT_EQ(modelLoadMass(model(2)), 3000.0);
    // Volume is body height times body square: 2 x 9 for the third tech record.
    EXPECT_EQ(modelLoadVolume(model(2)), 18.0);
    EXPECT_FLOAT_EQ(static_cast<float>(modelFuelConsumption(model(2))), 0.3f);

    EXPECT_EQ(findVehicleModel("kamaz"), VehicleId(2));
    EXPECT_EQ(findVehicleModelById(makeIdentifier("Trailer")), VehicleId(3));
    // Two models use the tech name "lorry", and the number decides: 12 is ZIL, 14 is TRAILER.
    EXPECT_EQ(findVehicleModelOfKind("lorry", 14), VehicleId(3));
    // Unlike the lookups by name and identifier, this one minds the case of the tech name.
    DataFault fault = faultOf([] { findVehicleModelOfKind("Lorry", 14); });
    EXPECT_EQ(fault.code, 5);
    EXPECT_EQ(fault.message, "Vehicle not found");
    fault = faultOf([] { findVehicleModel("VOLVO"); });
    EXPECT_EQ(fault.code, 5);
    EXPECT_EQ(fault.text1, "VOLVO");
    // The same unknown name gives code 35 when looked up as an identifier, but 5 when looked up as
    // a string.
    fault = faultOf([] { findVehicleModelById(makeIdentifier("VOLVO")); });
    EXPECT_EQ(fault.code, 35);
    EXPECT_EQ(fault.message, "Cannot find vehicle with id");
}

TEST_F(VehicleModelsTest, BadDescriptions) {
    // Apart from the bare 17, each entry is sound but for one element, so the fault can only come
    // from that. The combination list must be present even when empty, whereas the extra number
    // may be missing.
    const FaultCase cases[] = {
        {"17", 45, 1, "Incorrect resource format", "evehicles.sch, entry 0"},
        {"(v BMW \"car\" 1 bus dumb 1 1 ())", 4, 100, "Unsupported type", "bus"},
        {"(v BMW \"car\" 1 car pilot 1 1 ())", 4, 100, "Unsupported type", "pilot"},
        {"(v BMW \"car\" 1 car dumb 1 Volvo ())", 0, 100, "Возьми новый evehicles.sch !!!!!",
         "element VALUE2"},
        {"(v BMW \"bus\" 1 car dumb 1 1 ())", 43, 100, "No such vehicle in tech file:", "bus"},
        {"(v ZAZ \"car\" 1 car dumb 1 1 ())", 35, 1, "Cannot find vehicle with id", "ZAZ"},
        {"(v BMW \"car\" 1 car dumb 1 1)", 0, 1, "NULL dereference", "element COMBINATIONS"},
        {"(v \"BMW\" \"car\" 1 car dumb 1 1 ())", 2, 1, "String to Identifier", "element ID"},
        {"(v BMW car 1 car dumb 1 1 ())", 2, 1, "Identifier to String", "element TECHNAME"},
        {"(v BMW \"car\" one car dumb 1 1 ())", 2, 1, "Identifier to Number", "element KINDNUMBER"},
        {"(v BMW \"car\" 1 car dumb 1 1 () big)", 2, 1, "Identifier to Number", "element EXTRA"},
    };
    // The added parentheses make each entry a list of one, the form the loader reads.
    expectFaults(
        cases, [&](const std::string& entry) { dir.write("evehicles.sch", "(" + entry + ")"); },
        loadEVehicles);
    // Combinations name models by identifier.
    const auto loadAndResolve = [] {
        loadEVehicles();
        resolveVehicleCombinations();
    };
    // BMW itself resolves, so the fault comes from the 7 after it.
    dir.write("evehicles.sch", "((v BMW \"car\" 1 car dumb 1 1 (BMW 7)))");
    EXPECT_NE(faultOf(loadAndResolve).message.find("Number to Identifier"), std::string::npos);
    // ZIL has a text in vd.sch but no model in this list, and a combination needs the model.
    dir.write("evehicles.sch", "((v BMW \"car\" 1 car dumb 1 1 (ZIL)))");
    EXPECT_EQ(faultOf(loadAndResolve).text1, "ZIL");
}

TEST_F(VehicleModelsTest, EntityKinds) {
    // Several kinds may share one tech record: CAN uses "barrel" as BARREL does, and BOX uses
    // "cone".
    writeData(
        "etrashboxes.sch",
        {entityKindEntry({"BARREL", "barrel", 5, "ROADWORK"}), entityKindEntry({"CONE", "cone", 6, "parked"}),
         entityKindEntry({"CAN", "barrel", 7, "fuel"}), entityKindEntry({"BOX", "cone", 8, "container"})});
    runs(loadETrashboxes);
    const auto& kinds = worldTables().entityKinds;
    // Asserted rather than expected, since the lines below index the list up to 3.
    ASSERT_EQ(kinds.size(), 4u);
    EXPECT_EQ(kinds[0]->name, "barrel");
    EXPECT_EQ(kinds[0]->kindNumber, 5);
    EXPECT_EQ(kinds[0]->entityKind, kEntityRoadwork);
    EXPECT_EQ(kinds[0]->techIndex, 0);
    EXPECT_EQ(kinds[1]->entityKind, kEntityParked);
    EXPECT_EQ(kinds[1]->techIndex, 1);
    EXPECT_EQ(kinds[2]->entityKind, kEntityFuel);
    EXPECT_EQ(kinds[3]->entityKind, kEntityContainer);

    dir.write("etrashboxes.sch", "((t BOX \"crate\" 1 container))");
    DataFault fault = faultOf(loadETrashboxes);
    EXPECT_EQ(fault.code, 43);
    EXPECT_EQ(fault.message, "No such trashbox in tech file:");
    EXPECT_EQ(fault.text1, "crate");
    // "cone" has a tech record, so only the unknown kind word can be at fault here.
    dir.write("etrashboxes.sch", "((t BOX \"cone\" 1 tree))");
    EXPECT_EQ(faultOf(loadETrashboxes).code, 4);

    // A world without the file has no entity kinds, and says nothing.
    platform::removeFile("etrashboxes.sch");
    // The log has to be gone beforehand, or its absence after the load would prove nothing.
    platform::removeFile("aimsg.log");
    runs(loadETrashboxes);
    // The first load filled this table with four kinds, so this also shows that none of them
    // outlives a load without the file.
    EXPECT_TRUE(worldTables().entityKinds.empty());
    EXPECT_FALSE(platform::fileExists("aimsg.log"));
}

}  // namespace
