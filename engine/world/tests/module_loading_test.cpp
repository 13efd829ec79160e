// Module loading: the names and paths the loader takes, the resource map
// forms it tries in order, and every fault that ends the program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/world/tests/world_fixture.h"
#include "render/display_format.h"
#include "render/texture.h"
#include "testkit/picture_writer.h"
#include "testkit/recording_texture_device.h"
#include "testkit/resource_map_writer.h"

namespace {

// Loads modules written into the fixture's temporary folder and checks what the loader made of
// them. A test writes a scene, a resource map or both, asks the view to load them by a folder with
// a trailing backslash and a file name, then looks at the module, the name table or the log.
// Faults end the process, so those loads run in a child and are judged by exit code and log text.
// The display format source and texture device are set outside the fixture, so a test that
// installs one must take it out again.
class ModuleLoading : public ::testing::Test, public WorldFixture {
protected:
    // The module's scene with a resource map of the caller's.
    void writeWithMap(const std::string& name, const testkit::ResourceMapWriter& map) {
        // The scene goes first, then the caller's map under the same stem, where a load with no
        // resource name looks for it. A failed ASSERT here leaves only this helper, not the test
        // that called it.
        ASSERT_TRUE(write({name, false, {}, ""}));
        ASSERT_TRUE(map.writeBinary(dir.path() + "/" + name + ".res"));
    }
    qvView3D view{&base, {0, 0, 0, 0}, nullptr, nullptr};
};

TEST_F(ModuleLoading, ModuleNameFromTheSceneFileName) {
    ASSERT_TRUE(write({"a", true, {}, ""}));
    qvModule* a = view.loadModule(".\\", "a.b3d", nullptr);
    EXPECT_STREQ(a->name(), "a");
    EXPECT_EQ(a->paletteCount(), 1);
    // Empties the name table before the second scene loads. Module a is still found afterwards,
    // because findModule does not depend on that table.
    NameTable::clear();
    ASSERT_TRUE(write({"b", true, {}, ""}));
    // Quotes around the scene file name are dropped before the module name is cut from it.
    EXPECT_STREQ(view.loadModule(".\\", "\"b.b3d\"", nullptr)->name(), "b");
    EXPECT_EQ(view.findModule("a"), a);
}

// The extension begins after the last backslash, so a folder with a dot
// in its name still finds the module's resource map.
TEST_F(ModuleLoading, FolderWithADotInItsName) {
    ::mkdir((dir.path() + "/old.maps").c_str(), 0755);
    // The dot in "old.maps" comes before the one in "aa.res", so cutting at the first dot would
    // leave "old" as the stem. A palette count of 1 shows the map was really read.
    ASSERT_TRUE(testkit::writeStreamingModule(dir.path() + "/old.maps", {"aa", true, {}, ""}));
    qvModule* m = view.loadModule("old.maps\\", "aa.b3d", "aa.res");
    EXPECT_EQ(m->paletteCount(), 1);
}

TEST_F(ModuleLoading, ResourceFormsAreTriedInOrder) {
    ::mkdir((dir.path() + "/COMMON").c_str(), 0755);
    testkit::ResourceMapWriter map;
    map.section("PALETTEFILES",
                {testkit::fileEntry("p.plm", testkit::plmFile(std::vector<uint8_t>(768, 9)))});
    const std::string stem = dir.path() + "/COMMON/x.";
    struct Case {
        std::vector<std::string> present;
        int kind;
    } cases[] = {{{"rmp", "res", "pro"}, 3}, {{"res", "pro"}, 2}, {{"pro"}, 1}};
    for (const Case& c : cases) {
        // Clears all three forms first. The first case leaves x.rmp behind, and it would otherwise
        // win the later cases too.
        for (const char* ext : {"rmp", "res", "pro"}) std::remove((stem + ext).c_str());
        for (const std::string& ext : c.present) {
            if (ext == "pro")
                ASSERT_TRUE(map.writeText(dir.path() + "/COMMON", "x.pro"));
            else
                ASSERT_TRUE(map.writeBinary(stem + ext));
        }
        qvModule module("x");
        // The request always names x.res, yet x.rmp is taken when present (3), then x.res (2),
        // then the text form x.pro (1).
        EXPECT_EQ(view.readResourceFile(&module, "COMMON\\", "COMMON\\x.res"), c.kind);
        EXPECT_EQ(module.paletteCount(), 1);
    }
    qvModule module("x");
    // A name without an extension yields 0 and returns to the caller instead of ending the
    // program.
    EXPECT_EQ(view.readResourceFile(&module, ".\\", "no_extension"), 0);
}

// Each fault ends the program with its text in the log.
TEST_F(ModuleLoading, FaultsAreFatal) {
    ASSERT_TRUE(write({"ok", true, {}, ""}));
    {
        FILE* f = std::fopen((dir.path() + "/bad.b3d").c_str(), "wb");
        std::fputs("not a scene", f);
        std::fclose(f);
        ASSERT_TRUE(write({"nr", true, {}, ""}));
        // The scene stays valid and only its map is removed, so the load fails on the missing map.
        std::remove((dir.path() + "/nr.res").c_str());
        testkit::ResourceMapWriter bogus;
        bogus.lines("BOGUS", {"x"});
        writeWithMap("re", bogus);
        testkit::ResourceMapWriter masks;
        masks.section("MASKFILES",
                      {testkit::fileEntry("m.msk", testkit::maskFile("MS16", 2, 2, {0, 1, 2, 3}))});
        writeWithMap("mk", masks);
    }
    // Each string breaks a different rule: 90 letters are refused as a scene name, while the
    // 125-letter folder is refused as a path although "ok.b3d" itself loads.
    const std::string longName(90, 'n');
    const std::string longFolder(125, 'f');
    struct Case {
        const char* text;
        const char* folder;
        std::string scene;
    } cases[] = {
        {"(Incorrect b3d file name)", ".\\", ".b3d"},
        {"(Incorrect b3d file name)", ".\\", "\"\""},
        {"(Incorrect b3d file name)", ".\\", longName + ".b3d"},
        {"(The path is too long.)", longFolder.c_str(), "ok.b3d"},
        {"(zz.b3d is not found)", ".\\", "zz.b3d"},
        {"(*.b3d is bad)", ".\\", "bad.b3d"},
        {"(*.pro/*.res file is absentnr.res)", ".\\", "nr.b3d"},
        {"(A problem was found in the resource file of re module. (illegal keyword BOGUS)", ".\\", "re.b3d"},
        {"(Module has masks and has not palette)", ".\\", "mk.b3d"},
    };
    for (const Case& c : cases) {
        // The log is the only link to the child process that exits, so text left by an earlier
        // case must not satisfy this one.
        std::remove("warn.log");
        EXPECT_EXIT(view.loadModule(c.folder, c.scene.c_str(), nullptr),
                    ::testing::ExitedWithCode(kFatalExitCode), "")
            << c.text;
        EXPECT_NE(log().find(c.text), std::string::npos) << c.text << "\n" << log();
    }
}

TEST_F(ModuleLoading, DeviceFaultsAreFatal) {
    setDisplayFormatSource(deviceFormat);
    ASSERT_TRUE(write({"np", false, {}, ""}));
    testkit::TgaPicture odd;
    // A 3 by 5 picture at two bytes a pixel, 30 bytes in all. The map has a palette, so loading
    // gets past the palette check and stops at the resolution, naming the material "floor" rather
    // than the texture.
    odd.width = 3;
    odd.height = 5;
    odd.pixels.assign(3 * 5 * 2, 7);
    testkit::ResourceMapWriter map;
    map.section("PALETTEFILES",
                {testkit::fileEntry("p.plm", testkit::plmFile(std::vector<uint8_t>(768, 9)))});
    map.section("TEXTUREFILES", {testkit::fileEntry("odd.txr", testkit::tgaFile(odd))});
    map.materials({{"floor", "tex 1"}});
    writeWithMap("od", map);
    EXPECT_EXIT(view.loadModule(".\\", "np.b3d", nullptr), ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(log().find("(Base module have not palette)"), std::string::npos) << log();
    std::remove("warn.log");
    EXPECT_EXIT(view.loadModule(".\\", "od.b3d", nullptr), ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(log().find("(check format(resolution) of floor)"), std::string::npos) << log();
    setDisplayFormatSource(nullptr);
}

// Makes every surface asked for and refuses every colour key, recording it.
// Every colour key is refused.
struct KeyRefusingDevice : testkit::RecordingTextureDevice {
    // Set once in the base device as the answer to each colour key; the test below expects it in
    // the log as DDERR_NOCOLORKEYHW.
    KeyRefusingDevice() { keyResult = 0x887600DC; }
};

// A keyed texture's key is its material's palette colour packed as 5-6-5;
// a refused key is a warning and loading goes on.
TEST_F(ModuleLoading, KeyedTexturesTakeTheirMaterialsColour) {
    setDisplayFormatSource(deviceFormat);
    KeyRefusingDevice device;
    setTextureDevice(&device);
    // Runs on an early ASSERT return as well. Being declared after the device, it is destroyed
    // first, so the modules are unloaded while their device still exists; the view outlives the
    // test body and would otherwise keep them.
    struct Uninstall {
        qvView3D& view;
        ~Uninstall() {
            view.unloadAllModules();
            setTextureDevice(nullptr);
            setDisplayFormatSource(nullptr);
        }
    } uninstall{view};
    std::vector<uint8_t> rgb(768, 0);
    rgb[3 * 2 + 0] = 0xF8;  // colour 3 (index 2): full red, full green, one step of blue
    rgb[3 * 2 + 1] = 0xFF;
    rgb[3 * 2 + 2] = 0x0F;
    testkit::TgaPicture picture;
    picture.width = picture.height = 4;
    picture.pixels.assign(4 * 4 * 2, 7);
    testkit::ResourceMapWriter map;
    map.section("PALETTEFILES", {testkit::fileEntry("p.plm", testkit::plmFile(rgb))});
    map.section("TEXTUREFILES", {testkit::fileEntry("keyed.txr", testkit::tgaFile(picture))});
    // Texture and colour numbers count from 1, so "col 3" reads the three bytes at offset 6 of the
    // palette.
    map.materials({{"floor", "ttx 1 col 3"}});
    writeWithMap("ky", map);
    qvModule* m = view.loadModule(".\\", "ky.b3d", nullptr);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(device.keys.size(), 1u);
    EXPECT_NE(device.keys[0].first.find("keyed"), std::string::npos) << device.keys[0].first;
    // 0xF8 >> 3 = 31 gives 0xF800, 0xFF >> 2 = 63 gives 0x07E0 and 0x0F >> 3 = 1 gives 0x0001;
    // together 0xFFE1.
    EXPECT_EQ(device.keys[0].second, 0xFFE1u);
    EXPECT_NE(log().find("DDERR_NOCOLORKEYHW"), std::string::npos) << log();
}

TEST_F(ModuleLoading, EmptyModuleHasADefaultPaletteAndACamera) {
    // The second argument comes back as the material count, and the palette exists although no
    // resource map was read.
    qvModule* m = view.createEmptyModule(0, 2, 0, 0, 0, 0, 0);
    EXPECT_EQ(view.baseModule(), m);
    EXPECT_EQ(m->paletteCount(), 1);
    EXPECT_EQ(m->materialCount(), 2);
    ASSERT_NE(m->camera(), nullptr);
    // The camera hangs on the scene node registered as "r_obs", so its place is read from that
    // node's world matrix.
    EXPECT_EQ(m->camera()->space, NameTable::find("r_obs"));
    qvMatrix world;
    getNodeWorldMatrix(m->camera()->space, world);
    EXPECT_FLOAT_EQ(world.row[3].y, -10.0f);
}

TEST_F(ModuleLoading, ResourceModuleReplacesTheList) {
    testkit::ResourceMapWriter map;
    map.section("PALETTEFILES",
                {testkit::fileEntry("p.plm", testkit::plmFile(std::vector<uint8_t>(768, 9)))});
    ASSERT_TRUE(map.writeBinary(dir.path() + "/rs.res"));
    // No scene is written: the module is built from the map alone and still becomes the base
    // module.
    qvModule* m = view.loadResourceModule(".\\", "rs.res");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(view.baseModule(), m);
    EXPECT_EQ(m->paletteCount(), 1);
}

}  // namespace
