// The mouse tool tip's source: which screen controls carry a tip.
#include "game/hud/hud_tool_tip_source.h"

#include <gtest/gtest.h>

#include "engine/control.h"

namespace {

TEST(ToolTipSource, OnlyControlsWithATipTextCarryOne) {
    EXPECT_EQ(toolTipIdOf(nullptr), 0);
    const struct {
        int id, tip;
    } cases[] = {{-1, 0}, {0, 0}, {1, 0}, {2, 2}, {3, 0}, {100, 0}, {101, 101}, {999, 999}, {1000, 1000}};
    for (const auto& c : cases) {
        Control control("tip", 0);
        control.id = c.id;
        EXPECT_EQ(toolTipIdOf(&control), c.tip) << c.id;
    }
}

}  // namespace
