#pragma once
// One frame of device input, as the window's device translation produces it
// and the engine's input state consumes it. Plain data (no SDL), so input can
// also be scripted or replayed headless.
//
// Screen positions are window pixels with the origin at the bottom-left and y
// up. Mouse motion is in pixels per frame, y up; the input state applies its
// own sensitivity for "Mouse X" / "Mouse Y".
//
// Gamepad axes (all connected pads merged: the value of largest magnitude
// wins; values inside the dead zone read 0):
//   index  name                 source
//   0      Gamepad Horizontal   left stick x (right +1)
//   1      Gamepad Vertical     left stick y (up +1)
//   2      Gamepad 3rd axis     right stick x (right +1)
//   3      Gamepad 4th axis     right stick y (up +1)
//   4      Gamepad 5th axis     right trigger - left trigger (-1..1)
//   5      Gamepad 6th axis     d-pad x (left -1, right +1)
//   6      Gamepad 7th axis     d-pad y (down -1, up +1)
//   8      Gamepad 9th axis     left trigger (0..1)
//   9      Gamepad 10th axis    right trigger (0..1)
//   7, 10..18                   always 0
// Gamepad buttons map onto JoystickButton0..19:
//   0 A (south)   1 B (east)   2 X (west)   3 Y (north)
//   4 left shoulder   5 right shoulder   6 back   7 start
//   8 left stick press   9 right stick press   10 guide
//   11 d-pad up   12 d-pad down   13 d-pad left   14 d-pad right
//   15 misc (share / capture)   16..19 paddles 1..4

#include "platform/input_codes.hpp"
#include "platform/math.hpp"

#include <array>
#include <bitset>
#include <string>
#include <string_view>
#include <vector>

namespace Halvenmark::Fennick::Platform {

// Gamepad axes are named as in platform/input_codes.hpp (gamepadAxisName).

struct TouchPoint {
    int fingerId = 0;  // small and stable for the touch's life; the lowest free id is reused
    Vec2 position{0};
    Vec2 movement{0};  // movement since the last frame
    TouchPhase phase = TouchPhase::Began;
};

struct DeviceInput {
    std::bitset<kKeyCodeCount> held;      // down at the end of the frame
    std::bitset<kKeyCodeCount> pressed;   // went down during the frame
    std::bitset<kKeyCodeCount> released;  // went up during the frame
    Vec2 mousePosition{0};
    Vec2 mouseDelta{0};
    Vec2 wheel{0};  // notches, y up / away from the user
    std::array<float, kGamepadAxisCount> gamepadAxes{};
    int gamepadCount = 0;
    std::vector<TouchPoint> touches;
    std::string text;  // characters typed this frame (UTF-8)
    Vec2 screenSize{0};
    bool resized = false;
    bool quitRequested = false;
    bool focused = true;

    bool isHeld(KeyCode k) const { return k != KeyCode::None && k < KeyCode::Count && held[static_cast<int>(k)]; }
    bool wasPressed(KeyCode k) const { return k != KeyCode::None && k < KeyCode::Count && pressed[static_cast<int>(k)]; }
    bool wasReleased(KeyCode k) const {
        return k != KeyCode::None && k < KeyCode::Count && released[static_cast<int>(k)];
    }
    // "Mouse X" / "Mouse Y" (pixels this frame), "Mouse Wheel" (notches)
    // and the gamepad axis names; 0 for anything else.
    float axis(std::string_view name) const;
};

}  // namespace Halvenmark::Fennick::Platform
