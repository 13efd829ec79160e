// The exit page and the records page of the main menu. The exit page asks
// whether to leave the program; the records page lists the recordings
// ("*.tr") with the preview of the selected one, replays one, deletes one
// (the Delete key on the list) and switches the recording of the next game
// on or off.
#pragma once

#include <string>

#include "game/front_end/game_screen.h"
#include "game/front_end/page_widgets.h"

class CheckBox;
class EditBox;
class ListBox;

constexpr int kExitOk = 153;
constexpr int kExitCancel = 154;

constexpr int kRecordsReplay = 145;
constexpr int kRecordsRecordOn = 146;
constexpr int kRecordsRecordOff = 147;
constexpr int kRecordsName = 148;
constexpr int kRecordsList = 149;
constexpr int kRecordsDelete = 281;
// The Delete key sends kRecordsDelete while the list has the focus.
constexpr int kDeleteKey = 46;
// Message 81: the default recording name.
constexpr int kDefaultRecordingMessage = 81;
constexpr const char* kFallbackRecordingName = "record";
constexpr int kRecordingNameBuffer = 34;
constexpr const char* kRecordingExtension = ".tr";

class ExitScreen : public GameScreen {
public:
    ExitScreen(qvView* parent, const SurfaceRect& rect);
    int filterEvent(const InputEvent& event) override;
    void onScreenCommand(int id) override;
};

class RecordsScreen : public GameScreen {
public:
    RecordsScreen(qvView* parent, const SurfaceRect& rect);
    ~RecordsScreen() override;

    void activate() override;
    void execute() override;
    int filterEvent(const InputEvent& event) override;
    void onScreenCommand(int id) override;

    char recordingName[kRecordingNameBuffer] = {};
    ListBox* list() const { return list_; }
    CheckBox* recordButton() const { return record_; }
    const PreviewCache& preview() const { return preview_; }

private:
    void deleteSelected();
    int savedMode_ = 0;
    ListBox* list_ = nullptr;
    EditBox* name_ = nullptr;
    CheckBox* record_ = nullptr;
    PreviewCache preview_;
};

GameScreen* makeExitScreen(qvView* parent, const SurfaceRect& rect);
GameScreen* makeRecordsScreen(qvView* parent, const SurfaceRect& rect);

// The recordings of the current folder: "*.tr" files that are not folders,
// without the extension (only the extension is cut).
std::vector<std::string> listRecordings();

// What the session reads of the records page: the typed recording name and
// the selected recording ("" without the page).
std::string typedRecordingName();
std::string selectedRecordingName();
// Clears the Record button's check (the session's step for a network game).
void clearRecordCheck(int control);
