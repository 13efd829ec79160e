// The game actions the rest of the game asks the input layer about, and the
// control codes that name every physical control.
#pragma once

#include <cstdint>

// Game actions 0-46; 45 and 46 have no name and no default key.
enum GameAction : int {
    VVK_CARV_ACCEL,
    VVK_CARV_LEFT,
    VVK_CARV_RIGHT,
    VVK_CARV_BRAKE,
    VVK_CARV_ACCEL2,
    VVK_CARV_GEARUP,
    VVK_CARV_GEARDOWN,
    VVK_CARV_GEARR,
    VVK_CARV_GEAR1,
    VVK_CARV_GEAR2,
    VVK_CARV_GEAR3,
    VVK_CARV_GEAR4,
    VVK_CARV_GEAR5,
    VVK_CARV_GEAR6,
    VVK_CARV_GEAR7,
    VVK_CARV_GEAR8,
    VVK_CARV_GEAR9,
    VVK_CARV_GEARN,
    VVK_VIEWER_LEFT,
    VVK_VIEWER_RIGHT,
    VVK_VIEWER_OUTSIDEVIEWMODE,
    VVK_HORN,
    VVK_CARV_HANDBRAKE,
    VVK_BEAMS,
    VVK_CAM_NEAR,
    VVK_CAM_FAR,
    VVK_CAM_LEFT,
    VVK_CAM_RIGHT,
    VVK_TV,
    VVK_QSAVE,
    VVK_QLOAD,
    VVK_TV_BACK,
    VVK_TV_NEXT_CAR,
    VVK_BUY,
    VVK_SELL,
    VVK_MAP,
    VVK_SCORE,
    VVK_STATE,
    VVK_WIPER,
    VVK_HELP,
    VVK_ATTACH_SEMITRAILER,
    VVK_START_ENGINE,
    VVK_REPAIR,
    VVK_PAGER_NEXT,
    VVK_MCOMP,
};
constexpr int kGameActionCount = 47;
constexpr int kNamedActionCount = VVK_MCOMP + 1;

// Control codes (32-bit): one number per physical control.
//   0-255    the virtual-key code of a keyboard key
//   256-258  left, middle and right mouse button
//   259-290  joystick buttons 1-32
//   291-294  the hat's four directions: up, left, down, right
//   295-299  nothing
//   300-331  joystick axis n (0-7) and direction v: 300 + 4n + v, with the
//            variants "+", "-", "+F", "-F"
// Only codes below kControlSlotCount have a state slot; axis codes name an
// axis and a direction.
using ControlCode = int32_t;
constexpr ControlCode kNoControl = -1;
constexpr ControlCode kMouseLeftButton = 256;
constexpr ControlCode kMouseMiddleButton = 257;
constexpr ControlCode kMouseRightButton = 258;
constexpr ControlCode kJoystickButtonFirst = 259;
constexpr int kJoystickButtonCodes = 32;
constexpr ControlCode kHatUp = 291;
constexpr ControlCode kHatLeft = 292;
constexpr ControlCode kHatDown = 293;
constexpr ControlCode kHatRight = 294;
constexpr int kControlSlotCount = 295;
constexpr ControlCode kAxisCodeFirst = 300;
constexpr ControlCode kAxisCodeLast = 331;
constexpr int kAxisVariants = 4;

inline bool isSlotCode(ControlCode code) {
    return code >= 0 && code < kControlSlotCount;
}
inline bool isAxisCode(ControlCode code) {
    return code >= kAxisCodeFirst && code <= kAxisCodeLast;
}
