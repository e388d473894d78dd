#include "platform/render/device_input.hpp"

namespace Halvenmark::Fennick::Platform {
namespace {

constexpr std::string_view kAxisNames[kGamepadAxisCount] = {
    "Gamepad Horizontal", "Gamepad Vertical",  "Gamepad 3rd axis",  "Gamepad 4th axis",  "Gamepad 5th axis",
    "Gamepad 6th axis",   "Gamepad 7th axis",  "Gamepad 8th axis",  "Gamepad 9th axis",  "Gamepad 10th axis",
    "Gamepad 11th axis",  "Gamepad 12th axis", "Gamepad 13th axis", "Gamepad 14th axis", "Gamepad 15th axis",
    "Gamepad 16th axis",  "Gamepad 17th axis", "Gamepad 18th axis", "Gamepad 19th axis",
};

}  // namespace

std::string_view gamepadAxisName(int index) {
    return index >= 0 && index < kGamepadAxisCount ? kAxisNames[index] : std::string_view();
}

int gamepadAxisIndex(std::string_view name) {
    for (int i = 0; i < kGamepadAxisCount; ++i)
        if (kAxisNames[i] == name) return i;
    return -1;
}

float DeviceInput::axis(std::string_view name) const {
    if (name == "Mouse X") return mouseDelta.x;
    if (name == "Mouse Y") return mouseDelta.y;
    if (name == "Mouse Wheel") return wheel.y;
    int i = gamepadAxisIndex(name);
    return i >= 0 ? gamepadAxes[static_cast<std::size_t>(i)] : 0.0f;
}

}  // namespace Halvenmark::Fennick::Platform
