/*
 * Keeps the wipers' on/off state and turns it, the view and the weather into the bits of
 * `glassFlags`. One shared link connects it to the session; its entries may be null, so they are
 * tested before use. The key or a replay changes `state` alone, and `applyStart` carries that over
 * to the wiping bit only while `startPending` is set, which it then clears.
 */
#include "game/session/wiper_control.h"

#include "platform/byte_writer.h"

namespace {

WiperLink theWiperLink;

constexpr uint32_t kRaining = 0x2, kWiping = 0x4, kWet = 0x8, kRainNode = 0x10, kDry = 0x40;

void sendState(int value) {
    if (!theWiperLink.send) return;
    platform::ByteWriter w;
    w.u8(static_cast<uint8_t>(value));
    theWiperLink.send(kMessageWiper, w.take());
}

}  // namespace

void installWiperLink(const WiperLink& link) {
    theWiperLink = link;
}

const WiperLink& wiperLink() {
    return theWiperLink;
}

WiperView wiperViewOf(bool accelerator, bool outsideCamera, bool lookingAside) {
    WiperView v;
    v.inside = !outsideCamera;
    v.ahead = !lookingAside;
    // Without an accelerator, inside the cab but looking aside gives false for both.
    if (!accelerator) v.inside = v.ahead = v.inside && v.ahead;
    return v;
}

bool WiperControl::takeKey() {
    if (theWiperLink.replaying && theWiperLink.replaying()) {
        if (!theWiperLink.replayedState) return false;
        const int replayed = theWiperLink.replayedState();
        // Nothing replayed yet: the wipers stay as the game started them.
        if (replayed < 0) return false;
        const bool changed = replayed != state;
        state = replayed;
        return changed;
    }
    if (!theWiperLink.actionDown || !theWiperLink.actionDown(kWiperAction)) return false;
    const int before = state;
    // Any non-zero state counts as on: 3 goes to 0, and the next press gives 1.
    state = state ? 0 : 1;
    if (theWiperLink.recording && theWiperLink.recording()) {
        sendState(before);
        sendState(state);
    }
    return true;
}

void WiperControl::applyView(const WiperView& v) {
    if (v.weatherLevel > kWiperRainLevel) {
        // From detail 51 up, inside and ahead sets the wet bit alone, inside but aside sets both,
        // outside sets the rain node alone. At 50 or less both are cleared.
        if (v.inside && v.detail > 50)
            glassFlags |= kWet;
        else
            glassFlags &= ~kWet;
        if ((v.inside && v.ahead) || v.detail < 51)
            glassFlags &= ~kRainNode;
        else
            glassFlags |= kRainNode;
        glassFlags &= ~kDry;
    } else {
        glassFlags &= ~kRaining;
    }
}

void WiperControl::applyStart(bool inside) {
    if (!startPending) return;
    startPending = false;
    if (state) {
        glassFlags &= ~kWiping;
        return;
    }
    glassFlags |= kWiping;
    if (inside && theWiperLink.playWiperSound) theWiperLink.playWiperSound(0.6, 0.6);
}

void WiperControl::applyRain(const WiperView& v) {
    if (!(v.weatherLevel > kWiperRainLevel) || v.height >= kAboveRainHeight)
        glassFlags &= ~kRaining;
    else
        glassFlags |= kRaining;
}
