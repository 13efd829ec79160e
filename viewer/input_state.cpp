// The input state.
#include "viewer/input_state.h"

#include <initializer_list>

InputState inputState;

// Marks the actions whose controls stay down across `clearReleasedControls`. `selectInputDevice`
// turns these marks into `held` flags on the bound slots.
InputState::InputState() {
    for (int32_t& h : heldAction) h = 0;
    for (int a : {VVK_CARV_ACCEL, VVK_CARV_LEFT, VVK_CARV_RIGHT, VVK_CARV_BRAKE, VVK_CARV_ACCEL2, VVK_HORN,
                  VVK_CAM_NEAR, VVK_CAM_FAR, VVK_CAM_LEFT, VVK_CAM_RIGHT, VVK_START_ENGINE}) {
        heldAction[a] = 1;
    }
}

void clearInputState(InputState& state) {
    for (ControlSlot& c : state.controls) c.down = 0;
    for (AxisInput& a : state.axes) a.value = 0.0f;
    clearReleasedControls(state);
}

// Slots without the `held` flag lose their press here, while held ones keep it.
void clearReleasedControls(InputState& state) {
    for (ControlSlot& c : state.controls) {
        if (!c.held) c.down = 0;
    }
}
