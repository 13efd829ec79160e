// The in-game picture set: the portraits and icons that the status screen,
// the talk screens, the info panel and the state panel's truck diagram
// share. Found by name once per game start, from "m15\" or "m16\" (the
// equipment icons from "m_15" or "m_16") as the display's pixel mode
// chooses:
// - driver photos "escphoto01.txr" .. "escphoto51.txr", by a player's image
//   index (a driver's photo index + 1);
// - three work slots "escphoto52.txr" .. "escphoto54.txr" whose pixels the
//   screens overwrite: 52 holds the talk partner's photo, 54 the selected
//   employee's;
// - racketeer photos "escmafia01.txr" .. "escmafia08.txr" and police photos
//   "escpolice01.txr" .. "escpolice15.txr", by image index;
// - two equipment icons "up_<name>_0.msk" and "up_<name>_1.msk" for each
//   name of the truck diagram.
// A picture that is missing leaves its entry empty (one warning counts the
// missing ones); an image index outside a table finds no picture.
#pragma once

#include <array>
#include <string>

class Mask;
class Texture;

constexpr int kDriverPhotoCount = 51;
constexpr int kRacketeerPhotoCount = 8;
constexpr int kPolicePhotoCount = 15;
// The work slots, by their picture numbers.
constexpr int kPartnerPhotoSlot = 52;
constexpr int kSparePhotoSlot = 53;
constexpr int kEmployeePhotoSlot = 54;
constexpr int kPhotoSlotCount = 3;
constexpr int kEquipmentIconNameCount = 18;
// The company logos "icon1.msk" .. "icon8.msk" of "m_15" or "m_16", by logo
// index 0 to 7.
constexpr int kLogoIconCount = 8;
constexpr int kEquipmentIconStates = 2;
// The diagram's names in table order; the sixth is the second tyre kind's
// "tire2", which the truck diagram draws.
extern const char* const kEquipmentIconNames[kEquipmentIconNameCount];

struct PictureSet {
    std::array<Texture*, kDriverPhotoCount> driverPhotos{};
    std::array<Texture*, kPhotoSlotCount> photoSlots{};
    std::array<Texture*, kRacketeerPhotoCount> racketeerPhotos{};
    std::array<Texture*, kPolicePhotoCount> policePhotos{};
    std::array<std::array<Mask*, kEquipmentIconStates>, kEquipmentIconNameCount> equipmentIcons{};
    std::array<Mask*, kLogoIconCount> logoIcons{};
    // Whether a slot holds a copied photo since the set was found.
    std::array<bool, kPhotoSlotCount> slotFilled{};
    bool found = false;
    int missing = 0;
};

// The names the set looks up, in table order, for the pixel mode (2: the
// 15-bit folders).
std::string photoPictureName(int pixelMode, const char* stem, int number);
std::string equipmentIconName(int pixelMode, const char* name, int state);
std::string logoIconName(int pixelMode, int logo);

// Looks every picture up again for the current display; the number
// missing. A picture's entry is empty when it is missing.
int findPictureSet();
// The set of the running game (empty before `findPictureSet`).
PictureSet& pictureSet();
// Empties the set (end of a game, tests).
void forgetPictureSet();

// By image index (1 the first picture); null outside the table or when
// the picture is missing.
Texture* driverPhoto(int imageIndex);
Texture* racketeerPhoto(int imageIndex);
Texture* policePhoto(int imageIndex);
// A work slot by its number (52 to 54); null for any other number, a
// missing picture or a slot no photo was copied into.
Texture* filledPhotoSlot(int number);
// The icon of a diagram name (first match) and state 0 or 1; null
// otherwise. Before the set is found the icon is looked up by name.
Mask* equipmentIcon(const char* name, int state);

// The company logo's icon (logo index 0 to 7); null otherwise. Before
// the set is found the icon is looked up by name.
Mask* logoIcon(int logo);

// Copies a photo into a work slot with the copy flags of
// `copySurfaceMirrored` (mirrored, halved, ...). Both pictures must be
// 16-bit pictures with all their pixels; otherwise the slot is left
// empty and false is returned.
bool copyPhotoToSlot(const Texture* photo, int slotNumber, int flags);
