// The order of a received gate message's handlers.
#include "game/gate_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> offered;
std::string taker;

// Handlers are plain functions with no state of their own, so the letter is a template argument:
// each slot gets a separate function that can tell which one it is.
template <char Name>
int handler(int, const void*, int) {
    offered.push_back(std::string(1, Name));
    return taker == std::string(1, Name) ? 1 : 0;
}

TEST(GateMessages, OfferedInOrderUntilOneTakesIt) {
    const GateHandlers all{handler<'w'>, handler<'g'>, handler<'m'>, handler<'s'>, handler<'e'>};
    const struct {
        const char* taker;
        std::vector<std::string> offered;
        int result;
    } cases[] = {
        {"w", {"w"}, 1},
        {"g", {"w", "g"}, 1},
        {"m", {"w", "g", "m"}, 1},
        {"s", {"w", "g", "m", "s"}, 1},
        {"e", {"w", "g", "m", "s", "e"}, 1},
        {"", {"w", "g", "m", "s", "e"}, 0},
    };
    for (const auto& c : cases) {
        offered.clear();
        // The empty name equals no handler's letter, so in the last row all five decline and the
        // result is 0.
        taker = c.taker;
        EXPECT_EQ(offerGateMessage(all, 957, nullptr, 0), c.result) << c.taker;
        EXPECT_EQ(offered, c.offered) << c.taker;
    }
    offered.clear();
    taker = "e";
    // Empty slots are passed over without ending the round: g declines, and e still gets the
    // message and takes it.
    const GateHandlers some{nullptr, handler<'g'>, nullptr, nullptr, handler<'e'>};
    EXPECT_EQ(offerGateMessage(some, 957, nullptr, 0), 1);
    EXPECT_EQ(offered, (std::vector<std::string>{"g", "e"}));
}

}  // namespace
