// The key-name and action-name tables.
//
// Key names are padded with blanks to a fixed width, and the joystick entries
// carry a bracketed long name after the short one: the values of
// ".\kmjin.ini" must repeat a whole entry, blanks included, so the layout of
// every entry is part of that file's grammar.
#include "viewer/key_names.h"

#include <cstdio>
#include <cstring>

char keyNames[kKeyNameCount][kKeyNameSize];
char actionNames[kGameActionCount][kActionNameSize];

namespace {

// Named keys are 13 characters wide, actions 26.
constexpr int kKeyNameWidth = 13;
constexpr int kActionNameWidth = 26;

struct NamedKey {
    int code;
    const char* name;
};

// Codes 21 and 25 stand for several keyboard layouts' keys; the names kept
// are the last of each group (VK_KANA and VK_HANGEUL give way to VK_HANGUL,
// VK_HANJA to VK_KANJI).
const NamedKey kNamedKeys[] = {
    {1, "VK_LBUTTON"},    {2, "VK_RBUTTON"},     {3, "VK_CANCEL"},    {4, "VK_MBUTTON"},
    {8, "VK_BACK"},       {9, "VK_TAB"},         {12, "VK_CLEAR"},    {13, "VK_RETURN"},
    {16, "VK_SHIFT"},     {17, "VK_CONTROL"},    {18, "VK_MENU"},     {19, "VK_PAUSE"},
    {20, "VK_CAPITAL"},   {21, "VK_HANGUL"},     {23, "VK_JUNJA"},    {24, "VK_FINAL"},
    {25, "VK_KANJI"},     {27, "VK_ESCAPE"},     {28, "VK_CONVERT"},  {29, "VK_NONCONVERT"},
    {30, "VK_ACCEPT"},    {31, "VK_MODECHANGE"}, {32, "VK_SPACE"},    {33, "VK_PRIOR"},
    {34, "VK_NEXT"},      {35, "VK_END"},        {36, "VK_HOME"},     {37, "VK_LEFT"},
    {38, "VK_UP"},        {39, "VK_RIGHT"},      {40, "VK_DOWN"},     {41, "VK_SELECT"},
    {42, "VK_PRINT"},     {43, "VK_EXECUTE"},    {44, "VK_SNAPSHOT"}, {45, "VK_INSERT"},
    {46, "VK_DELETE"},    {47, "VK_HELP"},       {91, "VK_LWIN"},     {92, "VK_RWIN"},
    {93, "VK_APPS"},      {106, "VK_MULTIPLY"},  {107, "VK_ADD"},     {108, "VK_SEPARATOR"},
    {109, "VK_SUBTRACT"}, {110, "VK_DECIMAL"},   {111, "VK_DIVIDE"},  {144, "VK_NUMLOCK"},
    {145, "VK_SCROLL"},
};

const char* const kActionTexts[kNamedActionCount] = {
    "VVK_CARV_ACCEL",
    "VVK_CARV_LEFT",
    "VVK_CARV_RIGHT",
    "VVK_CARV_BRAKE",
    "VVK_CARV_ACCEL2",
    "VVK_CARV_GEARUP",
    "VVK_CARV_GEARDOWN",
    "VVK_CARV_GEARR",
    "VVK_CARV_GEAR1",
    "VVK_CARV_GEAR2",
    "VVK_CARV_GEAR3",
    "VVK_CARV_GEAR4",
    "VVK_CARV_GEAR5",
    "VVK_CARV_GEAR6",
    "VVK_CARV_GEAR7",
    "VVK_CARV_GEAR8",
    "VVK_CARV_GEAR9",
    "VVK_CARV_GEARN",
    "VVK_VIEWER_LEFT",
    "VVK_VIEWER_RIGHT",
    "VVK_VIEWER_OUTSIDEVIEWMODE",
    "VVK_HORN",
    "VVK_CARV_HANDBRAKE",
    "VVK_BEAMS",
    "VVK_CAM_NEAR",
    "VVK_CAM_FAR",
    "VVK_CAM_LEFT",
    "VVK_CAM_RIGHT",
    "VVK_TV",
    "VVK_QSAVE",
    "VVK_QLOAD",
    "VVK_TV_BACK",
    "VVK_TV_NEXT_CAR",
    "VVK_BUY",
    "VVK_SELL",
    "VVK_MAP",
    "VVK_SCORE",
    "VVK_STATE",
    "VVK_WIPER",
    "VVK_HELP",
    "VVK_ATTACH_SEMITRAILER",
    "VVK_START_ENGINE",
    "VVK_REPAIR",
    "VVK_PAGER_NEXT",
    "VVK_MCOMP",
};

// The text followed by blanks up to `width` characters.
void setPadded(char* entry, int size, const char* text, int width) {
    std::snprintf(entry, static_cast<size_t>(size), "%-*s", width, text);
}

void setKey(int code, const char* format, int a, int b) {
    std::snprintf(keyNames[code], kKeyNameSize, format, a, b);
}

// Built before the program's own code runs.
[[maybe_unused]] const bool kTablesBuilt = (initKeyNames(), true);

}  // namespace

void initKeyNames() {
    for (int d = 0; d < kKeyNameCount; ++d)
        std::snprintf(keyNames[d], kKeyNameSize, "%03d (VK_undefined)", d);

    for (const NamedKey& k : kNamedKeys) setPadded(keyNames[k.code], kKeyNameSize, k.name, kKeyNameWidth);
    for (int n = 0; n <= 9; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "VK_NUMPAD%d", n);
        setPadded(keyNames[96 + n], kKeyNameSize, name, kKeyNameWidth);
    }
    for (int n = 1; n <= 24; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "VK_F%d", n);
        setPadded(keyNames[111 + n], kKeyNameSize, name, kKeyNameWidth);
    }

    for (int c = '0'; c <= '9'; ++c) std::snprintf(keyNames[c], kKeyNameSize, "%c            ", c);
    for (int c = 'A'; c <= 'Z'; ++c) std::snprintf(keyNames[c], kKeyNameSize, "%c            ", c);

    std::strcpy(keyNames[kMouseLeftButton], "VK_LMBUTTON");
    std::strcpy(keyNames[kMouseMiddleButton], "VK_MMBUTTON");
    std::strcpy(keyNames[kMouseRightButton], "VK_RMBUTTON");

    for (int n = 0; n < kJoystickButtonCodes; ++n) {
        setKey(kJoystickButtonFirst + n, "J B%d       (VK_JOYBUTTON_%02d)", n + 1, n);
    }
    for (int n = 0; n < 4; ++n) setKey(kHatUp + n, "J povB%d    (VK_JOYPOVBUTTON_%02d)", n + 1, n);

    static const char* const kAxisFormats[kAxisVariants] = {
        "J A%d+      (VA_JOYSTICK_%02d)",
        "J A%d-      (VA_JOYSTICK_%02d)",
        "J A%d+F     (VA_JOYSTICK_%02d)",
        "J A%d-F     (VA_JOYSTICK_%02d)",
    };
    for (int n = 0; n < 8; ++n) {
        for (int v = 0; v < kAxisVariants; ++v)
            setKey(kAxisCodeFirst + kAxisVariants * n + v, kAxisFormats[v], n + 1, n);
    }

    for (int a = 0; a < kGameActionCount; ++a)
        std::snprintf(actionNames[a], kActionNameSize, "%d (VVK_undefined)", a);
    for (int a = 0; a < kNamedActionCount; ++a)
        setPadded(actionNames[a], kActionNameSize, kActionTexts[a], kActionNameWidth);
}

const char* keyName(int code) {
    return code >= 0 && code < kKeyNameCount ? keyNames[code] : nullptr;
}

const char* actionName(int action) {
    return action >= 0 && action < kGameActionCount ? actionNames[action] : nullptr;
}
