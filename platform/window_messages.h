// The message numbers and virtual-key codes of the window messages the
// engine's window handlers take. The values are the ones the game's input
// code and its key-binding files were written against, so they must not
// change: a binding stored as 0x70 means F1 on every platform.
#pragma once

#include <cstdint>

namespace platform {

// Window messages.
constexpr uint32_t kWmDestroy = 0x0002;
// Its parameter is one of the kSize values below.
constexpr uint32_t kWmSize = 0x0005;
constexpr uint32_t kWmSetFocus = 0x0007;
constexpr uint32_t kWmKillFocus = 0x0008;
constexpr uint32_t kWmPaint = 0x000F;
constexpr uint32_t kWmClose = 0x0010;
// Concerns the whole application gaining or losing activation, whereas the two focus messages
// concern keyboard focus of one window.
constexpr uint32_t kWmActivateApp = 0x001C;
constexpr uint32_t kWmKeyDown = 0x0100;
constexpr uint32_t kWmKeyUp = 0x0101;
// Carries a character, not a virtual-key code: the A key is 0x41 in kWmKeyDown, but an unshifted
// press arrives here as 0x61.
constexpr uint32_t kWmChar = 0x0102;
// By the Windows convention, keys pressed with Alt held, and F10, come as this message instead of
// kWmKeyDown, so a handler for Alt+F4 has to take it.
constexpr uint32_t kWmSysKeyDown = 0x0104;
constexpr uint32_t kWmSysKeyUp = 0x0105;
constexpr uint32_t kWmTimer = 0x0113;
constexpr uint32_t kWmMouseMove = 0x0200;
constexpr uint32_t kWmLButtonDown = 0x0201;
constexpr uint32_t kWmLButtonUp = 0x0202;
// Takes the place of the second press in a double click: down, up, double click, up.
constexpr uint32_t kWmLButtonDblClk = 0x0203;
constexpr uint32_t kWmRButtonDown = 0x0204;
constexpr uint32_t kWmRButtonUp = 0x0205;
constexpr uint32_t kWmRButtonDblClk = 0x0206;
constexpr uint32_t kWmMButtonDown = 0x0207;
constexpr uint32_t kWmMButtonUp = 0x0208;
constexpr uint32_t kWmMouseWheel = 0x020A;
// Start of the range for private messages; numbers below it belong to the system.
constexpr uint32_t kWmUser = 0x0400;

// WM_SIZE types.
constexpr uint32_t kSizeRestored = 0;
constexpr uint32_t kSizeMinimized = 1;
constexpr uint32_t kSizeMaximized = 2;

// Virtual-key codes.
constexpr uint32_t kVkLButton = 0x01;
constexpr uint32_t kVkRButton = 0x02;
// Sits between the mouse buttons, so their codes 1, 2 and 4 are not a running index.
constexpr uint32_t kVkCancel = 0x03;
constexpr uint32_t kVkMButton = 0x04;
constexpr uint32_t kVkBack = 0x08;
constexpr uint32_t kVkTab = 0x09;
constexpr uint32_t kVkClear = 0x0C;
constexpr uint32_t kVkReturn = 0x0D;
constexpr uint32_t kVkShift = 0x10;
constexpr uint32_t kVkControl = 0x11;
constexpr uint32_t kVkMenu = 0x12;  // Alt
constexpr uint32_t kVkPause = 0x13;
constexpr uint32_t kVkCapital = 0x14;
constexpr uint32_t kVkEscape = 0x1B;
constexpr uint32_t kVkSpace = 0x20;
constexpr uint32_t kVkPrior = 0x21;  // Page Up
constexpr uint32_t kVkNext = 0x22;   // Page Down
constexpr uint32_t kVkEnd = 0x23;
constexpr uint32_t kVkHome = 0x24;
constexpr uint32_t kVkLeft = 0x25;
constexpr uint32_t kVkUp = 0x26;
constexpr uint32_t kVkRight = 0x27;
constexpr uint32_t kVkDown = 0x28;
constexpr uint32_t kVkSelect = 0x29;
constexpr uint32_t kVkPrint = 0x2A;
constexpr uint32_t kVkExecute = 0x2B;
constexpr uint32_t kVkSnapshot = 0x2C;
constexpr uint32_t kVkInsert = 0x2D;
constexpr uint32_t kVkDelete = 0x2E;
constexpr uint32_t kVkHelp = 0x2F;
// These match the ASCII digits, so '7' is 0x37.
constexpr uint32_t kVk0 = 0x30;  // '0'..'9' are 0x30..0x39
// Only upper-case letters match their codes. A lower-case 'a' is 0x61, which is numpad 1 here, so
// convert a character to upper case before using it as a key code.
constexpr uint32_t kVkA = 0x41;  // 'A'..'Z' are 0x41..0x5A
constexpr uint32_t kVkLWin = 0x5B;
constexpr uint32_t kVkRWin = 0x5C;
constexpr uint32_t kVkApps = 0x5D;
constexpr uint32_t kVkSleep = 0x5F;
// Numpad digit n is this plus n, so 5 is 0x65, distinct from 0x35 on the main row.
constexpr uint32_t kVkNumpad0 = 0x60;  // ..0x69
constexpr uint32_t kVkMultiply = 0x6A;
constexpr uint32_t kVkAdd = 0x6B;
constexpr uint32_t kVkSeparator = 0x6C;
constexpr uint32_t kVkSubtract = 0x6D;
constexpr uint32_t kVkDecimal = 0x6E;
constexpr uint32_t kVkDivide = 0x6F;
// Fn is this plus n - 1: F4 is 0x70 + 3 = 0x73 and F10 is 0x70 + 9 = 0x79.
constexpr uint32_t kVkF1 = 0x70;  // F1..F24 are 0x70..0x87
constexpr uint32_t kVkF4 = 0x73;
constexpr uint32_t kVkF10 = 0x79;
constexpr uint32_t kVkNumLock = 0x90;
constexpr uint32_t kVkScroll = 0x91;
// The sided codes run in left, right pairs in the order of kVkShift, kVkControl and kVkMenu. Left
// is 0xA0 + 2 * (code - 0x10), so Control 0x11 gives 0xA2, and right is one more.
constexpr uint32_t kVkLShift = 0xA0;
constexpr uint32_t kVkRShift = 0xA1;
constexpr uint32_t kVkLControl = 0xA2;
constexpr uint32_t kVkRControl = 0xA3;
constexpr uint32_t kVkLMenu = 0xA4;
constexpr uint32_t kVkRMenu = 0xA5;
constexpr uint32_t kVkVolumeMute = 0xAD;
constexpr uint32_t kVkVolumeDown = 0xAE;
constexpr uint32_t kVkVolumeUp = 0xAF;
constexpr uint32_t kVkMediaNextTrack = 0xB0;
constexpr uint32_t kVkMediaPrevTrack = 0xB1;
constexpr uint32_t kVkMediaStop = 0xB2;
constexpr uint32_t kVkMediaPlayPause = 0xB3;
// The characters noted on these keys are those of a US layout; another layout may print something
// else on the same code.
constexpr uint32_t kVkOem1 = 0xBA;       // ;:
constexpr uint32_t kVkOemPlus = 0xBB;    // =+
constexpr uint32_t kVkOemComma = 0xBC;   // ,<
constexpr uint32_t kVkOemMinus = 0xBD;   // -_
constexpr uint32_t kVkOemPeriod = 0xBE;  // .>
constexpr uint32_t kVkOem2 = 0xBF;       // /?
constexpr uint32_t kVkOem3 = 0xC0;       // `~
// The numbering jumps from 0xC0 to 0xDB, so kVkOem4 cannot be reached by counting on from kVkOem3.
constexpr uint32_t kVkOem4 = 0xDB;       // [{
constexpr uint32_t kVkOem5 = 0xDC;       // \|
constexpr uint32_t kVkOem6 = 0xDD;       // ]}
constexpr uint32_t kVkOem7 = 0xDE;       // '"
constexpr uint32_t kVkOem102 = 0xE2;     // the extra key beside left Shift

}  // namespace platform
