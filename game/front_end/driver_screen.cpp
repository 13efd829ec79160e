// The driver page.
#include "game/front_end/driver_screen.h"

#include <cstdio>

#include "engine/control_measures.h"
#include "engine/ini.h"
#include "engine/list_box.h"
#include "engine/view_surface.h"
#include "engine/warning_log.h"
#include "game/app/truck_settings.h"
#include "game/front_end/device_controls.h"
#include "game/front_end/front_end_hooks.h"
#include "game/front_end/main_menu_screen.h"
#include "game/front_end/page_widgets.h"
#include "game/front_end/screen_factories.h"
#include "platform/fs.h"
#include "platform/profile.h"

namespace {

constexpr int kLogoX = 342, kLogoY = 129;
constexpr int kPhotoX = 450, kPhotoY = 219;
constexpr int kHintColour = 4;
// The profiles' list ends before Delete at x 434.
constexpr int kDriverListWidth = 78;

// Covers both a message the table lacks and one that is empty.
std::string defaultDriverName() {
    const char* text = messageText(kDefaultDriverMessage);
    return text && *text ? text : kFallbackDriverName;
}

// The remainder of a negative number is negative in C++, hence the added count. With a count of 5,
// -1 gives (-1 + 5) % 5 = 4 and 5 gives 0, so stepping past either end comes round to the other.
int wrap(int value, int count) {
    return ((value % count) + count) % count;
}

}  // namespace

// Settles the current driver's name and look first, then builds the two groups of controls, and
// last fetches the logo and photo masks. The profile itself is not opened here; activate does
// that.
DriverScreen::DriverScreen(qvView* parent, const SurfaceRect& rect)
    : GameScreen(parent, rect, kPanelTexture, menuFonts().menu.get()) {
    std::string last = platform::profileGetString(kTruckIni, "EFFECTS", "lastp", "", kDriverNameBuffer);
    // Cut to the longest name first and stripped afterwards, so a blank left at the cut goes too.
    last = stripBlanks(last.substr(0, kDriverNameMax));
    // A fresh game folder names no driver yet: its first one gets a name of
    // its own, so that two fresh installs can join one network session.
    if (last.empty()) last = freshDriverName(defaultDriverName());
    // A name the page would refuse never names the profile to open.
    currentDriverName() = validDriverName(last) ? last : defaultDriverName();
    copyToBuffer(nameBuffer, sizeof nameBuffer, currentDriverName());
    // The ini file can hold any number, and execute uses the look as array indexes without a
    // check, so the values pass through checkedLook before they are kept.
    look = checkedLook({readIniInt("EFFECTS", "logo", kDefaultLogo, kTruckIni),
                        readIniInt("EFFECTS", "photo", kDefaultPhoto, kTruckIni)});
    savedLook_ = look;

    setBackgroundPicture(findTexture("d\\backDriv.txr"), nullptr);
    setCursor(makeCursor(kCursorName));
    panel.addChild(makePlacedButton("d\\canc", kCommandCancel, 323, 481));

    auto recent = makeGroup(kControlMask, "d\\backDrivRcnt.msk");
    list_ = recent->addChild(makeNameList(kDriverList, 349, 322, 120, 120, kDriverListWidth));
    recent->addChild(makePlacedButton("d\\deldriv", kDriverDelete, 434, 418));
    recent->fitToContent();
    placeControl(*recent, 295, 310);
    recent->fitToContent();
    panel.addChild(std::move(recent));

    auto current = makeGroup(kControlMask, "d\\backDrivCurr.msk");
    // The raw pointer has to be taken before the group is moved into the panel below. execute
    // needs it to place the hint.
    currentGroup_ = current.get();
    nameField_ = current->addChild(makeNameField(nameBuffer, kDriverNameBuffer, kDriverName, 313, 274, 90));
    current->addChild(makeMaskButton("aright", kDriverNextLogo, 463, 175));
    current->addChild(makeMaskButton("aleft", kDriverPreviousLogo, 308, 175));
    current->addChild(makeMaskButton("aright", kDriverNextPhoto, 571, 265));
    current->addChild(makeMaskButton("aleft", kDriverPreviousPhoto, 416, 265));
    current->fitToContent();
    placeControl(*current, 295, 100);
    current->fitToContent();
    current->bottom -= 30;
    panel.addChild(std::move(current));

    char name[32];
    for (int i = 0; i < kLogoCount; ++i) {
        // File numbers start at 1 and indexes at 0: logo 0 is "d\logo1.msk", and photo 0 is
        // "d\photo01.msk" with two digits.
        std::snprintf(name, sizeof name, "d\\logo%d.msk", i + 1);
        logos_[static_cast<size_t>(i)] = findMask(name);
    }
    for (int i = 0; i < kPhotoCount; ++i) {
        std::snprintf(name, sizeof name, "d\\photo%02d.msk", i + 1);
        photos_[static_cast<size_t>(i)] = findMask(name);
    }
}

GameScreen* makeDriverScreen(qvView* parent, const SurfaceRect& rect) {
    return new DriverScreen(parent, rect);
}

// Brings the list, the name field and the look in line with currentDriverName(). Picking or
// deleting a driver sets that name first and then calls this again. When the profile does not open
// or has no settings stream, the look stays as it was.
void DriverScreen::activate() {
    fillList(*list_, listProfiles());
    nameField_->kind |= kControlReplaceText;
    copyToBuffer(nameBuffer, sizeof nameBuffer, currentDriverName());
    nameField_->setCursor(static_cast<int>(currentDriverName().size()));
    GameScreen::activate();
    if (auto profile = openDriverFile(currentDriverName(), kProfileRead))
        if (const std::vector<uint8_t>* settings = profile->root().readStream(kSettingsStream))
            readSettingsStream(*settings, look);
    // Taken after the profile's settings are read, so cancel goes back to the look the page was
    // shown with, not to the one before it.
    savedLook_ = look;
    const int index = list_->indexOf(currentDriverName().c_str());
    // A name without a profile, such as a fresh default one, is not in the list; the first row is
    // selected instead.
    list_->select(index >= 0 ? index : 0);
}

void DriverScreen::execute() {
    GameScreen::execute();
    ViewSurface* s = surface();
    if (!s) return;
    if (Mask* logo = logos_[static_cast<size_t>(look.logo)]) s->drawMaskAt(kLogoX, kLogoY, *logo);
    if (Mask* photo = photos_[static_cast<size_t>(look.photo)]) s->drawMaskAt(kPhotoX, kPhotoY, *photo);
    // The page has no OK: a typed name is taken on Enter (or when another
    // page is chosen), and the page says so under the field.
    const char* hint = messageText(kDriverEnterHintMessage);
    Font* font = menuFonts().menu.get();
    if (hint && *hint && font && currentGroup_) {
        // The field's position counts from its group and the group's from the panel, so the three
        // are added to get surface coordinates. The text may run as far as the surface's right
        // edge.
        const int x = panel.left + currentGroup_->left + nameField_->left;
        const int y = panel.top + currentGroup_->top + nameField_->bottom + 2 + fontHeightOf(font);
        s->drawTextClipped(*font, x, y, s->width() - x, kHintColour, hint);
    }
}

int DriverScreen::filterEvent(const InputEvent& event) {
    return frontEndFilterEvent(*this, event);
}

void DriverScreen::onScreenCommand(int id) {
    switch (id) {
        case kCommandAccept:
        // Enter in the name field takes the typed name, as the line under
        // the field says: the page has no OK of its own.
        case kDriverName:
            accept();
            return;
        case kCommandCancel:
            cancel();
            return;
        case kDriverList: {
            // A copy of the row's text, which is needed because activate fills the list anew.
            const std::string picked = stripBlanks(list_->selectedText());
            if (picked.empty()) return;
            copyToBuffer(nameBuffer, sizeof nameBuffer, picked);
            currentDriverName() = picked;
            activate();
            return;
        }
        case kDriverDelete:
            deleteSelected();
            return;
        case kDriverNextLogo:
        case kDriverPreviousLogo:
            look.logo = wrap(look.logo + (id == kDriverNextLogo ? 1 : -1), kLogoCount);
            return;
        case kDriverNextPhoto:
        case kDriverPreviousPhoto:
            look.photo = wrap(look.photo + (id == kDriverNextPhoto ? 1 : -1), kPhotoCount);
            return;
        default:
            return;
    }
}

// Stores the name and look the constructor reads at the next start, so the same driver comes up
// again.
void DriverScreen::writeLookSettings(const std::string& name) {
    platform::profileWriteString(kTruckIni, "EFFECTS", "lastp", name);
    writeIniInt("EFFECTS", "logo", look.logo, kTruckIni);
    writeIniInt("EFFECTS", "photo", look.photo, kTruckIni);
}

void DriverScreen::leave() {
    // Read before leavePage, which may change the answer. The main menu is opened only if this
    // page was the active view; otherwise the player is already on the way elsewhere.
    const bool wasActive = isActiveView();
    leavePage(*this, false);
    if (wasActive)
        if (MainMenuScreen* menu = mainMenu()) menu->open();
}

// Refuses a pending switch to another page. If this page is still the menu's current one but
// already closed, it is opened again. The refused name is copied in after open(), because activate
// puts the current driver's name into the same buffer.
void DriverScreen::stayWithName(const std::string& name) {
    MainMenuScreen* menu = mainMenu();
    if (!menu) return;
    menu->switchAllowed = 0;
    if (menu->currentPage == this && !isOpen()) {
        open();
        copyToBuffer(nameBuffer, sizeof nameBuffer, name);
    }
}

// Takes the typed name in one of two ways: an existing profile is loaded and gets the look shown
// on the page, and an unknown name gets a new profile. A name that is refused, or whose profile
// does not open, changes neither the current driver nor any file.
void DriverScreen::accept() {
    const std::string name = stripBlanks(nameBuffer);
    if (name.empty()) return;
    const FrontEndHooks& h = frontEndHooks();
    if (!validDriverName(name)) {
        // The name stays in the field for the player to mend, and the page
        // stays: a profile path must not leave the game folder.
        warning(("Driver name refused: " + name).c_str(), 0);
        stayWithName(name);
        return;
    }
    const bool exists = platform::fileExists(profilePath(name));
    // The profile opened for this test is closed again at the end of the statement, so it does not
    // stand in the way of the later opening for writing.
    const bool opens = exists && openDriverFile(name, kProfileRead) != nullptr;
    if (exists && !opens) {
        // A profile that is there but does not open (damaged, or held by
        // another program) is never replaced by an empty one: its saved
        // games would be lost. The page stays.
        warning(("Unable open file for player. " + profilePath(name)).c_str(), 0);
        stayWithName(name);
        return;
    }
    copyToBuffer(nameBuffer, sizeof nameBuffer, name);
    // Must come before the device hooks, since they find the profile through currentDriverName().
    currentDriverName() = name;
    if (opens) {
        // An existing driver's bindings replace those on the page. For a new driver it is the
        // reverse: the page's present bindings are saved into the new profile.
        if (h.loadDeviceControls) h.loadDeviceControls();
        leave();
        writeLookSettings(name);
        if (auto profile = openDriverFile(name, kProfileReadWrite)) {
            profile->root().writeStream(kSettingsStream, writeSettingsStream(look));
            if (profile->commit() != platform::kStorageOk)
                warning(("Can not write " + profilePath(name)).c_str(), 0);
        }
        return;
    }
    auto profile = openDriverFile(name, kProfileCreate);
    fillNewProfile(profile->root(), look);
    if (profile->commit() != platform::kStorageOk)
        fatalError("Unable create file for new player.", profilePath(name).c_str());
    // Closes the new file before the hook below opens it again by name to write the bindings.
    profile.reset();
    if (h.saveDeviceControls) h.saveDeviceControls();
    leave();
    writeLookSettings(name);
}

// Leaves only if the current driver's profile can be opened, so the player cannot back out to the
// menu without a usable driver. The look goes back to the saved one in either case.
void DriverScreen::cancel() {
    if (openDriverFile(currentDriverName(), kProfileRead)) leavePage(*this);
    look = savedLook_;
}

// The row is removed first and the count then tells whether it was the last: with one driver the
// count drops to 0, the row is put back and the file is not touched. Otherwise the file is deleted
// and the row now selected becomes the current driver.
void DriverScreen::deleteSelected() {
    if (!hasSelection(*list_)) return;
    // The unstripped text is kept because the list is searched with it; the stripped one names the
    // file.
    const std::string listed = list_->selectedText();
    const std::string name = stripBlanks(listed);
    list_->removeString(listed.c_str());
    if (list_->count() == 0) {
        // The last profile stays.
        list_->addString(listed.c_str());
        return;
    }
    platform::removeFile(profilePath(name));
    const std::string next = stripBlanks(list_->selectedText());
    copyToBuffer(nameBuffer, sizeof nameBuffer, next);
    currentDriverName() = next;
    activate();
}

// The device hooks look up the key-binding page when they are called, so they can be installed
// before the main menu exists.
void installProfileHooks() {
    FrontEndHooks& h = frontEndHooks();
    // The pointer leads into the current name's own string, so a caller must not keep it past a
    // change of driver.
    h.driverName = [] { return currentDriverName().c_str(); };
    h.driverProfileReadable = [] { return openDriverFile(currentDriverName(), kProfileRead) != nullptr; };
    h.loadDeviceControls = loadCurrentDeviceControls;
    h.saveDeviceControls = saveCurrentDeviceControls;
}
