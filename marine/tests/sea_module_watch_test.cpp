// The sea following the view between modules: which calls reach the sea as
// the camera's module changes, and the materials it is given.
#include "marine/sea_module_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "render/material.h"
#include "render/world_module.h"

namespace sea_module_watch_test {

// Records the calls as text: "enable 1", "disable 0", "material bd/mat_sea0",
// "horizon -" (no material).
class RecordingSea : public SeaSwitch {
public:
    void enable(int firstTime) override { calls.push_back("enable " + std::to_string(firstTime)); }
    void disable(int immediately) override { calls.push_back("disable " + std::to_string(immediately)); }
    void setMaterial(int count, const MaterialRecord* const* materials) override {
        std::string line = "material";
        for (int k = 0; k < count; ++k) line += " " + describe(materials[k]);
        calls.push_back(line);
    }
    void setHorizonMaterial(const MaterialRecord* material) override {
        calls.push_back("horizon " + describe(material));
    }
    // Hands over the calls so far and leaves the list empty, so that a step is compared with its
    // own calls only.
    std::vector<std::string> take() { return std::exchange(calls, {}); }

    // Modules whose materials are known by address.
    std::vector<qvModule*> modules;

private:
    // Finds the owner by the record's address, not its name, because several modules hold a
    // material of the same name. A record from outside the listed modules reads "?", which makes
    // the comparison fail.
    std::string describe(const MaterialRecord* m) const {
        if (!m) return "-";
        for (qvModule* module : modules)
            for (int k = 0; k < module->materialCount(); ++k)
                if (&module->materials()[k] == m) return std::string(module->name()) + "/" + m->name;
        return "?";
    }
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

TEST(SeaModuleWatch, OnlyTheFourSeaModulesHaveSea) {
    for (const char* name : {"bd", "be", "bf", "bg"}) {
        qvModule module(name);
        EXPECT_TRUE(isSeaModule(&module)) << name;
    }
    // Near misses: the neighbouring letters, a shorter and a longer name, and capitals. The match
    // is on the whole name and is case sensitive.
    for (const char* name : {"bc", "bh", "b", "bdx", "BD", "common"}) {
        qvModule module(name);
        EXPECT_FALSE(isSeaModule(&module)) << name;
    }
    EXPECT_FALSE(isSeaModule(nullptr));
}

TEST(SeaModuleWatch, ModuleChangesSwitchTheSeaAndGiveItTheModulesMaterials) {
    qvModule aa("aa"), bd("bd"), be("be"), bf("bf"), cc("cc");
    // The sea materials stand at different places in bd and be, so they have to be found by name.
    // Module aa owns both names as well, yet gets no materials because it is not a sea module.
    bd.setMaterialNames({"ter000", "mat_horizon", "mat_sea0"});
    be.setMaterialNames({"mat_sea0", "mat_horizon"});
    bf.setMaterialNames({"mat_sea0"});
    aa.setMaterialNames({"mat_sea0", "mat_horizon"});
    RecordingSea sea;
    sea.modules = {&aa, &bd, &be, &bf, &cc};
    SeaModuleWatch watch;

    // The steps share one watch and build on each other, so their order is part of the test. The
    // argument is 1 for the first switch only, be it on or off, and 0 afterwards. Materials come
    // before enable, and between two sea modules they change without a switch. No module counts as
    // away from the sea: after cc it causes no call, but the return to be hands over the materials
    // again.
    struct Step {
        const char* what;
        qvModule* module;
        Calls calls;
    } steps[] = {
        {"the world starts away from the sea", &aa, {"disable 1"}},
        {"the same module again", &aa, {}},
        {"into a sea module", &bd, {"material bd/mat_sea0", "horizon bd/mat_horizon", "enable 0"}},
        {"between sea modules", &be, {"material be/mat_sea0", "horizon be/mat_horizon"}},
        {"a sea module without a horizon", &bf, {"material bf/mat_sea0", "horizon -"}},
        {"out of the sea", &cc, {"disable 0"}},
        {"no module", nullptr, {}},
        {"back in after a frame without a module",
         &be,
         {"material be/mat_sea0", "horizon be/mat_horizon", "enable 0"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        watch.follow(s.module, &sea);
        EXPECT_EQ(sea.take(), s.calls);
    }
    EXPECT_EQ(watch.lastModule(), &be);

    // A new world that starts in a sea module: materials, then the first enable.
    watch.reset();
    watch.follow(&bd, &sea);
    EXPECT_EQ(sea.take(), (Calls{"material bd/mat_sea0", "horizon bd/mat_horizon", "enable 1"}));
}

TEST(SeaModuleWatch, ASeaModuleWithoutSeaMaterialsHandsOnNulls) {
    qvModule bg("bg");
    bg.setMaterialNames({"ter000"});
    RecordingSea sea;
    SeaModuleWatch watch;
    // Missing materials are passed on as null and not skipped, which clears whatever an earlier
    // module had set, and the sea is still enabled.
    watch.follow(&bg, &sea);
    EXPECT_EQ(sea.take(), (Calls{"material -", "horizon -", "enable 1"}));
}

TEST(SeaModuleWatch, WithoutASeaNothingIsSwitchedOrRemembered) {
    qvModule bd("bd"), aa("aa");
    SeaModuleWatch watch;
    // The module must not be remembered here. Otherwise a sea that appears later, while the camera
    // stays in bd, would see no change and never be switched on.
    watch.follow(&bd, nullptr);
    EXPECT_EQ(watch.lastModule(), nullptr);
    // Once the sea exists, the first change is still the first.
    RecordingSea sea;
    watch.follow(&aa, &sea);
    EXPECT_EQ(sea.take(), (Calls{"disable 1"}));
}

}  // namespace sea_module_watch_test
