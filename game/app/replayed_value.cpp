// The wipers' state a replay carries.
#include "game/app/replayed_value.h"

namespace {

int theReplayedValue = -1;

}  // namespace

int replayedValue() {
    return theReplayedValue;
}

void setReplayedValue(int value) {
    theReplayedValue = value;
}

void resetReplayedValue() {
    theReplayedValue = -1;
}
