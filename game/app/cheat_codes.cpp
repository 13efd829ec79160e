// The typed-code matcher.
#include "game/app/cheat_codes.h"

#include <cstring>

#include "ai/rules/game_commands.h"
#include "game/app/game_state.h"

namespace {

// None is for codes that are recognised and cleared like the others but change nothing.
enum class Effect { Repair, Turbine, Recover, FillUp, None, Map, ClearRoads, Money, Everything };

struct Code {
    const char* text;
    Effect effect;
};

// Tried in this order; the first that the typed keys spell in full fires.
constexpr Code kCodes[] = {
    {"QXMENDUP", Effect::Repair},    {"QXBOOSTER", Effect::Turbine}, {"QXRESTORE", Effect::Recover},
    {"QXTANKUP", Effect::FillUp},    {"QXCABS", Effect::None},       {"QXATL", Effect::Map},
    {"QXPATHS", Effect::ClearRoads}, {"QXJACKPOT", Effect::Money},   {"QXEVERYPERK", Effect::Everything},
    {"BOOMLESS", Effect::None},
};

// The simulation's numbered commands.
constexpr int kCommandNothing = 1;
constexpr int kCommandClearRoads = 2;
constexpr int kCommandMoney = 3;

CheatState& matcher() {
    return gameState().cheats;
}

void send(CheatState& m, int code) {
    (m.sink ? m.sink : aiCheatCode)(code);
}

// Switches are only ever set to 1, so typing a code again does not turn its aid off. The road and
// money codes keep no switch and send their command each time.
void apply(Effect effect) {
    CheatState& m = matcher();
    CheatSwitches& s = m.switches;
    switch (effect) {
        case Effect::Repair:
            s.repairCheat = 1;
            break;
        case Effect::Turbine:
            s.turbineCheat = 1;
            break;
        case Effect::Recover:
            s.recoverCheat = 1;
            break;
        case Effect::FillUp:
            s.fillUpCheat = 1;
            break;
        case Effect::Map:
            s.mapCheat = 1;
            break;
        case Effect::ClearRoads:
            send(m, kCommandClearRoads);
            break;
        case Effect::Money:
            send(m, kCommandMoney);
            break;
        case Effect::Everything:
            s.repairCheat = s.turbineCheat = s.recoverCheat = s.fillUpCheat = s.mapCheat = 1;
            send(m, kCommandNothing);
            send(m, kCommandClearRoads);
            send(m, kCommandMoney);
            // No single code sets this switch; only the combined one does.
            s.minesOff = 1;
            break;
        case Effect::None:
            break;
    }
}

void clearTyped(CheatState& m) {
    m.count = 0;
    m.typed[0] = 0;
}

}  // namespace

CheatSwitches& cheatSwitches() {
    return matcher().switches;
}

void setCheatCommandSink(CheatCommandSink sink) {
    matcher().sink = sink;
}

// The key that breaks a match is dropped, not tried as a new beginning. After Q, Q the buffer is
// empty, so a following X, A, T, L fires nothing and the code must start again from Q.
void checkCheatCode(int key) {
    CheatState& m = matcher();
    // A key that is no character begins no code.
    if (key <= 0 || key > 0xFF) {
        clearTyped(m);
        return;
    }
    // Only a prefix of a code is ever kept, so there is always room for one
    // more key.
    m.typed[m.count++] = static_cast<char>(key);
    // A code may have at most kTypedSize characters, 12, so that this terminator still fits; the
    // longest now has 11.
    m.typed[m.count] = 0;
    for (const Code& code : kCodes) {
        if (std::strncmp(code.text, m.typed, static_cast<size_t>(m.count)) != 0) continue;
        if (std::strlen(code.text) == static_cast<size_t>(m.count)) {
            // Cleared before the effect runs, so a command sink finds the matcher ready for a new
            // code.
            clearTyped(m);
            apply(code.effect);
        }
        // The first match ends the search even when incomplete, so a code that begins an earlier,
        // longer one could never fire.
        return;
    }
    clearTyped(m);
}
