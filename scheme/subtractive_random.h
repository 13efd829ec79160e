// The subtractive random-number generator: 55 words and two running
// indices. The simulation's world and its clock each own one, the Scheme
// file ports hold one by value for their scrambler and the music player
// shuffles with one. It lives with the interpreter, the lowest library that
// uses it, and is header-only so that the others need not link to it.
//
// (The name the simulation's designers gave it begins with two underscores,
// which C++ reserves; this is the same type under a name we may use.)
#pragma once

#include <array>
#include <cstdint>

class SubtractiveRandom {
public:
    static constexpr int kWords = 55;
    static constexpr uint32_t kDefaultSeed = 161803398u;

    SubtractiveRandom() { initialize(kDefaultSeed); }
    explicit SubtractiveRandom(uint32_t seed) { initialize(seed); }

    void initialize(uint32_t seed) {
        table_.fill(0);
        table_[54] = seed;
        uint32_t k = 1;
        for (int i = 0; i < 54; ++i) {
            table_[(21 * i) % kWords] = k;
            uint32_t next = seed - k;
            seed = k;
            k = next;
        }
        for (int round = 0; round < 4; ++round)
            for (int i = 0; i < kWords; ++i) table_[i] -= table_[(i + 31) % kWords];
        first_ = 0;
        second_ = 31;
    }

    // One draw: the new word modulo `limit` (unsigned); limit 256 gives the
    // low eight bits, as the scrambler takes them.
    uint32_t operator()(uint32_t limit) {
        // The indices stay below kWords: a step past the last word is a
        // step to the first, without a division.
        first_ = first_ + 1 == kWords ? 0 : first_ + 1;
        second_ = second_ + 1 == kWords ? 0 : second_ + 1;
        table_[first_] -= table_[second_];
        return limit ? table_[first_] % limit : table_[first_];
    }

    const std::array<uint32_t, kWords>& words() const { return table_; }
    // A saved table put back; the running indices keep their values.
    void restoreWords(const std::array<uint32_t, kWords>& words) { table_ = words; }
    uint32_t firstIndex() const { return first_; }
    uint32_t secondIndex() const { return second_; }

private:
    std::array<uint32_t, kWords> table_{};
    uint32_t first_ = 0;
    uint32_t second_ = 31;
};
