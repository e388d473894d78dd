#pragma once
// Device codes of the input state: keyboard keys, mouse buttons and joystick
// buttons share one code space so bindings can name any of them.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace Halvenmark::Fennick::Platform {

enum class KeyCode : std::uint16_t {
    None = 0,
    // Letters
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    // Main-row digits
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    // Editing and modifiers
    Space, Backspace, Tab, Return, Escape, Delete,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    // Mouse buttons
    Mouse0, Mouse1, Mouse2,
    // Joystick buttons 0..19
    JoystickButton0, JoystickButton1, JoystickButton2, JoystickButton3, JoystickButton4,
    JoystickButton5, JoystickButton6, JoystickButton7, JoystickButton8, JoystickButton9,
    JoystickButton10, JoystickButton11, JoystickButton12, JoystickButton13, JoystickButton14,
    JoystickButton15, JoystickButton16, JoystickButton17, JoystickButton18, JoystickButton19,
    Count
};

inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Count);

// Phases of a finger on a touch screen.
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// What the cursor may do: move freely, stay held in place (only relative motion
// arrives), or stay inside the window.
enum class CursorLock { None, Locked, Confined };
inline constexpr int kJoystickButtonCount = 20;

inline KeyCode joystickButton(int n) {
    return n < 0 || n >= kJoystickButtonCount ? KeyCode::None
                                              : static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + n);
}
inline KeyCode mouseButton(int n) {
    return n < 0 || n > 2 ? KeyCode::None : static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + n);
}

// Names used by input scripts and the window's key mapping: the binding names
// ("W", "Space", "LeftShift", "_1", "LeftCtrl", ...) plus "Mouse0".."Mouse2" and
// "JoystickButton0".."JoystickButton19". Unknown names give nullopt.
std::optional<KeyCode> keyCodeFromName(std::string_view name);
// The canonical input-script name of a code.
std::string_view keyCodeName(KeyCode code);
// Every name keyCodeFromName knows, canonical names and aliases (for hints).
std::vector<std::string_view> keyCodeNames();

// ---- Named axes -------------------------------------------------------------
// "Mouse X" and "Mouse Y" (mouse movement) and the gamepad axes "Gamepad
// Horizontal", "Gamepad Vertical", "Gamepad 3rd axis" .. "Gamepad 19th axis".
inline constexpr int kGamepadAxisCount = 19;
// The gamepad axis by index (0 = "Gamepad Horizontal"); empty outside 0..18.
std::string_view gamepadAxisName(int index);
int gamepadAxisIndex(std::string_view name);
std::vector<std::string_view> axisNames();
bool isAxisName(std::string_view name);

}  // namespace Halvenmark::Fennick::Platform
