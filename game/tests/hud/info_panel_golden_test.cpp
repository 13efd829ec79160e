// The info panel of each kind drawn by the software renderer with
// placeholder backgrounds, the sample menu font and the picture set's
// driver photos, against golden pictures: an order, a vehicle for sale, an
// information point's list, a present's goods and a driver for hire with
// his portrait. A cargo box and a semitrailer show the same panel.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/name_table.h"
#include "engine/pixel_formats.h"
#include "engine/warning_log.h"
#include "game/front_end/game_screen.h"
#include "game/hud/hud_overlays.h"
#include "game/hud/info_task.h"
#include "game/hud/pager.h"
#include "game/hud/picture_set.h"
#include "game/tests/golden_screen.h"
#include "game/tests/info_panel_fake.h"
#include "game/world/event_state.h"
#include "game/world/world_event_dispatch.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "render/display_format.h"
#include "render/engine_install.h"
#include "render/font.h"
#include "render/palette.h"
#include "render/picture_file.h"
#include "render/surface.h"
#include "render/texture.h"
#include "render/world_module.h"
#include "testkit/golden_picture.h"
#include "testkit/info_panel_pictures.h"
#include "testkit/resource_map_writer.h"
#include "testkit/sample_font.h"
#include "testkit/status_pictures.h"
#include "testkit/temp_dir.h"

namespace info_panel_golden_test {

const std::string kThisSource = testkit::sourcePath(__FILE__).string();

// The part of the panel area a panel's texts and portrait lie in.
struct Crop {
    int x, y, width, height;
};
constexpr Crop kOfferCrop{90, 450, 170, 310};
constexpr Crop kListCrop{40, 540, 380, 260};

class InfoPanelGoldenTest : public ::testing::Test {
protected:
    void SetUp() override {
        setWarningLogName(dir.file("warn.log").c_str());
        platform::profileFlushCache();
        installRenderInEngine();
        setDisplayFormatSource(goldenscreen::sixteenBitDisplay);
        setPictureLookup(nullptr);
        displayChoice() = DisplayChoice{};
        // Palette colour 4 the titles, 5 the other texts.
        palette.setEntry(4, 255, 255, 0);
        palette.setEntry(5, 0, 200, 255);
        const std::vector<uint8_t> font = testkit::sampleMenuFont();
        dir.write("menu.fon", font.data(), font.size());
        const std::string messages = dir.write("mess.txt", infotest::panelMessages());
        platform::noteFileSystemChange();
        std::FILE* f = std::fopen(messages.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        loadMessages(f);
        std::fclose(f);
        menuFonts().menu = loadFont(platform::resolvePath("menu.fon"));
        ASSERT_NE(menuFonts().menu, nullptr) << pictureErrorText(pictureError());
        pager.setResources({menuFonts().menu.get(), menuFonts().menu.get()}, nullptr, nullptr, nullptr);
        testkit::ResourceMapWriter map;
        std::vector<testkit::MapEntry> textures = testkit::statusTextureEntries();
        for (testkit::MapEntry& e : testkit::infoPanelTextureEntries()) textures.push_back(std::move(e));
        map.section("TEXTUREFILES", textures);
        map.section("MASKFILES", testkit::statusMaskEntries());
        const std::vector<uint8_t> bytes = map.binary();
        const std::string path = dir.write("load.res", bytes.data(), bytes.size());
        resources = std::make_unique<qvModule>("load.res");
        ASSERT_EQ(resources->readResourceMap(".\\", std::fopen(path.c_str(), "rb"), kResourceMapBinary,
                                             path.c_str()),
                  nullptr);
        EXPECT_EQ(findPictureSet(), 0) << dir.read("warn.log");
        savedOrigin = panelOrigin();
        panelOrigin() = PanelOrigin{0, 0};
    }
    void TearDown() override {
        panelOrigin() = savedOrigin;
        forgetPictureSet();
        resources.reset();
        NameTable::clear();
        releaseMenuFonts();
        uninstallRenderFromEngine();
        setDisplayFormatSource(nullptr);
        loadMessages();
        setWarningLogName("warn.log");
    }

    // The panel drawn over black, the crop's pixels as 8-bit channels.
    testkit::Picture draw(const InfoPanel& panel, const Crop& crop) {
        Surface surface(crop.x + crop.width, crop.y + crop.height, 2, 0);
        surface.setPalette(&palette);
        surface.clear(0, true);
        drawInfoPanel(surface, panel);
        return goldenscreen::picture565(surface, crop.x, crop.y, crop.width, crop.height);
    }
    void expectGolden(const char* name, const InfoPanel& panel, const Crop& crop) {
        const auto golden =
            testkit::compareWithGolden(kThisSource, name, draw(panel, crop), testkit::kGoldenExact);
        EXPECT_TRUE(golden.matches) << name << ": " << golden.message;
    }

    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    infotest::FakePanelData data;
    Pager pager;
    Palette palette;
    std::unique_ptr<qvModule> resources;
    PanelOrigin savedOrigin;
};

TEST_F(InfoPanelGoldenTest, EachKindOfPanel) {
    data.offerOnSale.car = PlayerId{3, 1};
    data.present = PresentId{2, 1};
    OrderInfo row;
    row.shownName = "Coal";
    row.sourceTownName = "Aa";
    row.destinationTownName = "Bb";
    row.timeLeft = 3599;
    data.list = {row, data.offer, row};
    data.list[1].sourceTownName = "Aa";
    data.list[1].timeLeft = 61;

    expectGolden("info_order", layoutInfoPanel({kEventLoadingPoint, 1203}, data), kOfferCrop);
    expectGolden("info_sale", layoutInfoPanel({kEventDealer, 0}, data), kOfferCrop);
    expectGolden("info_list", layoutInfoPanel({kEventInformation, 4}, data), kListCrop);
    expectGolden("info_present", layoutInfoPanel({kEventCargoBoxes, -1}, data), kOfferCrop);
    expectGolden("info_hire", layoutInfoPanel({kEventDriverForHire, 0}, data), kOfferCrop);
    EXPECT_EQ(draw(layoutInfoPanel({kEventSemitrailers, -1}, data), kOfferCrop).pixels,
              draw(layoutInfoPanel({kEventCargoBoxes, -1}, data), kOfferCrop).pixels);
}

// The portrait is the picture set's driver photo for the driver's image
// index; an index outside the set shows none, the panel stays.
TEST_F(InfoPanelGoldenTest, TheHiredDriversPortraitIsHisPhoto) {
    data.offerOnSale.car = PlayerId{3, 1};
    InfoPanel panel = layoutInfoPanel({kEventDriverForHire, 0}, data);
    ASSERT_EQ(panel.portrait, 7);
    Surface surface(400, 800, 2, 0);
    surface.setPalette(&palette);
    surface.clear(0, true);
    drawInfoPanel(surface, panel);
    const Texture* face = driverPhoto(7);
    ASSERT_NE(face, nullptr);
    uint16_t photo;
    std::memcpy(&photo, face->pixels() + (20 * face->width() + 12) * 2, 2);
    // The photo is written 5-5-5; a display that draws 5-6-5 holds it repacked.
    const uint16_t written = testkit::statusPhotoColour("escphoto", 7);
    const uint16_t held =
        face->kind() == kTextureKind565
            ? static_cast<uint16_t>(((written << 1) & 0xFFC0) | ((written >> 4) & 0x20) | (written & 0x1F))
            : written;
    EXPECT_EQ(photo, held);
    auto pixel = [&](int x, int y) {
        uint16_t v;
        std::memcpy(&v, surface.at(x, y), 2);
        return v;
    };
    // Inside the photo's frame, below its number's marks.
    EXPECT_EQ(pixel(98 + 12, 454 + 20), photo);
    data.image = kDriverPhotoCount + 1;
    panel = layoutInfoPanel({kEventDriverForHire, 0}, data);
    surface.clear(0, true);
    drawInfoPanel(surface, panel);
    EXPECT_NE(pixel(98 + 12, 454 + 20), photo);
    EXPECT_NE(pixel(98 + 12, 454 + 20), 0);  // the background is there
}

}  // namespace info_panel_golden_test
