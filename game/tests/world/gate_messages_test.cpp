// The order of a received gate message's handlers.
#include "game/world/gate_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/temp_dir.h"

namespace {

// Handlers append their letters here in the order they are called, so the vector shows both who
// was asked and where the search stopped. It has to be cleared before each offer.
std::vector<std::string> offered;
std::string taker;

// Starts at -1 so that the 7 checked at the end can only have come through a handler call.
int lastSender = -1;

// The letter is a template argument, so each instance is a separate plain function that fits a
// handler slot and still knows its own name.
template <char Name>
int handler(int, const void*, int, int sender) {
    offered.push_back(std::string(1, Name));
    lastSender = sender;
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
        taker = c.taker;
        EXPECT_EQ(offerGateMessage(all, 957, nullptr, 0, 7), c.result) << c.taker;
        EXPECT_EQ(offered, c.offered) << c.taker;
    }
    offered.clear();
    taker = "e";
    // Empty slots are passed over without ending the search: g is asked and refuses, then e takes
    // the message.
    const GateHandlers some{nullptr, handler<'g'>, nullptr, nullptr, handler<'e'>};
    EXPECT_EQ(offerGateMessage(some, 957, nullptr, 0, 7), 1);
    EXPECT_EQ(offered, (std::vector<std::string>{"g", "e"}));
    EXPECT_EQ(lastSender, 7);
}

// Without other handlers the simulation takes its own numbers: those it
// drops (here, before its start) are taken too, others are not.
TEST(GateMessages, TheSimulationTakesItsOwnNumbers) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);  // for its report log
    // A default set already has its simulation slot filled.
    const GateHandlers game;
    EXPECT_EQ(game.simulation, &onAiNetMessage);
    EXPECT_EQ(offerGateMessage(game, 990, nullptr, 0, 3), 0);
    EXPECT_EQ(offerGateMessage(game, 997, nullptr, 0, 3), 1);
    EXPECT_EQ(offerGateMessage(game, 1000, nullptr, 0, 3), 0);
}

}  // namespace
