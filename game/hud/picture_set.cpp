// The in-game picture set.
#include "game/hud/picture_set.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/warning_log.h"
#include "game/app/screen_utilities.h"
#include "game/front_end/game_screen.h"
#include "render/mask.h"
#include "render/surface.h"
#include "render/texture.h"

// Looks up the portraits and icons by name once, keeps the pointers in one shared set and hands
// them out by index or name. `findPictureSet` fills the set for the current pixel mode and must
// run before the photo functions can return anything; the icon functions fall back to a lookup by
// name until then. `copyPhotoToSlot` overwrites the pixels of a work slot and marks it filled, and
// `filledPhotoSlot` gives out marked slots only. The position of a name in this table is also its
// row in `equipmentIcons`.
const char* const kEquipmentIconNames[kEquipmentIconNameCount] = {
    "fire",   "scan",   "signal", "ftank", "tire", "tire2",  "navig", "glass",     "shassis",
    "ebrake", "vbrake", "susp",   "abs",   "oil",  "engine", "radar", "transmiss", "wheel"};

namespace {

PictureSet theSet;

const char* photoFolder(int pixelMode) {
    return pixelMode == 2 ? "m15" : "m16";
}

const char* iconFolder(int pixelMode) {
    return pixelMode == 2 ? "m_15" : "m_16";
}

// A texture found for drawing gets its device surface the first time.
Texture* readyTexture(const std::string& name, int& missing, const std::string*& first) {
    Texture* t = findTexture(name.c_str());
    // The flags keep a surface from being made twice when the set is found again, and from being
    // made for a texture that is not loaded.
    if (t && (t->flags() & kTextureLoaded) && !(t->flags() & kTextureHasSurface)) t->createSurface(2);
    // `missing` rises for a missing picture only, and `first` is set just while the count was
    // still 0. It points at the caller's string, which must outlive the search.
    if (!t && !missing++) first = &name;
    return t;
}

Mask* readyMask(const std::string& name, int& missing, const std::string*& first) {
    Mask* m = findMask(name.c_str());
    if (m && (m->flags() & kMaskLoaded) && !(m->flags() & kMaskHasSurface)) m->createSurface();
    if (!m && !missing++) first = &name;
    return m;
}

template <size_t N>
Texture* byImageIndex(const std::array<Texture*, N>& table, int imageIndex) {
    // Image indexes start at 1, so 0 means no picture and index 1 is entry 0.
    if (imageIndex < 1 || imageIndex > static_cast<int>(N)) return nullptr;
    return table[static_cast<size_t>(imageIndex - 1)];
}

// A 16-bit picture whose pixels are all there.
bool wholeSixteenBit(const Texture* t) {
    if (!t || t->bytesPerPixel() != 2 || !t->pixels() || t->width() <= 0 || t->height() <= 0) return false;
    // The product is formed in `size_t` so that large sizes do not overflow an `int`. A 128 by 128
    // picture needs 32768 bytes.
    return t->pixelBytes() >= static_cast<size_t>(t->width()) * static_cast<size_t>(t->height()) * 2;
}

}  // namespace

std::string photoPictureName(int pixelMode, const char* stem, int number) {
    char name[64];
    // Two digits at least: mode 2, "escphoto" and 7 give "m15\escphoto07.txr".
    std::snprintf(name, sizeof name, "%s\\%s%02d.txr", photoFolder(pixelMode), stem, number);
    return name;
}

std::string equipmentIconName(int pixelMode, const char* name, int state) {
    char text[64];
    std::snprintf(text, sizeof text, "%s\\up_%s_%d.msk", iconFolder(pixelMode), name, state);
    return text;
}

std::string logoIconName(int pixelMode, int logo) {
    char text[32];
    // The files count from 1 while logo indexes count from 0, so logo 0 is "icon1.msk".
    std::snprintf(text, sizeof text, "%s\\icon%d.msk", iconFolder(pixelMode), logo + 1);
    return text;
}

// Starts from an empty set, so pointers of an earlier pixel mode and the filled marks of the work
// slots are gone before the new search.
int findPictureSet() {
    forgetPictureSet();
    const int mode = displayPixelMode();
    // The names live until the warning is written.
    std::vector<std::string> names;
    // The room must cover every name pushed below (121 with the present counts). If the vector
    // grew, its strings would move and `first` would point at freed memory, so a new group of
    // pictures has to be added to this sum.
    names.reserve(kDriverPhotoCount + kPhotoSlotCount + kRacketeerPhotoCount + kPolicePhotoCount +
                  kEquipmentIconNameCount * kEquipmentIconStates + kLogoIconCount);
    int missing = 0;
    const std::string* first = nullptr;
    auto texture = [&](const char* stem, int number) {
        names.push_back(photoPictureName(mode, stem, number));
        return readyTexture(names.back(), missing, first);
    };
    for (int i = 0; i < kDriverPhotoCount; ++i)
        theSet.driverPhotos[static_cast<size_t>(i)] = texture("escphoto", i + 1);
    // The slots continue the numbering of the driver photos under the same stem: 1 to 51 are
    // photos, 52 to 54 slots.
    for (int i = 0; i < kPhotoSlotCount; ++i)
        theSet.photoSlots[static_cast<size_t>(i)] = texture("escphoto", kPartnerPhotoSlot + i);
    for (int i = 0; i < kRacketeerPhotoCount; ++i)
        theSet.racketeerPhotos[static_cast<size_t>(i)] = texture("escmafia", i + 1);
    for (int i = 0; i < kPolicePhotoCount; ++i)
        theSet.policePhotos[static_cast<size_t>(i)] = texture("escpolice", i + 1);
    for (int i = 0; i < kEquipmentIconNameCount; ++i)
        for (int s = 0; s < kEquipmentIconStates; ++s) {
            names.push_back(equipmentIconName(mode, kEquipmentIconNames[i], s));
            theSet.equipmentIcons[static_cast<size_t>(i)][static_cast<size_t>(s)] =
                readyMask(names.back(), missing, first);
        }
    for (int i = 0; i < kLogoIconCount; ++i) {
        names.push_back(logoIconName(mode, i));
        theSet.logoIcons[static_cast<size_t>(i)] = readyMask(names.back(), missing, first);
    }
    // Set even when pictures are missing; from here on the icon functions return the empty entry
    // instead of searching by name again.
    theSet.found = true;
    theSet.missing = missing;
    if (missing) {
        // `first` is not null here, because the first missing picture set it.
        const std::string text = std::to_string(missing) + " status pictures not found, the first " + *first;
        warning(text.c_str(), 0);
    }
    return missing;
}

PictureSet& pictureSet() {
    return theSet;
}

void forgetPictureSet() {
    // Drops the pointers and marks without releasing any texture or mask, as the set does not own
    // them.
    theSet = PictureSet{};
}

Texture* driverPhoto(int imageIndex) {
    return byImageIndex(theSet.driverPhotos, imageIndex);
}

Texture* racketeerPhoto(int imageIndex) {
    return byImageIndex(theSet.racketeerPhotos, imageIndex);
}

Texture* policePhoto(int imageIndex) {
    return byImageIndex(theSet.policePhotos, imageIndex);
}

Texture* filledPhotoSlot(int number) {
    const int i = number - kPartnerPhotoSlot;
    // A slot's picture exists from the start, but its pixels are no chosen photo until a copy
    // succeeded, hence the test of the mark.
    if (i < 0 || i >= kPhotoSlotCount || !theSet.slotFilled[static_cast<size_t>(i)]) return nullptr;
    return theSet.photoSlots[static_cast<size_t>(i)];
}

Mask* equipmentIcon(const char* name, int state) {
    if (!name || state < 0 || state >= kEquipmentIconStates) return nullptr;
    for (int i = 0; i < kEquipmentIconNameCount; ++i) {
        if (std::strcmp(kEquipmentIconNames[i], name) != 0) continue;
        // This path returns the mask as it was found, without the surface that `readyMask` would
        // create.
        if (!theSet.found) return findMask(equipmentIconName(displayPixelMode(), name, state).c_str());
        return theSet.equipmentIcons[static_cast<size_t>(i)][static_cast<size_t>(state)];
    }
    return nullptr;
}

Mask* logoIcon(int logo) {
    if (logo < 0 || logo >= kLogoIconCount) return nullptr;
    if (!theSet.found) return findMask(logoIconName(displayPixelMode(), logo).c_str());
    return theSet.logoIcons[static_cast<size_t>(logo)];
}

// Needs a found set, since the slot textures come from it. A slot number outside 52 to 54 changes
// nothing; any later failure leaves the slot unmarked.
bool copyPhotoToSlot(const Texture* photo, int slotNumber, int flags) {
    const int i = slotNumber - kPartnerPhotoSlot;
    if (i < 0 || i >= kPhotoSlotCount) return false;
    bool& filled = theSet.slotFilled[static_cast<size_t>(i)];
    // Cleared before the checks, so after a failed copy the screens show no photo rather than the
    // previous person's.
    filled = false;
    Texture* slot = theSet.photoSlots[static_cast<size_t>(i)];
    // Also covers a null photo and a slot whose picture is missing.
    if (!wholeSixteenBit(photo) || !wholeSixteenBit(slot)) return false;
    // Plain surfaces over both pictures' pixels; the photo is only read.
    Surface source(photo->width(), photo->height(), 2, const_cast<uint8_t*>(photo->pixels()),
                   photo->width() * 2, 0);
    // Both surfaces use width * 2 as the row length, so the rows must lie in memory without
    // padding.
    Surface target(slot->width(), slot->height(), 2, slot->pixels(), slot->width() * 2, 0);
    if (copySurfaceMirrored(source, target, flags) != 0) return false;
    // A picture the display device holds a copy of gets the new pixels.
    slot->refresh(0.0f);
    // Marked last, once the pixels are copied and the texture is refreshed.
    filled = true;
    return true;
}
