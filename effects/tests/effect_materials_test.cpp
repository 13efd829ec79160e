// The effect materials: the families' name formats and their end, the cap
// of 25, what each material is given, and the fatal reports of missing
// materials.
#include "effects/effect_materials.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/warning_log.h"
#include "render/material.h"
#include "render/world_module.h"
#include "testkit/effect_world.h"
#include "testkit/temp_dir.h"

namespace {

// Returns a std::string so that EXPECT_EQ compares the text; with the char array it would compare
// addresses.
std::string nameOf(EffectFamily family, int n) {
    char text[40];
    familyMaterialName(family, n, text, sizeof text);
    return text;
}

// Car parts are written without padding, so 1 gives crPart1, while the other families pad to two
// digits and 9 gives msmoke09. Both sides of the step from 9 to 10 are checked for smoke.
TEST(EffectMaterialsTest, FamiliesAreNumberedInTheirOwnFormats) {
    EXPECT_EQ(nameOf(EffectFamily::Smoke, 9), "msmoke09");
    EXPECT_EQ(nameOf(EffectFamily::Smoke, 10), "msmoke10");
    EXPECT_EQ(nameOf(EffectFamily::Vapour, 0), "mvapor00");
    EXPECT_EQ(nameOf(EffectFamily::CarParts, 1), "crPart1");
    EXPECT_EQ(nameOf(EffectFamily::CarParts, 12), "crPart12");
    EXPECT_EQ(nameOf(EffectFamily::Dust, 0), "dust00");
    EXPECT_EQ(nameOf(EffectFamily::Fire, 1), "burn01");
    EXPECT_EQ(nameOf(EffectFamily::Leaves, 1), "leave01");
    // The first number decides which index a name lands on: dust00 and burn01 are both entry 0 of
    // their families.
    EXPECT_EQ(familyFirstNumber(EffectFamily::Smoke), 0);
    EXPECT_EQ(familyFirstNumber(EffectFamily::Dust), 0);
    EXPECT_EQ(familyFirstNumber(EffectFamily::Fire), 1);
    EXPECT_EQ(familyFirstNumber(EffectFamily::Leaves), 1);
}

TEST(EffectMaterialsTest, AScanStopsAtTheFirstMissingNumberOrAt25) {
    testkit::EffectWorldOptions o;
    // Twelve smoke materials are numbered 0 to 11, so entry 10 is msmoke10 and the scan ends when
    // it finds no msmoke12.
    o.smoke = 12;
    o.dust = 1;
    // One more than the capacity. Fire starts at 1, so the last entry kept, index 24, is burn25,
    // and burn26 is left out.
    o.fire = 26;
    testkit::EffectWorld world(o);
    MaterialFamily f;
    EXPECT_EQ(scanMaterialFamily(EffectFamily::Smoke, world.common.get(), f), 12);
    EXPECT_STREQ(f.materials[10]->name, "msmoke10");
    EXPECT_EQ(scanMaterialFamily(EffectFamily::Dust, world.common.get(), f), 1);
    EXPECT_STREQ(f.materials[0]->name, "dust00");
    EXPECT_EQ(scanMaterialFamily(EffectFamily::Fire, world.common.get(), f), kEffectFamilyCapacity);
    EXPECT_STREQ(f.materials[24]->name, "burn25");
    // A gap ends the family.
    testkit::EffectWorldOptions gap;
    // Numbers 00 to 02 come before the gap, hence the count of 3. The materials after it are not
    // reached although they exist.
    gap.without = {"msmoke03"};
    testkit::EffectWorld gapped(gap);
    EXPECT_EQ(scanMaterialFamily(EffectFamily::Smoke, gapped.common.get(), f), 3);
}

TEST(EffectMaterialsTest, LoadingPreparesEveryMaterial) {
    testkit::EffectWorld world;
    // Fills the global effectMaterials, which all the checks below read. The records belong to the
    // modules of world, so world has to outlive those checks.
    loadEffectMaterials(world.common.get(), world.trucks.get());
    EXPECT_EQ(effectMaterials.smoke.count, 12);
    EXPECT_EQ(effectMaterials.vapour.count, 2);
    EXPECT_EQ(effectMaterials.carParts.count, 2);
    EXPECT_EQ(effectMaterials.dust.count, 2);
    EXPECT_EQ(effectMaterials.fire.count, 3);
    EXPECT_EQ(effectMaterials.leaves.count, 2);
    const MaterialRecord& smoke = *effectMaterials.smoke.materials[0];
    EXPECT_EQ(smoke.flags, 0x40220u);
    EXPECT_FLOAT_EQ(smoke.transparency, 1.0f);
    const MaterialRecord& part = *effectMaterials.carParts.materials[1];
    EXPECT_EQ(part.flags, 0x41200u);
    EXPECT_EQ(part.colourIndex, 249);
    for (int i = 0; i < kHeadlightMaterials; ++i) {
        // An ASSERT, because the next lines follow the pointer and a missing headlight would
        // otherwise crash the test instead of failing it.
        ASSERT_NE(effectMaterials.headlights[i], nullptr);
        EXPECT_STREQ(effectMaterials.headlights[i]->name, kHeadlightMaterialNames[i]);
        EXPECT_EQ(effectMaterials.headlights[i]->flags, 0x40220u);
        EXPECT_FLOAT_EQ(effectMaterials.headlights[i]->transparency, 1.0f);
    }
    EXPECT_STREQ(effectMaterials.effectShadow->name, "effect_Shadow");
    EXPECT_EQ(effectMaterials.effectShadow->flags, 0x40200u);
    EXPECT_STREQ(effectMaterials.treeShadow->name, "shadtree0");
    EXPECT_EQ(effectMaterials.treeShadow->flags, 0x40200u);
}

TEST(EffectMaterialsTest, LeavesMayBeMissing) {
    testkit::EffectWorldOptions o;
    // Leaves are the one family tested with none at all: loading returns with a count of 0,
    // whereas a missing first smoke, vapour, dust, fire or car part material ends the program.
    o.leaves = 0;
    testkit::EffectWorld world(o);
    loadEffectMaterials(world.common.get(), world.trucks.get());
    EXPECT_EQ(effectMaterials.leaves.count, 0);
}

TEST(EffectMaterialsTest, LookupsAreExact) {
    testkit::EffectWorld world;
    EXPECT_NE(findEffectMaterial("drop", world.common.get()), nullptr);
    // Differs from the name found above only in its capital letter.
    EXPECT_EQ(findEffectMaterial("Drop", world.common.get()), nullptr);
    EXPECT_EQ(findEffectMaterial("drop", nullptr), nullptr);
}

TEST(EffectMaterialsDeathTest, AMissingFamilyOrMaterialStopsTheProgram) {
    // Entered before any case runs, so that the warn.log written during loading lands in this
    // directory, where dir.read looks for it.
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    const struct Case {
        const char* missing;
        const char* report;
    } cases[] = {{"msmoke00", "APPERR_NOTFOUND"},
                 {"mvapor00", "APPERR_NOTFOUND"},
                 {"dust00", "APPERR_NOTFOUND"},
                 {"burn01", "APPERR_NOTFOUND"},
                 {"crPart1", "Can't find material crpart in module \"common\""},
                 {"mat_lg_stop", "APPERR_NOTFOUND"},
                 {"effect_Shadow", "APPERR_NOTFOUND"},
                 {"shadtree0", "APPERR_NOTFOUND"}};
    for (const Case& c : cases) {
        testkit::EffectWorldOptions o;
        o.without = {c.missing};
        testkit::EffectWorld world(o);
        // The load runs in a child process, so nothing it changes in memory reaches this one. The
        // report therefore has to be read back from the log file.
        EXPECT_EXIT(loadEffectMaterials(world.common.get(), world.trucks.get()),
                    ::testing::ExitedWithCode(kFatalExitCode), "")
            << c.missing;
        EXPECT_NE(dir.read("warn.log").find(c.report), std::string::npos) << c.missing;
    }
}

}  // namespace
