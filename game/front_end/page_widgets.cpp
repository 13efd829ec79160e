// Shared parts of the driver, saved-game and records pages.
#include "game/front_end/page_widgets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/control_measures.h"
#include "engine/pixel_formats.h"
#include "engine/view_surface.h"
#include "engine/warning_log.h"
#include "game/front_end/game_screen.h"
#include "game/front_end/main_menu_screen.h"
#include "game/front_end/screen_factories.h"
#include "game/saves/driver_profile.h"
#include "game/saves/saved_game.h"
#include "platform/fs.h"
#include "platform/storage.h"
#include "render/font.h"
#include "render/palette.h"
#include "render/pixel_colour.h"
#include "render/texture.h"

namespace {

// Builds name fields and name lists for the pages, and reads, keeps and draws one preview picture
// at a time. Both preview requests go through `fresh()`, which compares path, element and file
// time with the stored ones; on a mismatch it drops the old result and the caller reads the file
// anew. The outcome, a failure too, stays in `valid_`, so repeated requests and `draw()` work from
// memory. `draw()` turns the palette indices into a texture on first use and keeps it until the
// selection changes or `forget()` is called.
constexpr int kDateColour = 5;
constexpr int kListScrollWidth = 10;

}  // namespace

std::unique_ptr<EditBox> makeNameField(char* buffer, int size, int id, int x, int y, int width) {
    auto box = std::make_unique<EditBox>("", 0, buffer, size);
    applyButtonTemplates(*box);
    box->left = x;
    box->top = y;
    box->right = x + width;
    box->bottom = y + fontHeightOf(menuFonts().menu.get()) + 2;
    box->id = id;
    return box;
}

std::unique_ptr<ListBox> makeNameList(int id, int x, int y, int height, int arrows, int width) {
    // A list is as wide as its caption, so its caption is blanks: ten, or
    // as many as span `width` in the controls' font. An empty caption would
    // leave the text area no width, and no name would be drawn.
    int blanks = kNameListBlanks;
    // With blanks 6 pixels wide, a `width` of 200 gives 33 of them, while 40 would give 6 and so
    // stays at ten. The test for a positive blank also keeps the division from a zero width.
    if (const int blank = charWidthOf(defaultControlFont(), ' '); width > 0 && blank > 0)
        blanks = std::max(kNameListBlanks, width / blank);
    auto list = std::make_unique<ListBox>(std::string(static_cast<size_t>(blanks), ' ').c_str(), 0, height);
    applyButtonTemplates(*list);
    list->id = id;
    list->layout(kListScrollWidth);
    if (arrows > 0) setListScrollPictures(*list, arrows);
    placeControl(*list, x, y);
    return list;
}

void fillList(ListBox& list, const std::vector<std::string>& names) {
    list.clear();
    for (const std::string& name : names) list.addString(name.c_str());
}

bool hasSelection(const ListBox& list) {
    // The count is tested first, so the selected text is only asked of a list with entries; an
    // entry with empty text counts as no selection.
    return list.count() > 0 && list.selectedText()[0] != '\0';
}

void fillSavedGames(ListBox& list, const std::vector<std::string>& names) {
    fillList(list, names);
    if (!names.empty()) return;
    if (const char* none = messageText(kNoSavedGamesMessage); none && *none) list.addString(none);
}

bool savedGameSelected(const ListBox& list) {
    if (!hasSelection(list)) return false;
    // The placeholder is an ordinary list entry, so only its text tells it from a game. Without
    // message 85 no placeholder was added, and a selection then names a game.
    const char* none = messageText(kNoSavedGamesMessage);
    return !none || std::string(list.selectedText()) != none;
}

void copyToBuffer(char* buffer, size_t size, const std::string& text) {
    if (size == 0) return;
    // At most `size` - 1 characters are kept: "abcdef" in a buffer of 4 becomes "abc".
    std::snprintf(buffer, size, "%s", text.c_str());
}

void leavePage(GameScreen& page, bool reopenMenu) {
    page.close();
    MainMenuScreen* menu = mainMenu();
    if (!menu) return;
    menu->currentPage = nullptr;
    if (reopenMenu) menu->open();
}

// ---- previews

PreviewCache::PreviewCache() = default;
// Defined here because the header only declares `Texture`, and the `unique_ptr` needs the whole
// type to delete it.
PreviewCache::~PreviewCache() = default;

void PreviewCache::forget() {
    valid_ = false;
    // An empty path matches no real request, so the next one reads its file again.
    path_.clear();
    element_.clear();
    texture_.reset();
}

bool PreviewCache::fresh(const std::string& path, const std::string& element) {
    // A file without a time counts as -1, so a missing file is remembered as well and not tried
    // again until it appears.
    const double time = platform::fileTime(path).value_or(-1);
    if (path == path_ && element == element_ && time == fileTime_) return true;
    path_ = path;
    element_ = element;
    fileTime_ = time;
    valid_ = false;
    date_.clear();
    texture_.reset();
    ++reads_;
    return false;
}

const SavePicture* PreviewCache::savedGame(const std::string& driver, const std::string& game) {
    // The games of a driver share one profile file, so the game's name is needed as the second
    // part of the key.
    if (fresh(profilePath(driver), game)) return valid_ ? &picture_ : nullptr;
    auto file = openDriverFile(driver, kProfileRead);
    const platform::Storage* games = file ? file->root().openStorage(kGamesStorage) : nullptr;
    const platform::Storage* saved = games ? games->openStorage(game) : nullptr;
    const std::vector<uint8_t>* bytes = saved ? saved->readStream(kPreviewStream) : nullptr;
    valid_ = bytes && readSavePicture(*bytes, picture_);
    if (valid_) date_ = savePictureDate(picture_);
    return valid_ ? &picture_ : nullptr;
}

const SavePicture* PreviewCache::recording(const std::string& name) {
    if (fresh(recordingPreviewPath(name), "")) return valid_ ? &picture_ : nullptr;
    valid_ = readRecordingPreview(name, picture_);
    if (valid_) date_ = savePictureDate(picture_);
    return valid_ ? &picture_ : nullptr;
}

void PreviewCache::draw(ViewSurface& surface, int x, int y, int dateX, int dateY) {
    if (!valid_) return;
    const Palette* palette = savedGameLink().palette ? savedGameLink().palette() : nullptr;
    if (!texture_ && palette && !picture_.pixels.empty()) {
        // The indices of the start-up palette as pixels of the display.
        const int format = displayPixelMode() == 2 ? kPixelFormat555 : kPixelFormat565;
        texture_ = std::make_unique<Texture>(picture_.width, picture_.height, 2);
        if (format == kPixelFormat565) texture_->setKind(kTextureKind565);
        if (texture_->allocatePixels()) {
            uint8_t* out = texture_->pixels();
            for (uint8_t index : picture_.pixels) {
                // Three bytes per colour: index 10 reads bytes 30 to 32. The packed value is
                // stored low byte first.
                const uint8_t* rgb = palette->rgb() + 3 * index;
                const uint16_t p = packRgb(format, rgb[0], rgb[1], rgb[2]);
                *out++ = static_cast<uint8_t>(p);
                *out++ = static_cast<uint8_t>(p >> 8);
            }
        } else {
            // Dropping the texture lets the next drawing try the allocation again; the date is
            // drawn regardless.
            texture_.reset();
        }
    }
    if (texture_ && texture_->pixels()) surface.drawTextureAt(x, y, *texture_);
    if (Font* font = menuFonts().menu.get())
        surface.drawTextClipped(*font, dateX, dateY + fontHeightOf(font),
                                textWidthOf(font, date_.c_str()) + 1, kDateColour, date_.c_str());
}
