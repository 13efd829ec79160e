// The talk screens as the player sees them, drawn by the renderer's own
// surfaces over a still picture: the neighbour naming the tow's price with
// its portrait, and the racketeers' vehicle picker with the offer's figures
// and the player's portrait. Placeholder pictures are framed boxes of
// their own colours, so every picture's place shows.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/control.h"
#include "engine/sys_appl.h"
#include "engine/view.h"
#include "engine/warning_log.h"
#include "game/app/still_picture.h"
#include "game/front_end/game_screen.h"
#include "game/in_game/talk_screen.h"
#include "game/tests/talk_fake_link.h"
#include "render/display_format.h"
#include "render/engine_install.h"
#include "render/font.h"
#include "render/mask.h"
#include "render/picture_file.h"
#include "render/picture_reader.h"
#include "render/surface.h"
#include "render/texture.h"
#include "testkit/golden_picture.h"
#include "testkit/picture_writer.h"
#include "testkit/sample_font.h"
#include "testkit/temp_dir.h"

namespace talk_screen_golden_test {

// Draws the talk screen into a small 16-bit view and compares the pixels exactly with stored
// golden pictures. The fixture installs the renderer, font, picture lookup and fake link, then
// makes the app, the placeholder pictures and the gradient behind the dialogue. A test opens a
// screen, asks a question and ends the voices by hand until the wanted state is reached, then
// takes a shot. Time comes only from the fake link's clock, so the same steps give the same
// picture on every run.
const std::string kThisSource = testkit::sourcePath(__FILE__).string();

// Small enough to keep the golden files small, large enough for the
// dialogue and the picker.
constexpr int kWidth = 320, kHeight = 400;

// The default format has to be the 5-5-5 layout, because pack555() fills the placeholders in it
// and shot() unpacks the surface by it.
DisplayFormat fiveFiveFive() {
    return DisplayFormat{};
}

// Gives the app a base view of the golden's size; the screens are built on this view and shot()
// reads its surface.
class SmallApp : public qvSysAppl {
public:
    SmallApp() : qvSysAppl("truck.ini", nullptr) { baseView = new qvView(kWidth, kHeight, 2, 0); }
};

// Pixels are stored row by row, and the white frame overwrites the fill. Both sides must be at
// least 1, because the last row and column are reached through h - 1 and w - 1.
std::vector<uint16_t> framedBox(int w, int h, uint16_t fill) {
    std::vector<uint16_t> pixels(static_cast<size_t>(w) * h, fill);
    const uint16_t frame = pack555(255, 255, 255);
    for (int x = 0; x < w; ++x)
        pixels[static_cast<size_t>(x)] = pixels[static_cast<size_t>(h - 1) * w + x] = frame;
    for (int y = 0; y < h; ++y)
        pixels[static_cast<size_t>(y) * w] = pixels[static_cast<size_t>(y) * w + w - 1] = frame;
    return pixels;
}

class TalkGoldenTest : public ::testing::Test {
protected:
    void SetUp() override {
        setWarningLogName("warn.log");
        installRenderInEngine();
        setDisplayFormatSource(fiveFiveFive);
        const std::vector<uint8_t> font = testkit::sampleMenuFont();
        // The temporary directory is entered when the fixture is built, so the bare file name
        // works for both writing and loading.
        dir.write("menu.fon", font.data(), font.size());
        menuFonts().menu = loadFont("menu.fon");
        ASSERT_TRUE(menuFonts().menu);
        displayChoice() = DisplayChoice{};
        setPictureLookup(lookUp);
        installTalkLink(&link);
        // lookUp() is static and reaches the pictures through this pointer, so it must be set
        // before anything asks for a picture.
        self = this;
        app = std::make_unique<SmallApp>();
        makePictures();
        // The paused game behind: a gradient held as the still picture.
        auto* screen = dynamic_cast<Surface*>(app->baseView->surface());
        ASSERT_NE(screen, nullptr);
        // Red grows from left to right and blue from top to bottom while green stays at 40, so x =
        // 160 gives red 160 * 255 / 320 = 127. A background pixel therefore shows where it came
        // from.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                *reinterpret_cast<uint16_t*>(screen->at(x, y)) =
                    pack555(x * 255 / kWidth, 40, y * 255 / kHeight);
        captureStillPictureFrom(*screen);
    }
    void TearDown() override {
        // The screen goes first because it was built on the app's view and works through the link.
        // The lookup and link are taken out only after the app is gone, and self is cleared last
        // because lookUp() dereferences it.
        screen_.reset();
        releaseStillPicture();
        app.reset();
        installTalkLink(nullptr);
        setPictureLookup(nullptr);
        // The panels made the menu font every control's default.
        setDefaultControlFonts(nullptr, nullptr);
        // Released only after the default fonts are cleared, so that no default is left pointing
        // at a freed font.
        releaseMenuFonts();
        uninstallRenderFromEngine();
        setDisplayFormatSource(nullptr);
        self = nullptr;
    }

    // Textures are searched before masks, so a name present in both would give the texture. The
    // result is untyped and still owned by the maps; an unknown name gives null.
    static void* lookUp(const char* name) {
        if (auto t = self->textures.find(name); t != self->textures.end()) return t->second.get();
        if (auto m = self->masks.find(name); m != self->masks.end()) return m->second.get();
        return nullptr;
    }
    Texture* texture(const std::string& name) {
        auto found = textures.find(name);
        return found == textures.end() ? nullptr : found->second.get();
    }
    void addTexture(const std::string& name, int w, int h, uint16_t fill) {
        testkit::TgaPicture p;
        p.width = w;
        p.height = h;
        // Each 16-bit pixel is written low byte first, as TGA stores it: 0x7FFF becomes FF, 7F.
        for (uint16_t v : framedBox(w, h, fill)) {
            p.pixels.push_back(static_cast<uint8_t>(v));
            p.pixels.push_back(static_cast<uint8_t>(v >> 8));
        }
        // The file reads from the bytes kept here.
        const std::vector<uint8_t>& bytes = keep(testkit::tgaFile(p));
        auto file = PictureFile::fromMemory(bytes);
        textures[name] = readTexture(*file, name, 0);
        files.push_back(std::move(file));
    }
    // A mask with its corners cut off (transparent).
    void addMask(const std::string& name, int w, int h, uint16_t fill) {
        std::vector<uint16_t> pixels = framedBox(w, h, fill);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (x + y < 12 || (w - 1 - x) + (h - 1 - y) < 12) pixels[static_cast<size_t>(y) * w + x] = 0;
        const std::vector<uint8_t>& bytes = keep(testkit::maskFile("MS16", w, h, pixels));
        auto file = PictureFile::fromMemory(bytes);
        masks[name] = readMaskFromFile(*file, bytes.size());
        files.push_back(std::move(file));
    }
    // Each byte vector has its own heap allocation, so the returned reference stays valid when
    // fileBytes grows and moves its pointers.
    const std::vector<uint8_t>& keep(std::vector<uint8_t> bytes) {
        fileBytes.push_back(std::make_unique<std::vector<uint8_t>>(std::move(bytes)));
        return *fileBytes.back();
    }
    void addButton(const std::string& name, int w, int h, uint16_t fill) {
        addTexture("m_16\\" + name + "_p.txr", w, h, fill);
        // The mask 0x4210 sets the top bit of each 5-bit channel, giving a paler version of the
        // fill with every channel at least 16 of 31.
        addTexture("m_16\\" + name + "_a.txr", w, h, static_cast<uint16_t>(fill | 0x4210));
        addTexture("m_16\\" + name + "_ap.txr", w, h, pack555(0, 0, 255));
        addTexture("m_16\\" + name + "_f.txr", w, h, pack555(128, 128, 128));
    }
    void makePictures() {
        const uint16_t dialogue = pack555(90, 70, 40);
        for (const char* m : {"BackF5nei.msk", "BackF5maf.msk"})
            addMask(std::string("m_16\\") + m, 300, 380, dialogue);
        addMask("m_16\\BackF5tru.msk", 300, 380, pack555(40, 70, 90));
        for (char k : {'n', 'm'}) {
            for (int i = 1; i <= 4; ++i)
                addButton(std::string("F5") + k + "_ask" + std::to_string(i), 120, 36, pack555(0, 120, 0));
            addButton(std::string("F5") + k + "_ok", 120, 36, pack555(0, 160, 60));
            addButton(std::string("F5") + k + "_canc", 120, 36, pack555(160, 0, 0));
            addTexture(std::string("m_16\\F5") + k + "_player.txr", 100, 110, pack555(200, 200, 0));
        }
        addTexture("m_16\\F5n_ans_cost.txr", 150, 50, pack555(0, 200, 200));
        addTexture("m_16\\F5n_nei.txr", 100, 110, pack555(200, 0, 200));
        for (const char* b : {"F5tr_ok", "F5tr_canc", "F5tr_l", "F5tr_r", "F5tr_col"})
            addButton(b, 50, 24, pack555(0, 100, 160));
        // The name pickerPicture() gives for set "m16", model 0 and colour 0. No other vehicle
        // picture is made, so the lookup returns null for the rest.
        addMask("m16\\Daf1.msk", 180, 120, pack555(220, 120, 0));
        addTexture("driver7", 88, 98, pack555(255, 160, 160));
        addTexture("slot52", 88, 98, pack555(160, 255, 160));
        // The link gets plain pointers into the texture map, so the textures must be added first;
        // a missing one would be stored as null.
        link.photos["player 7"] = texture("driver7");
        link.photos["partner 3 3"] = texture("slot52");
    }
    // Replaces any earlier screen and passes the whole opening time in one frame, so the caller
    // gets a screen ready for questions. The rectangle's corners are inclusive, hence the - 1.
    TalkScreen& open(int kind) {
        screen_ =
            std::make_unique<TalkScreen>(app->baseView, SurfaceRect{0, 0, kWidth - 1, kHeight - 1}, kind);
        screen_->openWith(talk::kPartner);
        frame(kTalkShowMs);
        return *screen_;
    }
    // Moves the clock before running the screen, so the frame sees the new time. Passing 0 draws
    // again without time passing.
    void frame(double ms = 20) {
        link.clock += ms;
        screen_->execute();
    }
    // The extra frame lets the screen notice that the voice has ended and move to its next step.
    void voiceEnds() {
        link.endVoices();
        frame();
    }
    testkit::Picture shot() {
        auto* screen = dynamic_cast<Surface*>(app->baseView->surface());
        testkit::Picture p{kWidth, kHeight, {}};
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint16_t v = *reinterpret_cast<uint16_t*>(screen->at(x, y));
                // Each 5-bit channel lands in the top bits of its 8-bit place, so full white, 31,
                // becomes 248 rather than 255 in the golden.
                const uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
                p.pixels.push_back((r << 19) | (g << 11) | (b << 3));
            }
        return p;
    }

    static inline TalkGoldenTest* self = nullptr;
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    talk::FakeTalkLink link;
    // Members are destroyed in reverse order, so textures and masks go before the files they were
    // read from, and the files before their bytes.
    std::vector<std::unique_ptr<std::vector<uint8_t>>> fileBytes;
    std::vector<std::unique_ptr<PictureFile>> files;
    std::map<std::string, std::unique_ptr<Texture>> textures;
    std::map<std::string, std::unique_ptr<Mask>> masks;
    std::unique_ptr<SmallApp> app;
    std::unique_ptr<TalkScreen> screen_;
};

TEST_F(TalkGoldenTest, TheNeighbourNamesTheTowsPrice) {
    TalkScreen& talk = open(kTalkNeighbour);
    talk.onScreenCommand(kTalkNeighbourTowQuestion);
    voiceEnds();  // the partner's line now plays over the price
    ASSERT_EQ(talk.state(), kTalkVoiceStep + kTalkPrice);
    const auto golden =
        testkit::compareWithGolden(kThisSource, "talk_neighbour_price", shot(), testkit::kGoldenExact);
    EXPECT_TRUE(golden.matches) << golden.message;
}

TEST_F(TalkGoldenTest, TheRacketeersOfferAVehicle) {
    link.clock = 1500;  // the delivery place shows in this half second
    TalkScreen& talk = open(kTalkMafia);
    // Two voices must end before the offer: the player's question, then the partner's answer.
    talk.onScreenCommand(kTalkMafiaVehicleQuestion);
    voiceEnds();
    voiceEnds();
    ASSERT_EQ(talk.state(), kTalkOffer);
    // Draws the offer once more without moving the clock, which keeps the shot within the half
    // second chosen above.
    frame(0);
    const auto golden =
        testkit::compareWithGolden(kThisSource, "talk_mafia_picker", shot(), testkit::kGoldenExact);
    EXPECT_TRUE(golden.matches) << golden.message;
}

}  // namespace talk_screen_golden_test
