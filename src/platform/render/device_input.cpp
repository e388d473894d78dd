/*
 * Answers a lookup by name from one frame's input: mouse motion and the vertical wheel first, then
 * the merged gamepad axes.
 */
#include "platform/render/device_input.hpp"

namespace Halvenmark::Fennick::Platform {

float DeviceInput::axis(std::string_view name) const {
    if (name == "Mouse X") return mouseDelta.x;
    if (name == "Mouse Y") return mouseDelta.y;
    if (name == "Mouse Wheel") return wheel.y;
    int i = gamepadAxisIndex(name);
    return i >= 0 ? gamepadAxes[static_cast<std::size_t>(i)] : 0.0f;
}

}  // namespace Halvenmark::Fennick::Platform
