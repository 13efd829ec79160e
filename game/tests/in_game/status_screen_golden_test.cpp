// The status screen's figures drawn by the software renderer with the
// sample world's pictures and font, against a golden picture: money bars
// and figures, the company logo, the employees' rows and the selected
// employee's photo mirrored and halved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/list_box.h"
#include "engine/name_table.h"
#include "engine/pixel_formats.h"
#include "engine/sys_appl.h"
#include "engine/view.h"
#include "engine/warning_log.h"
#include "game/front_end/game_screen.h"
#include "game/hud/hud_colours.h"
#include "game/hud/pager.h"
#include "game/hud/picture_set.h"
#include "game/in_game/status_screen.h"
#include "game/tests/golden_screen.h"
#include "physics/car_tech.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "render/display_format.h"
#include "render/engine_install.h"
#include "render/font.h"
#include "render/palette.h"
#include "render/picture_file.h"
#include "render/surface.h"
#include "render/world_module.h"
#include "testkit/golden_picture.h"
#include "testkit/resource_map_writer.h"
#include "testkit/sample_font.h"
#include "testkit/status_pictures.h"
#include "testkit/temp_dir.h"

namespace status_screen_golden_test {

// Passed to the comparison along with the picture's name.
const std::string kThisSource = testkit::sourcePath(__FILE__).string();

PlayerId player(int slot) {
    return PlayerId{slot, 1};
}

// A company with cash 3000 of a capital 9000 (virtual 12000), two orders,
// logo 2 and four drivers of photos 3 to 6.
class CompanyLink : public StatusLink {
public:
    // Keyed by slot alone, which is enough because each id made here has the same second field.
    std::map<int, GetPlayerData> data;
    CompanyLink() {
        GetPlayerData company;
        company.capital = 9000;
        company.virtualCapital = 12000;
        company.flags = kStatusLogoFlag;
        company.logo = 2;
        data[1] = company;
        for (int s = 2; s <= 5; ++s) {
            GetPlayerData d;
            // Gives speeds of 0.25, 0.5, 0.75 and 1.0, so the bars run from a quarter to full
            // length. The accounts go from 900 to 2250 in steps of 450.
            d.speed = 0.25 * (s - 1);
            d.employerAccount = 450.0 * s;
            d.image = s + 1;
            data[s] = d;
        }
    }
    PlayerId currentPlayer() override { return player(1); }
    void employees(PlayerId, std::vector<PlayerId>& out) override {
        for (int s = 2; s <= 5; ++s) out.push_back(player(s));
    }
    std::string playerName(PlayerId p) override { return "DRIVER " + std::to_string(p.slot); }
    bool playerData(PlayerId p, GetPlayerData& out) override {
        auto found = data.find(p.slot);
        // Leaves the output untouched for a slot without data.
        if (found == data.end()) return false;
        out = found->second;
        return true;
    }
    double playerMoney(PlayerId) override { return 3000; }
    int orderCount(PlayerId) override { return 2; }
};

class App : public qvSysAppl {
public:
    App() : qvSysAppl("truck.ini", nullptr) { baseView = new qvView(800, 600, 2, 0); }
};

class StatusGoldenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The log goes into the temporary directory, where the test reads it back to explain
        // missing pictures.
        setWarningLogName(dir.file("warn.log").c_str());
        platform::profileFlushCache();
        installRenderInEngine();
        setDisplayFormatSource(goldenscreen::sixteenBitDisplay);
        setPictureLookup(nullptr);
        // Resets the global choice, so one left by an earlier test cannot change the picture.
        displayChoice() = DisplayChoice{};
        // A palette of eight plain colours: 4 the text, 5 the cash's text;
        // the bars take the HUD's colours of a 16-bit display, whose white
        // is the palette's last entry.
        const int rgb[8][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},  {128, 128, 0},
                               {255, 255, 0}, {0, 200, 255}, {255, 96, 0}, {255, 255, 255}};
        for (int i = 0; i < 8; ++i) palette.setEntry(i, rgb[i][0], rgb[i][1], rgb[i][2]);
        palette.setEntry(255, 255, 255, 255);
        initHudColours(kPixelFormat565);
        const std::vector<uint8_t> font = testkit::sampleMenuFont();
        dir.write("menu.fon", font.data(), font.size());
        // Announces the file just written, so that resolvePath can find it on the next line.
        platform::noteFileSystemChange();
        menuFonts().menu = loadFont(platform::resolvePath("menu.fon"));
        ASSERT_NE(menuFonts().menu, nullptr) << pictureErrorText(pictureError());
        // One font serves both font slots; the pager's other resources stay null.
        pager.setResources({menuFonts().menu.get(), menuFonts().menu.get()}, nullptr, nullptr, nullptr);
        testkit::ResourceMapWriter map;
        map.section("TEXTUREFILES", testkit::statusTextureEntries());
        map.section("MASKFILES", testkit::statusMaskEntries());
        const std::vector<uint8_t> bytes = map.binary();
        // The map has to be on disk before readResourceMap opens it below.
        const std::string path = dir.write("load.res", bytes.data(), bytes.size());
        resources = std::make_unique<qvModule>("load.res");
        // A null result means success. Anything else ends the set-up here, and the test body does
        // not run.
        ASSERT_EQ(resources->readResourceMap(".\\", std::fopen(path.c_str(), "rb"), kResourceMapBinary,
                                             path.c_str()),
                  nullptr);
        // The class starts are a global table, so they are kept here and put back in TearDown.
        std::copy(vehicleClassStart, vehicleClassStart + 8, savedStarts);
        installStatusLink(&link);
        app = std::make_unique<App>();
    }
    // Takes things down from the user to the used: the application first, then the link, the
    // shared pictures, their module and the fonts. The name table is global and is emptied as
    // well.
    void TearDown() override {
        app.reset();
        installStatusLink(nullptr);
        std::copy(savedStarts, savedStarts + 8, vehicleClassStart);
        forgetPictureSet();
        resources.reset();
        NameTable::clear();
        releaseMenuFonts();
        uninstallRenderFromEngine();
        setDisplayFormatSource(nullptr);
        setWarningLogName("warn.log");
    }

    // Entered for the length of the test, so relative names such as menu.fon and load.res lead
    // into it. As the first member it is destroyed last.
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    CompanyLink link;
    Pager pager;
    Palette palette;
    std::unique_ptr<qvModule> resources;
    std::unique_ptr<App> app;
    int savedStarts[8] = {};
};

TEST_F(StatusGoldenTest, FiguresRowsLogoAndPhoto) {
    StatusScreen screen(app->baseView, SurfaceRect{0, 0, 799, 599});
    // The count of missing pictures is checked right after the screen is built, because a missing
    // one would otherwise show up only as a puzzling difference in the golden picture.
    EXPECT_EQ(pictureSet().missing, 0) << dir.read("warn.log");
    screen.activate();
    // Row 2 counts from zero and is the third employee, slot 4, whose photo is 5.
    screen.list()->select(2);
    // The figures lie between x 20 and 300 and y 410 and 800: those rows
    // make the picture.
    Surface surface(320, 800, 2, 0);
    surface.setPalette(&palette);
    // Starts from a plain ground, so the picture holds nothing but what drawFigures puts there.
    surface.clear(0, true);
    screen.drawFigures(surface);
    // Takes the full width of 320 and the rows from 400 to 800.
    const testkit::Picture shot = goldenscreen::picture565(surface, 0, 400, 320, 400);
    // The match has to be exact, so any changed pixel within the cut fails the test.
    const auto golden =
        testkit::compareWithGolden(kThisSource, "status_figures", shot, testkit::kGoldenExact);
    EXPECT_TRUE(golden.matches) << golden.message;
}

}  // namespace status_screen_golden_test
