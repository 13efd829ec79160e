// The writer of ".\kmjin.ini".
#include "testkit/kmjin_writer.h"

#include <cstdio>

namespace testkit {

// Spells out bindings as fixed text and collects them in an ini writer, while free lines gather in
// a separate string. The binding methods format a value and pass it on to the general setter.
// Numbers count from 1 for the caller but from 0 inside the brackets, so button 1 gives
// VK_JOYBUTTON_00.
std::string joystickButtonValue(int n) {
    char text[64];
    std::snprintf(text, sizeof text, "J B%d       (VK_JOYBUTTON_%02d)", n, n - 1);
    return text;
}

std::string hatDirectionValue(int n) {
    char text[64];
    std::snprintf(text, sizeof text, "J povB%d    (VK_JOYPOVBUTTON_%02d)", n, n - 1);
    return text;
}

std::string axisValue(int n, const std::string& variant) {
    char text[64];
    // The variant is padded to seven characters to keep the bracket in its column: axis 2 with
    // "+F" has five blanks before "(VA_JOYSTICK_01)".
    std::snprintf(text, sizeof text, "J A%d%-7s(VA_JOYSTICK_%02d)", n, variant.c_str(), n - 1);
    return text;
}

KmjinWriter& KmjinWriter::device(const std::string& name, const std::string& type, int axes, int buttons,
                                 int hats, int sliders) {
    ini_.set(name, "type", type);
    ini_.set(name, "nums",
             std::to_string(axes) + " " + std::to_string(buttons) + " " + std::to_string(hats) + " " +
                 std::to_string(sliders));
    return *this;
}

KmjinWriter& KmjinWriter::button(const std::string& section, const std::string& action, int n) {
    return set(section, action, joystickButtonValue(n));
}

KmjinWriter& KmjinWriter::hat(const std::string& section, const std::string& action, int n) {
    return set(section, action, hatDirectionValue(n));
}

KmjinWriter& KmjinWriter::axis(const std::string& section, const std::string& action, int n,
                               const std::string& variant) {
    return set(section, action, axisValue(n, variant));
}

KmjinWriter& KmjinWriter::set(const std::string& section, const std::string& key, const std::string& value) {
    ini_.set(section, key, value);
    return *this;
}

KmjinWriter& KmjinWriter::line(const std::string& text) {
    lines_ += text + "\r\n";
    return *this;
}

// Free lines come after all sections, even when they were added before a later device.
std::string KmjinWriter::text() const {
    return ini_.text() + lines_;
}

}  // namespace testkit
