// When the keyboard's keys went down and up, from the window's key events,
// so that the driving controls can count how long within a frame a key was
// held: a tap lasts as long as the finger held it, not as many whole frames
// as its two events happened to fall apart.
#pragma once

#include <cstdint>

class KeyTimes {
public:
    static constexpr int kKeyCodes = 256;

    // A key went down or up at `timeMs` (platform::millisecondTimer). A
    // repeat of the key's present state changes nothing.
    void record(int code, bool down, uint32_t timeMs);
    // The share (0..1) of [fromMs, toMs) the key was held. The changes
    // before `fromMs` are settled first: the windows asked for follow each
    // other, and a change reported only after its window was asked for
    // counts from the next window on.
    float heldShare(int code, uint32_t fromMs, uint32_t toMs);
    // Whether the key is down after every change recorded.
    bool down(int code) const;
    void clear();

private:
    static constexpr int kChanges = 8;
    struct Key {
        bool base = false;  // the state before the first change kept
        int count = 0;
        uint32_t at[kChanges] = {};
        bool to[kChanges] = {};
    };
    void settle(Key& key, uint32_t beforeMs);
    Key keys_[kKeyCodes];
};

// The program's key times, written by the viewer's window input.
extern KeyTimes keyTimes;
