// The frame, the slider column and the settings of the Esc menu's pages.
#include "game/in_game/settings_page_layout.h"

#include <algorithm>
#include <string>

#include "engine/button.h"
#include "engine/control_container.h"
#include "engine/screen_panel.h"
#include "engine/scroll_bar.h"
#include "game/app/force_slots.h"
#include "game/app/still_picture.h"
#include "game/app/truck_settings.h"
#include "game/front_end/game_screen.h"
#include "game/front_end/screen_factories.h"
#include "game/session/game_session.h"
#include "game/world/game_world.h"
#include "platform/profile.h"

namespace {

constexpr const char* kSection = "EFFECTS";
// A switch is "on" or not; longer texts are cut as the settings reader does.
constexpr size_t kSwitchText = 14;

// Searches depth first: a control's own id is tested before its children, and a container's
// children before its next sibling, so the first match in that order wins when an id occurs twice.
Control* findControl(const ControlContainer& container, int id) {
    for (Control* c = container.firstChild(); c; c = c->nextSibling()) {
        if (c->id == id) return c;
        if (const ControlContainer* inner = c->asContainer())
            if (Control* found = findControl(*inner, id)) return found;
    }
    return nullptr;
}

}  // namespace

SettingsPageLayout::SettingsPageLayout(const char* picture) {
    const std::string path = std::string(pictureFolder()) + "\\" + picture;
    frame_ = makeGroup(kPanelTexture, path.c_str());
    column_ = makeGroup(kPanelNoPicture, nullptr);
    auto ok = makeTextureButton("ok", kSettingsOk);
    placeControl(*ok, kSettingsOkX, kSettingsButtonsY);
    frame_->addChild(std::move(ok));
    auto cancel = makeTextureButton("canc", kCommandCancel);
    placeControl(*cancel, kSettingsCancelX, kSettingsButtonsY);
    frame_->addChild(std::move(cancel));
}

// Defaulted here because the header only forward-declares ControlContainer, and unique_ptr needs
// the complete type to delete it.
SettingsPageLayout::~SettingsPageLayout() = default;

void SettingsPageLayout::addSlider(std::unique_ptr<ScrollBar> slider, int id) {
    slider->id = id;
    placeControl(*slider, 0, nextTop_);
    // Rows are counted from the column's own top: the first four sliders land at 0, 70, 140 and
    // 210.
    nextTop_ += kSettingsRowPitch;
    column_->addChild(std::move(slider), column_->lastChild());
}

Control* SettingsPageLayout::add(std::unique_ptr<Control> control) {
    return frame_->addChild(std::move(control));
}

// Call this last and once. It moves the column into the frame and the frame into the panel, which
// leaves both pointers null, so no slider or control can be added through this object afterwards.
void SettingsPageLayout::finish(ScreenPanel& panel, int columnY) {
    column_->fitToContent();
    // The raw pointer is kept because column_ is empty after the move, while the column still has
    // to be placed inside the frame.
    Control* column = frame_->addChild(std::move(column_));
    placeControl(*column, kSettingsColumnX, columnY);
    frame_->measure();
    const PanelPlacements& p = session().panels;
    placeControl(*frame_, p.a, p.shared);
    panel.addChild(std::move(frame_));
}

// The cast also yields null when the id belongs to a control that is not a scroll bar.
ScrollBar* settingsPageSlider(const ScreenPanel& panel, int id) {
    return dynamic_cast<ScrollBar*>(findControl(panel, id));
}

int settingsPercent(const char* key, int def) {
    // The clamp covers hand-edited values: 250 reads as 100 and -5 as 0.
    return std::clamp(platform::profileGetInt(kTruckIni, kSection, key, def), 0, 100);
}

void writeSettingsPercent(const char* key, int value) {
    platform::profileWriteString(kTruckIni, kSection, key, std::to_string(value));
}

bool settingsSwitch(const char* key, bool def) {
    // The comparison is exact, so a stored "ON" or "1" counts as off; the default matters when the
    // reader falls back to it.
    return platform::profileGetString(kTruckIni, kSection, key, def ? "on" : "off", kSwitchText + 1) == "on";
}

void writeSettingsSwitch(const char* key, bool on) {
    platform::profileWriteString(kTruckIni, kSection, key, on ? "on" : "off");
}

void returnToGame(qvView* returnTo) {
    releaseStillPicture();
    GameWorld* room = gameWorld();
    // Either the room or the application may be absent; the remaining steps still run, so the
    // cursor is restored in each case.
    if (room) room->activate();
    if (qvSysAppl* app = application(); app && returnTo) app->setActiveView(returnTo);
    restoreCursorPos();
    notifyMenuOverGame(1);
}
