// The main menu's placeholder buttons carry their labels: read back with
// the game's mask reader, each state of each button has letters inside its
// frame, and no two buttons look alike.
#include "testkit/screen_pictures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "render/picture_reader.h"

namespace {

struct Decoded {
    int width = 0, height = 0;
    std::vector<uint16_t> pixels;
};

Decoded decodeMask(const std::vector<uint8_t>& bytes) {
    auto file = PictureFile::fromMemory(bytes);
    auto mask = readMaskFromFile(*file, bytes.size());
    EXPECT_TRUE(mask);
    if (!mask) return {};
    EXPECT_EQ(mask->bytesPerPixel(), 2);
    Decoded d{mask->width(), mask->height(),
              std::vector<uint16_t>(static_cast<size_t>(mask->width()) * mask->height())};
    EXPECT_TRUE(mask->decode(reinterpret_cast<uint8_t*>(d.pixels.data()), static_cast<size_t>(d.width) * 2));
    return d;
}

// Pixels inside the frame that differ from the button's fill (taken just
// inside the top-left corner, where no letter reaches).
int labelPixels(const Decoded& d) {
    const uint16_t fill = d.pixels[static_cast<size_t>(d.width) + 1];
    int count = 0;
    for (int y = 1; y + 1 < d.height; ++y)
        for (int x = 1; x + 1 < d.width; ++x)
            if (d.pixels[static_cast<size_t>(y) * d.width + x] != fill) ++count;
    return count;
}

TEST(ScreenPictures, MainMenuButtonsCarryTheirLabels) {
    const std::vector<std::string> buttons = {"recor", "singl", "contr", "multi",
                                              "chang", "demo",  "graph", "exit"};
    std::map<std::string, std::vector<uint8_t>> masks;
    for (const testkit::MapEntry& e : testkit::screenMaskEntries()) masks[e.line] = e.file;

    std::map<std::vector<uint16_t>, std::string> seen;
    for (const std::string& button : buttons)
        for (const char* state : {"_p", "_a", "_ap", "_f"}) {
            const std::string name = "m\\" + button + state + ".msk";
            SCOPED_TRACE(name);
            ASSERT_TRUE(masks.count(name));
            const Decoded d = decodeMask(masks[name]);
            ASSERT_EQ(d.width, 120);
            ASSERT_EQ(d.height, 60);
            // Even the shortest label ("DEMO") in the smallest letters has
            // well over 30 set dots.
            EXPECT_GT(labelPixels(d), 30);
            if (std::string(state) == "_p") {
                const auto [at, fresh] = seen.emplace(d.pixels, button);
                EXPECT_TRUE(fresh) << "looks like " << at->second;
            }
        }
}

}  // namespace
