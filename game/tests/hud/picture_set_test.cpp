/*
 * Tests the set of status pictures (driver, racketeer and police photos, photo slots, equipment
 * and logo icons) at two levels. The first fixture installs a lookup over two maps held in memory,
 * so each test decides which names exist, then calls findPictureSet and queries the result. The
 * second writes a resource map to a temporary folder and loads it through a module, with no lookup
 * of its own. In both, pictures must exist before findPictureSet runs, and the set must be
 * forgotten before the pictures it points to are destroyed.
 */
#include "game/hud/picture_set.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/name_table.h"
#include "engine/pixel_formats.h"
#include "engine/warning_log.h"
#include "game/app/screen_utilities.h"
#include "game/front_end/game_screen.h"
#include "game/in_game/talk_kinds.h"
#include "game/in_game/talk_link.h"
#include "render/mask.h"
#include "render/texture.h"
#include "render/world_module.h"
#include "testkit/resource_map_writer.h"
#include "testkit/status_pictures.h"
#include "testkit/temp_dir.h"

namespace {

// Real pictures by name; anything else is missing.
std::map<std::string, std::unique_ptr<Texture>>& textures() {
    // Function-local, so the plain function lookUp and the tests reach the same map. It owns the
    // pictures; the pointers handed out stay good until TearDown clears it or the same name is
    // registered again.
    static std::map<std::string, std::unique_ptr<Texture>> t;
    return t;
}
std::map<std::string, std::unique_ptr<Mask>>& masks() {
    static std::map<std::string, std::unique_ptr<Mask>> m;
    return m;
}
// Textures are searched before masks. The result is a bare pointer that the maps still own, and
// null is how a missing picture is reported.
void* lookUp(const char* name) {
    if (auto t = textures().find(name); t != textures().end()) return t->second.get();
    if (auto m = masks().find(name); m != masks().end()) return m->second.get();
    return nullptr;
}

// A 16-bit picture whose pixel at (x, y) is 100 × y + x.
Texture& photo(const std::string& name, int width, int height) {
    // The last argument is the bytes per pixel, matching the uint16_t writes below and the factor
    // of 2 in pixel().
    auto t = std::make_unique<Texture>(width, height, 2);
    auto* p = reinterpret_cast<uint16_t*>(t->pixels());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p[y * width + x] = static_cast<uint16_t>(100 * y + x);
    Texture& made = *t;
    textures()[name] = std::move(t);
    return made;
}

// Assumes two bytes per pixel and rows packed without padding, and checks no bounds. The memcpy
// reads the value without relying on the alignment of the byte buffer.
uint16_t pixel(const Texture& t, int x, int y) {
    uint16_t v;
    std::memcpy(&v, t.pixels() + (y * t.width() + x) * 2, 2);
    return v;
}

class PictureSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        setWarningLogName(dir.file("warn.log").c_str());
        setPictureLookup(lookUp);
        // A default choice selects the m16 names, which is why the tests of this fixture register
        // their pictures under m16 and m_16.
        displayChoice() = DisplayChoice{};
    }
    void TearDown() override {
        // The set holds pointers into the two maps, so it has to let go of them before they are
        // cleared.
        forgetPictureSet();
        setPictureLookup(nullptr);
        textures().clear();
        masks().clear();
        setWarningLogName("warn.log");
    }
    testkit::TempDir dir;
};

// Needs no fixture, since the pixel mode is passed in. Mode 2 gives the 15 folders, modes 1 and 3
// the 16 ones. Photo numbers are padded to two digits, while logo indexes count from 0 and their
// files from 1, so index 7 is icon8.
TEST(PictureSetNames, FollowThePixelMode) {
    EXPECT_EQ(photoPictureName(2, "escphoto", 7), "m15\\escphoto07.txr");
    EXPECT_EQ(photoPictureName(3, "escpolice", 15), "m16\\escpolice15.txr");
    EXPECT_EQ(photoPictureName(1, "escmafia", 1), "m16\\escmafia01.txr");
    EXPECT_EQ(equipmentIconName(2, "transmiss", 1), "m_15\\up_transmiss_1.msk");
    EXPECT_EQ(equipmentIconName(3, "fire", 0), "m_16\\up_fire_0.msk");
    EXPECT_EQ(logoIconName(3, 0), "m_16\\icon1.msk");
    EXPECT_EQ(logoIconName(2, 7), "m_15\\icon8.msk");
}

TEST_F(PictureSetTest, MissingPicturesLeaveEmptyEntriesAndOneWarning) {
    photo("m16\\escphoto01.txr", 4, 4);
    photo("m16\\escphoto51.txr", 4, 4);
    photo("m16\\escmafia08.txr", 4, 4);
    photo("m16\\escpolice01.txr", 4, 4);
    masks()["m_16\\up_tire_1.msk"] = std::make_unique<Mask>("tire");
    // Every name the set looks for: each equipment icon counts once per state. Five pictures were
    // registered above, so findPictureSet should report all - 5 missing.
    const int all = kDriverPhotoCount + kPhotoSlotCount + kRacketeerPhotoCount + kPolicePhotoCount +
                    kEquipmentIconNameCount * kEquipmentIconStates + kLogoIconCount;
    EXPECT_EQ(findPictureSet(), all - 5);
    // Photo 1 exists and photo 2 does not, so the single line must name escphoto02 as the first
    // one missing.
    EXPECT_NE(
        dir.read("warn.log")
            .find(std::to_string(all - 5) + " status pictures not found, the first m16\\escphoto02.txr"),
        std::string::npos)
        << dir.read("warn.log");
    EXPECT_EQ(driverPhoto(1), textures()["m16\\escphoto01.txr"].get());
    EXPECT_EQ(driverPhoto(51), textures()["m16\\escphoto51.txr"].get());
    EXPECT_EQ(driverPhoto(2), nullptr);
    EXPECT_EQ(racketeerPhoto(8), textures()["m16\\escmafia08.txr"].get());
    EXPECT_EQ(policePhoto(1), textures()["m16\\escpolice01.txr"].get());
    EXPECT_EQ(equipmentIcon("tire", 1), masks()["m_16\\up_tire_1.msk"].get());
    EXPECT_EQ(equipmentIcon("tire", 0), nullptr);
    // An equipment name has to match in full; "tire" being registered does not help "tire2".
    EXPECT_EQ(equipmentIcon("tire2", 1), nullptr);
}

TEST_F(PictureSetTest, IndexesOutsideTheTablesFindNoPicture) {
    // Registers each numbered photo in the three tables, so a null below comes from the index and
    // not from a missing file.
    for (int i = 1; i <= kDriverPhotoCount; ++i) photo(photoPictureName(3, "escphoto", i), 2, 2);
    for (int i = 1; i <= kRacketeerPhotoCount; ++i) photo(photoPictureName(3, "escmafia", i), 2, 2);
    for (int i = 1; i <= kPolicePhotoCount; ++i) photo(photoPictureName(3, "escpolice", i), 2, 2);
    findPictureSet();
    struct Case {
        Texture* (*lookup)(int);
        int last;
    } tables[] = {{driverPhoto, kDriverPhotoCount},
                  {racketeerPhoto, kRacketeerPhotoCount},
                  {policePhoto, kPolicePhotoCount}};
    for (const Case& c : tables) {
        EXPECT_NE(c.lookup(1), nullptr);
        EXPECT_NE(c.lookup(c.last), nullptr);
        // Photo numbers start at 1, so 0 is already outside. INT_MIN and INT_MAX would expose a
        // range check whose own arithmetic overflows.
        for (int bad : {0, -1, c.last + 1, INT_MIN, INT_MAX}) EXPECT_EQ(c.lookup(bad), nullptr) << bad;
    }
    EXPECT_EQ(equipmentIcon("wings", 0), nullptr);
    EXPECT_EQ(equipmentIcon("fire", 2), nullptr);
    EXPECT_EQ(equipmentIcon(nullptr, 0), nullptr);
    EXPECT_EQ(logoIcon(-1), nullptr);
    EXPECT_EQ(logoIcon(8), nullptr);
    EXPECT_EQ(filledPhotoSlot(51), nullptr);
    EXPECT_EQ(filledPhotoSlot(55), nullptr);
}

TEST_F(PictureSetTest, APhotoIsCopiedIntoItsSlotMirroredAndHalved) {
    Texture& face = photo("m16\\escphoto05.txr", 8, 4);
    Texture& slot = photo("m16\\escphoto54.txr", 4, 2);
    findPictureSet();
    // The slot's picture was found, but it counts as filled only after a copy succeeds.
    EXPECT_EQ(filledPhotoSlot(kEmployeePhotoSlot), nullptr);
    ASSERT_TRUE(copyPhotoToSlot(driverPhoto(5), kEmployeePhotoSlot, kCopyMirrorHorizontal | kCopyHalve));
    EXPECT_EQ(filledPhotoSlot(kEmployeePhotoSlot), &slot);
    // Every second pixel and row, right to left.
    EXPECT_EQ(pixel(slot, 0, 0), 7);
    // Slot column x takes photo column 7 - 2x and slot row y takes row 2y: column 3 gives 1, and
    // row 1 at column 0 gives 200 + 7 = 207. The slot's own starting values there were 3 and 100,
    // so a copy that did nothing would fail.
    EXPECT_EQ(pixel(slot, 3, 0), 1);
    EXPECT_EQ(pixel(slot, 0, 1), 207);
    EXPECT_EQ(pixel(face, 0, 0), 0);  // the photo itself is untouched
}

TEST_F(PictureSetTest, TheTalkScreensPortraitsComeFromTheSet) {
    Texture& police = photo("m16\\escpolice03.txr", 4, 4);
    Texture& mafia = photo("m16\\escmafia02.txr", 4, 4);
    Texture& driver = photo("m16\\escphoto09.txr", 4, 4);
    Texture& slot = photo("m16\\escphoto52.txr", 4, 4);
    findPictureSet();
    TalkLink link;
    EXPECT_EQ(link.partnerPhoto(kTalkPolice, 3), &police);
    EXPECT_EQ(link.partnerPhoto(kTalkMafia, 2), &mafia);
    EXPECT_EQ(link.partnerPhoto(kTalkMafia, 9), nullptr);
    EXPECT_EQ(link.playerPhoto(9), &driver);
    // A driver's face reaches the partner's slot, mirrored, at the opening.
    EXPECT_EQ(link.partnerPhoto(kTalkOpponent, 9), nullptr);
    // For an opponent or neighbour the portrait is read from the partner's slot, so it stays null
    // until this call copies the driver's photo there.
    link.fillPartnerPhoto(9);
    EXPECT_EQ(link.partnerPhoto(kTalkNeighbour, 9), &slot);
    // Mirrored at full size: column 0 of row 1 takes column 3, so 100 + 3. Unmirrored it would be
    // 100.
    EXPECT_EQ(pixel(slot, 0, 1), 103);
    // No photo 60 was registered, so the fill has nothing to copy and must also drop driver 9's
    // face.
    link.fillPartnerPhoto(60);
    EXPECT_EQ(link.partnerPhoto(kTalkNeighbour, 60), nullptr);
}

TEST_F(PictureSetTest, PicturesThatCannotBeCopiedLeaveTheSlotEmpty) {
    photo("m16\\escphoto52.txr", 4, 4);
    auto paletted = std::make_unique<Texture>(4, 4, 1);
    // Kept because the move into the map empties the unique_ptr; the loop below still needs the
    // address.
    Texture* eightBit = paletted.get();
    textures()["m16\\escphoto03.txr"] = std::move(paletted);
    // A picture whose header promised pixels the file never gave.
    auto cut = std::make_unique<Texture>("cut");
    cut->setGeometry(4, 4, 2);
    Texture* shortPicture = cut.get();
    textures()["m16\\escphoto04.txr"] = std::move(cut);
    Texture& good = photo("m16\\escphoto01.txr", 4, 4);
    findPictureSet();

    // Fills the slot first, so that finding it empty in the loop means the failed copy cleared it.
    ASSERT_TRUE(copyPhotoToSlot(&good, kPartnerPhotoSlot, kCopyMirrorHorizontal));
    for (const Texture* bad : {static_cast<const Texture*>(nullptr), static_cast<const Texture*>(eightBit),
                               static_cast<const Texture*>(shortPicture)}) {
        EXPECT_FALSE(copyPhotoToSlot(bad, kPartnerPhotoSlot, kCopyMirrorHorizontal));
        // The partner's old face does not stay behind.
        EXPECT_EQ(filledPhotoSlot(kPartnerPhotoSlot), nullptr);
    }
    // A missing slot picture and a number that is no slot.
    EXPECT_FALSE(copyPhotoToSlot(&good, kSparePhotoSlot, 0));
    // 51 is a driver photo's number and 55 lies beyond the slots, so neither may be written to.
    EXPECT_FALSE(copyPhotoToSlot(&good, 51, 0));
    EXPECT_FALSE(copyPhotoToSlot(&good, 55, 0));
}

}  // namespace

// ---- the sample world's pictures, read as the game reads its start-up
// resources

namespace {

class SamplePictureSetTest : public ::testing::Test {
protected:
    void SetUp() override { setWarningLogName(dir.file("warn.log").c_str()); }
    void TearDown() override {
        // Same order as in the other fixture: the set drops its pointers before the module that
        // loaded the pictures goes.
        forgetPictureSet();
        module.reset();
        NameTable::clear();
        setWarningLogName("warn.log");
    }
    // Reads a resource map made of these entries; null when it is read,
    // else the reader's complaint.
    const char* read(std::vector<testkit::MapEntry> textures, std::vector<testkit::MapEntry> masks) {
        testkit::ResourceMapWriter map;
        map.section("TEXTUREFILES", std::move(textures));
        map.section("MASKFILES", std::move(masks));
        const std::vector<uint8_t> bytes = map.binary();
        const std::string path = dir.write("load.res", bytes.data(), bytes.size());
        // Held by the fixture, not by this function, so that the loaded pictures outlive the call.
        // A second read would destroy the first module.
        module = std::make_unique<qvModule>("load.res");
        return module->readResourceMap(".\\", std::fopen(path.c_str(), "rb"), kResourceMapBinary,
                                       path.c_str());
    }
    testkit::TempDir dir;
    std::unique_ptr<qvModule> module;
};

TEST_F(SamplePictureSetTest, EveryPictureIsThereAndAPhotoCopiesIntoItsSlot) {
    ASSERT_EQ(read(testkit::statusTextureEntries(), testkit::statusMaskEntries()), nullptr);
    for (int mode : {2, 3}) {
        // 555 gives mode 2 and a format of 0 gives mode 3, so both folders of the sample pictures
        // are searched.
        displayChoice().pixelFormat = mode == 2 ? kPixelFormat555 : 0;
        ASSERT_EQ(displayPixelMode(), mode);
        EXPECT_EQ(findPictureSet(), 0) << dir.read("warn.log");
        // Stops the test here on null, because the next line dereferences the photo.
        ASSERT_NE(driverPhoto(7), nullptr);
        EXPECT_EQ(driverPhoto(7)->width(), testkit::kStatusPhotoWidth);
        EXPECT_NE(policePhoto(15), nullptr);
        EXPECT_NE(racketeerPhoto(8), nullptr);
        EXPECT_NE(equipmentIcon("transmiss", 1), nullptr);
        EXPECT_NE(logoIcon(7), nullptr);
    }
    displayChoice() = DisplayChoice{};
    // The set was found for the mode chosen in the loop, so it is found again after the choice is
    // reset.
    findPictureSet();
    // Photo 5, mirrored and halved: its top-left pixel is the frame's, the
    // next one in is the photo's colour.
    ASSERT_TRUE(copyPhotoToSlot(driverPhoto(5), kEmployeePhotoSlot, kCopyMirrorHorizontal | kCopyHalve));
    const Texture* slot = filledPhotoSlot(kEmployeePhotoSlot);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(pixel(*slot, 0, 0), 0xFFFF);
    // Slot pixel (3, 10) comes from the photo's row 20, six columns in from its right edge, which
    // is inside the frame.
    EXPECT_EQ(pixel(*slot, 3, 10), testkit::statusPhotoColour("escphoto", 5));
}

TEST_F(SamplePictureSetTest, AShortPictureFileIsRefusedByName) {
    std::vector<testkit::MapEntry> textures = testkit::statusTextureEntries();
    // Photo 7 alone loses the second half of its bytes, so the name in the report has to come from
    // that entry.
    for (testkit::MapEntry& e : textures)
        if (e.line.find("m16\\escphoto07.txr") != std::string::npos) e.file.resize(e.file.size() / 2);
    // The whole start-up set is refused naming the picture (the game then
    // ends with "A problem was found in LOAD.RES (...)"): the photo never
    // takes the next picture's bytes as its own.
    const char* report = read(std::move(textures), testkit::statusMaskEntries());
    // Has to stop on null: building a std::string from a null pointer is undefined.
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(std::string(report), "m16\\escphoto07.txr");
}

}  // namespace
