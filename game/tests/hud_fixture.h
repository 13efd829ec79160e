// What the head-up display tests share: the recording HUD link (a fake
// clock, a settable truck and player), fixed-width fonts (6 pixels a
// character), a message table with the HUD's texts and a recording surface.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/tests/control_fakes.h"
#include "engine/warning_log.h"
#include "game/app/checked_message.h"
#include "game/app/game_state.h"
#include "game/hud/hud_link.h"
#include "render/font.h"
#include "testkit/message_table_writer.h"
#include "testkit/recording_hud_link.h"
#include "testkit/temp_dir.h"

namespace hud {

// The board's tests use the recording link as it stands.
using FakeHudLink = testkit::RecordingHudLink;

// A font of 6-pixel cells for every code.
inline std::unique_ptr<Font> fixedFont() {
    auto font = std::make_unique<Font>();
    font->setup(0, 0, 256, 6, 8);
    return font;
}

class HudFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setWarningLogName(dir.file("warn.log").c_str());
        resetGameState();
        resetMessageWarnings();
        installHudLink(&link);
        loadTable({{3, "Lap %d of %d"},
                   {4, "Race over"},
                   {5, "Go home"},
                   {6, "Place %d"},
                   {7, "Wait"},
                   {8, "Ready"},
                   {54, "Police!"},
                   {55, "Stop!"},
                   {73, "Helicopter"},
                   {89, "Pl"},
                   {90, "Time"},
                   {91, "A%c"},
                   {92, "G%c"},
                   {93, "km/h"},
                   {94, "rpm"},
                   {95, "of"},
                   {101, "Ord"}});
        surface.secondFont = icon.get();
    }
    void TearDown() override {
        installHudLink(nullptr);
        setWarningLogName("warn.log");
        resetGameState();
        loadMessages();
    }
    void loadTable(const std::map<int, std::string>& entries) {
        const std::string path = dir.write("mess.txt", testkit::messageTable(entries));
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        loadMessages(f);
        std::fclose(f);
    }
    // The recorded calls containing the text.
    std::vector<std::string> callsWith(const std::string& part) const {
        std::vector<std::string> out;
        for (const auto& c : surface.calls)
            if (c.find(part) != std::string::npos) out.push_back(c);
        return out;
    }

    testkit::TempDir dir;
    FakeHudLink link;
    std::unique_ptr<Font> matrix = fixedFont();
    std::unique_ptr<Font> icon = fixedFont();
    fakes::RecordingSurface surface;
};

}  // namespace hud
