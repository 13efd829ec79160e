// What the driver, saved-game and records pages share: the name field, the
// lists of names, leaving a centre page for the main menu, and the preview
// picture of a saved game or a recording, read once per selection and file
// time and drawn with its date.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/edit_box.h"
#include "engine/list_box.h"
#include "game/saves/save_picture.h"

class GameScreen;
class Texture;
class ViewSurface;

// An edit field over the caller's buffer at (x, y), `width` wide, one text
// line high, with the button states; Enter gives `id`.
std::unique_ptr<EditBox> makeNameField(char* buffer, int size, int id, int x, int y, int width);
// A list with a text area `height` pixels high and a 10-pixel scroll bar
// placed at (x, y); `arrows` gives it the "atop"/"abot" arrows that long.
// It is ten blanks of the controls' font wide, or about `width` pixels
// when that is more.
constexpr int kNameListBlanks = 10;
std::unique_ptr<ListBox> makeNameList(int id, int x, int y, int height, int arrows, int width = 0);
void fillList(ListBox& list, const std::vector<std::string>& names);
// Whether the list has a selected entry.
bool hasSelection(const ListBox& list);
// Message 85: the entry of a saved-games list that names no game.
constexpr int kNoSavedGamesMessage = 85;
// Fills a list of saved games; without any it holds message 85 alone ("no
// saved games" in the sample world), so that an empty list says so.
void fillSavedGames(ListBox& list, const std::vector<std::string>& names);
// Whether the selected entry names a saved game (not message 85).
bool savedGameSelected(const ListBox& list);

// Copies a text into a fixed buffer (cut, always terminated).
void copyToBuffer(char* buffer, size_t size, const std::string& text);

// Closes a centre page, clears the main menu's current page and opens the
// main menu (only when `reopenMenu`).
void leavePage(GameScreen& page, bool reopenMenu = true);

// The preview of one selection: read again only when the selection or the
// file's time changes, so a page draws it every frame without reading.
class PreviewCache {
public:
    PreviewCache();
    ~PreviewCache();
    // The current driver's saved game of that name; a recording's ".mvp".
    const SavePicture* savedGame(const std::string& driver, const std::string& game);
    const SavePicture* recording(const std::string& name);
    // Draws the picture at (x, y) and its date at (dateX, dateY) in colour 5
    // of the menu font; nothing without a picture.
    void draw(ViewSurface& surface, int x, int y, int dateX, int dateY);
    // The picture of the last selection and its date text (none: null, "").
    const SavePicture* shown() const { return valid_ ? &picture_ : nullptr; }
    const std::string& date() const { return date_; }
    // Number of times a file was read (tests).
    int reads() const { return reads_; }
    void forget();

private:
    bool fresh(const std::string& path, const std::string& element);
    std::string path_, element_;
    double fileTime_ = -1;
    bool valid_ = false;
    SavePicture picture_;
    std::string date_;
    std::unique_ptr<Texture> texture_;
    int reads_ = 0;
};
