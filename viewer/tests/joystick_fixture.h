// The joystick layer in a known state for a test: no log lines lost, no
// callbacks, no recording devices left behind, and the layer closed again.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/force_feedback.h"
#include "viewer/input_config.h"
#include "viewer/joystick.h"

class JoystickFixture : public ::testing::Test {
protected:
    void SetUp() override {
        logText().clear();
        setJoystickLog([](const char* text) { logText() += text; });
        setAcquireCallbacks(nullptr, nullptr);
        joystickActive = 0;
        joystickDebug = 0;
        resetInputConfigs();
        inputState = InputState();
    }
    void TearDown() override {
        releaseJoysticks();
        setJoystickLog(nullptr);
        setAcquireCallbacks(nullptr, nullptr);
        platform::setForceDeviceOpener({});
        joystickActive = 0;
        joystickDebug = 0;
        resetInputConfigs();
        inputState = InputState();
    }
    static std::string& logText() {
        static std::string text;
        return text;
    }
    static bool logged(const std::string& line) { return logText().find(line) != std::string::npos; }
};
