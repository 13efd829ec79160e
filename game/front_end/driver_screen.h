// The driver page of the main menu: the profiles of the game folder, a name
// field that picks or creates a driver, deleting a profile, and the
// driver's logo and photo. The current driver it sets is the one the saved
// games, the key bindings and the session use (`currentDriverName`).
#pragma once

#include <array>

#include "game/front_end/game_screen.h"
#include "game/saves/driver_profile.h"

class EditBox;
class ListBox;
class Mask;

// The page's commands.
constexpr int kDriverList = 125;
constexpr int kDriverName = 126;
constexpr int kDriverDelete = 127;
constexpr int kDriverNextLogo = 128;
constexpr int kDriverPreviousLogo = 129;
constexpr int kDriverNextPhoto = 130;
constexpr int kDriverPreviousPhoto = 131;
// Message 48: the name of the first driver.
constexpr int kDefaultDriverMessage = 48;
// The line under the name field: a typed name is taken on Enter.
constexpr int kDriverEnterHintMessage = 310;
constexpr const char* kFallbackDriverName = "Driver";
// The edit buffer: 32 typed characters.
constexpr int kDriverNameBuffer = 34;

class DriverScreen : public GameScreen {
public:
    DriverScreen(qvView* parent, const SurfaceRect& rect);

    // The page stores its driver when the menu switches away from it.
    bool acceptsOnSwitch() const override { return true; }
    void activate() override;
    void execute() override;
    int filterEvent(const InputEvent& event) override;
    void onScreenCommand(int id) override;

    DriverLook look;
    char nameBuffer[kDriverNameBuffer] = {};
    ListBox* list() const { return list_; }
    EditBox* nameField() const { return nameField_; }

private:
    void accept();
    // A refused name: the page stays open with the name in its field.
    void stayWithName(const std::string& name);
    void cancel();
    void deleteSelected();
    void leave();
    void writeLookSettings(const std::string& name);

    DriverLook savedLook_;
    std::array<Mask*, kLogoCount> logos_{};
    std::array<Mask*, kPhotoCount> photos_{};
    ListBox* list_ = nullptr;
    EditBox* nameField_ = nullptr;
    Control* currentGroup_ = nullptr;  // the name field's group
};

GameScreen* makeDriverScreen(qvView* parent, const SurfaceRect& rect);

// The front end's hooks that answer from the profiles: the current driver's
// name, whether the profile reads, and the bindings' load and store.
void installProfileHooks();
