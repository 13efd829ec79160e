// KeyTimes; see key_times.h.
#include "viewer/key_times.h"

#include <algorithm>

// Keeps a short list of state changes per key and works out from it how much of a time window the
// key was down. record appends changes in time order; heldShare first folds those before the
// window into the base state, then adds up the held stretches, so windows must move forward.
KeyTimes keyTimes;

namespace {

// Milliseconds from `a` to `b` on the wrapping timer.
int32_t since(uint32_t a, uint32_t b) {
    // Unsigned subtraction survives the wrap: from 0xFFFFFFF0 to 0x10 gives 32. The sign is right
    // only for gaps under 2^31 ms.
    return static_cast<int32_t>(b - a);
}

}  // namespace

void KeyTimes::record(int code, bool down, uint32_t timeMs) {
    if (code < 0 || code >= kKeyCodes) return;
    Key& key = keys_[code];
    const bool now = key.count > 0 ? key.to[key.count - 1] : key.base;
    if (now == down) return;
    if (key.count == kChanges) {
        // Far more changes than a frame sees: the oldest becomes the base.
        key.base = key.to[0];
        std::copy(key.at + 1, key.at + kChanges, key.at);
        std::copy(key.to + 1, key.to + kChanges, key.to);
        --key.count;
    }
    // The events come in order; one stamped before its forerunner counts
    // from its forerunner's time.
    if (key.count > 0 && since(key.at[key.count - 1], timeMs) < 0) timeMs = key.at[key.count - 1];
    key.at[key.count] = timeMs;
    key.to[key.count] = down;
    ++key.count;
}

void KeyTimes::settle(Key& key, uint32_t beforeMs) {
    int n = 0;
    while (n < key.count && since(key.at[n], beforeMs) > 0) key.base = key.to[n++];
    if (n == 0) return;
    std::copy(key.at + n, key.at + key.count, key.at);
    std::copy(key.to + n, key.to + key.count, key.to);
    key.count -= n;
}

float KeyTimes::heldShare(int code, uint32_t fromMs, uint32_t toMs) {
    if (code < 0 || code >= kKeyCodes) return 0.0f;
    Key& key = keys_[code];
    settle(key, fromMs);
    const int32_t span = since(fromMs, toMs);
    // An empty or backward window has no length to divide by, so the settled state answers alone.
    if (span <= 0) return key.base ? 1.0f : 0.0f;
    int32_t held = 0;
    bool state = key.base;
    uint32_t at = fromMs;
    // Down at 105 and up at 109 in the window 100 to 120 gives 4 / 20 = 0.2.
    for (int n = 0; n < key.count && since(key.at[n], toMs) > 0; ++n) {
        if (state) held += since(at, key.at[n]);
        at = key.at[n];
        state = key.to[n];
    }
    if (state) held += since(at, toMs);
    return std::clamp(static_cast<float>(held) / static_cast<float>(span), 0.0f, 1.0f);
}

bool KeyTimes::down(int code) const {
    if (code < 0 || code >= kKeyCodes) return false;
    const Key& key = keys_[code];
    return key.count > 0 ? key.to[key.count - 1] : key.base;
}

void KeyTimes::clear() {
    for (Key& key : keys_) key = Key();
}
