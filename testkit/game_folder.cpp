// The game folder and its start-up resources.
#include "testkit/game_folder.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "testkit/kmjin_writer.h"
#include "testkit/picture_writer.h"
#include "testkit/resource_map_writer.h"
#include "testkit/sample_font.h"
#include "testkit/screen_pictures.h"
#include "testkit/status_pictures.h"
#include "testkit/vehicle_fixtures.h"

namespace testkit {

namespace {

bool writeFile(const std::filesystem::path& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

bool writeText(const std::filesystem::path& path, const std::string& text) {
    return writeFile(path, text.data(), text.size());
}

// The screens' colour indices first (the button templates' fills, texts
// and frames, the pages' texts), then a grey ramp. The fill of fields and
// buttons (2) is a dark slate under light texts (3, 4, 6) and a yellow for
// the control under the pointer (7), so that no text is dark on the dark
// pictures of the pages and popups.
std::vector<uint8_t> startupPalette() {
    constexpr uint8_t kScreenColours[][3] = {
        {0, 0, 0},        // 0: black (frames' dark edge, tool tips' text)
        {90, 90, 90},     // 1
        {40, 52, 80},     // 2: the fill of fields and text buttons
        {250, 220, 90},   // 3: labels
        {235, 235, 235},  // 4: the pages' texts, frames' light edge
        {255, 255, 255},  // 5
        {215, 225, 240},  // 6: a button's or field's text
        {255, 230, 80},   // 7: the text under the pointer
    };
    std::vector<uint8_t> rgb;
    for (const auto& c : kScreenColours) rgb.insert(rgb.end(), c, c + 3);
    for (int i = static_cast<int>(std::size(kScreenColours)); i < 256; ++i)
        for (int c = 0; c < 3; ++c) rgb.push_back(static_cast<uint8_t>(i));
    return plmFile(rgb);
}

// Diagonal bands of 5-6-5 colours.
std::vector<uint8_t> menuBackground() {
    TgaPicture p;
    p.width = 64;
    p.height = 48;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint16_t v = static_cast<uint16_t>(((x + y) / 8 % 2) ? 0x2945 : 0x8410);
            p.pixels.push_back(static_cast<uint8_t>(v));
            p.pixels.push_back(static_cast<uint8_t>(v >> 8));
        }
    return tgaFile(p);
}

ResourceMapWriter startupResourceMap(std::vector<MapEntry> moreTextures, std::vector<MapEntry> moreMasks) {
    ResourceMapWriter map;
    map.section("PALETTEFILES", {fileEntry("load.plm", startupPalette())});
    std::vector<MapEntry> textures = {fileEntry("screen2.txr", menuBackground())};
    for (MapEntry& e : screenTextureEntries()) textures.push_back(std::move(e));
    for (MapEntry& e : statusTextureEntries()) textures.push_back(std::move(e));
    for (MapEntry& e : moreTextures) textures.push_back(std::move(e));
    map.section("TEXTUREFILES", std::move(textures));
    std::vector<MapEntry> masks = screenMaskEntries();
    for (MapEntry& e : statusMaskEntries()) masks.push_back(std::move(e));
    for (MapEntry& e : moreMasks) masks.push_back(std::move(e));
    map.section("MASKFILES", std::move(masks));
    return map;
}

}  // namespace

std::vector<uint8_t> startupResourcesFile(std::vector<MapEntry> moreTextures,
                                          std::vector<MapEntry> moreMasks) {
    return startupResourceMap(std::move(moreTextures), std::move(moreMasks)).binary();
}

bool writeStartupFiles(const std::string& folder, std::vector<MapEntry> moreTextures,
                       std::vector<MapEntry> moreMasks) {
    std::error_code ec;
    const std::filesystem::path root(folder);
    bool ok = true;
    // The pause mark for both 16-bit pixel formats: a small grey bar.
    for (const char* mode : {"m15", "m16"}) {
        std::filesystem::create_directories(root / mode, ec);
        const std::vector<uint8_t> mark = maskFile("MS16", 8, 4, std::vector<uint16_t>(32, 0x4210));
        ok = writeFile(root / mode / "pause.msk", mark.data(), mark.size()) && ok;
    }
    return startupResourceMap(std::move(moreTextures), std::move(moreMasks))
               .writeBinary((root / "load.res").string()) &&
           ok;
}

bool writeGameFolder(const std::string& folder, const GameFolderOptions& options) {
    std::error_code ec;
    const std::filesystem::path root(folder);
    std::filesystem::create_directories(root, ec);
    bool ok = true;
    if (options.writeTruckIni)
        ok = writeText(root / "truck.ini", "[ENV]\n" + options.env +
                                               "fullscreen=off\nd3d=off\nsound=off\nnet=off\n" + "[CAR]\n" +
                                               options.car + options.more) &&
             ok;
    ok = writeText(root / "kmjin.ini", KmjinWriter().device("Any joystick", "0", 2, 0, 0, 0).text()) && ok;
    ok = writeText(root / "trucks.tch", fixtureTechList().text()) && ok;
    ok = writeText(root / "mess.txt", "\"Internal error\"\n") && ok;
    const std::vector<uint8_t> font = sampleMenuFont();
    ok = writeFile(root / "menu.fon", font.data(), font.size()) && ok;
    if (options.writeLoadRes) ok = writeStartupFiles(folder) && ok;
    return ok;
}

}  // namespace testkit
