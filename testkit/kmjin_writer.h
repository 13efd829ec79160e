// A writer for ".\kmjin.ini", the file of known joystick and wheel models:
// one section per device with its "type" and "nums" and the action bindings,
// whose values are spelt out whole as the key-name table has them.
#pragma once

#include <string>

#include "testkit/tech_file_writer.h"

namespace testkit {

class KmjinWriter {
public:
    // Opens a device section: "type" and "nums" (axes, buttons, hats, sliders).
    KmjinWriter& device(const std::string& name, const std::string& type, int axes, int buttons, int hats,
                        int sliders);
    // Binds an action (its name, e.g. "VVK_HORN") of the device section to
    // joystick button n (1-32), hat direction n (1-4: up, left, down, right)
    // or axis n (1-8) with the variant "+", "-", "+F" or "-F".
    KmjinWriter& button(const std::string& section, const std::string& action, int n);
    KmjinWriter& hat(const std::string& section, const std::string& action, int n);
    KmjinWriter& axis(const std::string& section, const std::string& action, int n,
                      const std::string& variant);
    // Any key and value.
    KmjinWriter& set(const std::string& section, const std::string& key, const std::string& value);
    // A line added after the sections as it stands.
    KmjinWriter& line(const std::string& text);

    std::string text() const;

private:
    IniWriter ini_;
    std::string lines_;
};

// The values of the key-name table the file repeats.
std::string joystickButtonValue(int n);
std::string hatDirectionValue(int n);
std::string axisValue(int n, const std::string& variant);

}  // namespace testkit
