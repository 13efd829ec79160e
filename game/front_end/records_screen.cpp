// The exit page and the records page.
#include "game/front_end/records_screen.h"

#include <cstring>

#include "engine/button.h"
#include "engine/list_box.h"
#include "engine/sys_appl.h"
#include "engine/view_surface.h"
#include "engine/warning_log.h"
#include "game/app/game_options.h"
#include "game/front_end/front_end_hooks.h"
#include "game/front_end/main_menu_screen.h"
#include "game/front_end/screen_factories.h"
#include "game/saves/driver_profile.h"
#include "platform/fs.h"
#include "platform/window_messages.h"

namespace {

// Builds the exit page and the records page as picture groups handed to the panel, while the
// records page keeps plain pointers to its list, name field and Record button. Button and list
// commands reach onScreenCommand, which changes the shared gameOptions(), starts a game through
// the front-end hooks or leaves the page. Each activation of the records page remembers the
// recording mode, so that Cancel can put it back, and reads the folder again. The functions at the
// end let other code query the current records page through thePage, without holding a pointer to
// it.
constexpr int kPreviewX = 478, kPreviewY = 203;
constexpr int kDateX = 483, kDateY = 276;
constexpr int kRecordingsListX = 373, kRecordingsListY = 199;
constexpr int kListHeight = 110;
constexpr int kListArrows = 118;
// The list reaches to just before the preview: ten blanks of a font whose
// blank is narrower than its letters would show a name's first few letters
// only.
constexpr int kRecordingsListWidth = kPreviewX - kRecordingsListX - 5;

// The most recently built records page. Its destructor sets this back to null, so code that uses
// it must allow for there being no page.
RecordsScreen* thePage = nullptr;

// A null or empty message text gives way to the built-in name, so the result is never empty.
std::string defaultRecordingName() {
    const char* text = messageText(kDefaultRecordingMessage);
    return text && *text ? text : kFallbackRecordingName;
}

// The control that has the keyboard: the focused child, followed down
// through containers.
Control* focusedLeaf(ControlContainer& container) {
    // Null when nothing in the container has the focus. The walk stops at a container without a
    // focused child, and at a list box even if something inside it is focused. That second stop
    // lets filterEvent compare the result with list_ directly.
    Control* c = container.focusedChild();
    while (auto* inner = dynamic_cast<ControlContainer*>(c)) {
        if (!inner->focusedChild()) break;
        if (dynamic_cast<ListBox*>(c)) break;
        c = inner->focusedChild();
    }
    return c;
}

}  // namespace

// ---- exit

ExitScreen::ExitScreen(qvView* parent, const SurfaceRect& rect)
    : GameScreen(parent, rect, kPanelTexture, menuFonts().menu.get()) {
    setBackgroundPicture(findTexture("e\\backExit.txr"), nullptr);
    setCursor(makeCursor(kCursorName));
    auto group = makeGroup(kControlTexture, "e\\backExitDoit.txr");
    group->addChild(makePlacedButton("e\\ok", kExitOk, 290, 304));
    group->addChild(makePlacedButton("e\\canc", kExitCancel, 381, 304));
    placeControl(*group, 155, 229);
    group->fitToContent();
    panel.addChild(std::move(group));
}

int ExitScreen::filterEvent(const InputEvent& event) {
    return frontEndFilterEvent(*this, event);
}

void ExitScreen::onScreenCommand(int id) {
    if (id == kExitOk) {
        // OK only raises the quit flag; the page itself is not left here. Without an application
        // object the command does nothing.
        if (qvSysAppl* app = application()) app->quitFlag = 1;
    } else if (id == kExitCancel) {
        leavePage(*this);
    }
}

GameScreen* makeExitScreen(qvView* parent, const SurfaceRect& rect) {
    return new ExitScreen(parent, rect);
}

// ---- records

std::vector<std::string> listRecordings() {
    std::vector<std::string> names;
    const size_t ext = std::strlen(kRecordingExtension);
    for (const platform::FoundFile& f : platform::findFiles(std::string("./*") + kRecordingExtension)) {
        if (f.attributes & platform::kAttributeDirectory) continue;
        // The end of the name is compared again, exactly and with case, so the cut below removes
        // nothing but the extension. With ext = 3, "lap1.tr" has 7 characters, is compared from
        // position 4 and is listed as "lap1". A file named just ".tr" is skipped, since it would
        // give an empty name.
        if (f.name.size() <= ext || f.name.compare(f.name.size() - ext, ext, kRecordingExtension) != 0)
            continue;
        names.push_back(f.name.substr(0, f.name.size() - ext));
    }
    return names;
}

RecordsScreen::RecordsScreen(qvView* parent, const SurfaceRect& rect)
    : GameScreen(parent, rect, kPanelTexture, menuFonts().menu.get()) {
    setBackgroundPicture(findTexture("r\\backRcrd.txr"), nullptr);
    setCursor(makeCursor(kCursorName));
    auto replay = makeGroup(kControlTexture, "r\\backRcrdReplay.txr");
    list_ = replay->addChild(makeNameList(kRecordsList, kRecordingsListX, kRecordingsListY, kListHeight,
                                          kListArrows, kRecordingsListWidth));
    replay->addChild(makePlacedButton("r\\repl", kRecordsReplay, 332, 145));
    placeControl(*replay, 300, 141);
    replay->fitToContent();
    panel.addChild(std::move(replay));

    auto record = makeGroup(kControlTexture, "r\\backRcrdRec.txr");
    // The field is handed the page's own buffer together with its size. The list command, activate
    // and deleteSelected write the same buffer, and typedRecordingName reads it.
    auto field = makeNameField(recordingName, kRecordingNameBuffer, kRecordsName, 341, 407, 125);
    field->bottom = 417;
    name_ = record->addChild(std::move(field));
    record_ = record->addChild(makePlacedToggleButton("r\\rec", kRecordsRecordOn, 332, 343, false));
    record->addChild(makePlacedButton("r\\canc", kCommandCancel, 332, 465));
    placeControl(*record, 300, 341);
    record->fitToContent();
    panel.addChild(std::move(record));
    copyToBuffer(recordingName, sizeof recordingName, defaultRecordingName());
    thePage = this;
}

RecordsScreen::~RecordsScreen() {
    // The check matters if a second page was built before this one goes: the pointer then belongs
    // to the newer page and must stay.
    if (thePage == this) thePage = nullptr;
}

GameScreen* makeRecordsScreen(qvView* parent, const SurfaceRect& rect) {
    return new RecordsScreen(parent, rect);
}

void RecordsScreen::activate() {
    GameScreen::activate();
    // Taken before the user can touch the Record button, because that button changes the option at
    // once. Any mode other than kRecordNone shows the button as checked, replay included.
    savedMode_ = gameOptions().recordingMode;
    if (savedMode_ != kRecordNone)
        record_->stateFlags |= kControlPressed;
    else
        record_->stateFlags &= ~kControlPressed;
    fillList(*list_, listRecordings());
    name_->kind |= kControlReplaceText;
    copyToBuffer(recordingName, sizeof recordingName, defaultRecordingName());
    preview_.forget();
}

void RecordsScreen::execute() {
    GameScreen::execute();
    // The base class runs first, so the preview is drawn after the page's own work. Nothing is
    // drawn without a selected row, or when the cache reports no preview for it.
    if (!hasSelection(*list_)) return;
    if (!preview_.recording(list_->selectedText())) return;
    if (ViewSurface* s = surface()) preview_.draw(*s, kPreviewX, kPreviewY, kDateX, kDateY);
}

int RecordsScreen::filterEvent(const InputEvent& event) {
    // Delete removes a recording only while this view is active and the list has the focus. In the
    // name field the same key goes on to the common filter, so editing a name cannot delete a
    // file.
    if (event.message == platform::kWmKeyDown && event.key == kDeleteKey && isActiveView() &&
        focusedLeaf(panel) != nullptr && focusedLeaf(panel) == list_) {
        onScreenCommand(kRecordsDelete);
        return 1;
    }
    return frontEndFilterEvent(*this, event);
}

void RecordsScreen::onScreenCommand(int id) {
    GameOptions& options = gameOptions();
    switch (id) {
        // Accept keeps the mode that the Record button has already stored.
        case kCommandAccept:
            leavePage(*this);
            return;
        case kCommandCancel:
            leavePage(*this);
            // Undoes the Record button: a page opened with kRecordNone and switched to
            // kRecordRecording goes back to kRecordNone. The member is read after leavePage, so
            // leaving must not destroy the page.
            options.recordingMode = savedMode_;
            return;
        case kRecordsReplay:
            if (!hasSelection(*list_)) return;
            // The mode is set before the hook runs, so the starting game already finds replay
            // mode.
            options.recordingMode = kRecordReplay;
            if (frontEndHooks().startGame) frontEndHooks().startGame(nullptr, 1);
            return;
        case kRecordsRecordOn:
            options.recordingMode = kRecordRecording;
            return;
        case kRecordsRecordOff:
            options.recordingMode = kRecordNone;
            return;
        case kRecordsList:
            copyToBuffer(recordingName, sizeof recordingName, list_->selectedText());
            return;
        case kRecordsDelete:
            deleteSelected();
            return;
        default:
            return;
    }
}

void RecordsScreen::deleteSelected() {
    if (!hasSelection(*list_)) return;
    // Copied into a string because the row is removed before the text is used again. The list
    // needs the text exactly as listed, while the file names are built from it without its blanks.
    const std::string listed = list_->selectedText();
    list_->removeString(listed.c_str());
    const std::string name = stripBlanks(listed);
    // The files of exactly the listed name; ones already gone only leave
    // the list.
    platform::removeFile("./" + name + kRecordingExtension);
    platform::removeFile(recordingPreviewPath(name));
    // The name field follows whatever row is selected now, and is emptied when the last recording
    // has gone.
    copyToBuffer(recordingName, sizeof recordingName, list_->count() ? list_->selectedText() : "");
    preview_.forget();
}

std::string typedRecordingName() {
    return thePage ? thePage->recordingName : "";
}

std::string selectedRecordingName() {
    // An existing page without a selected row also gives "".
    return thePage && hasSelection(*thePage->list()) ? thePage->list()->selectedText() : "";
}

void clearRecordCheck(int control) {
    // Only the button's look changes; gameOptions().recordingMode keeps its value. Other control
    // ids are ignored.
    if (thePage && control == kRecordsRecordOn) thePage->recordButton()->stateFlags &= ~kControlPressed;
}
