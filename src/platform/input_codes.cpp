/*
 * Maps between key codes and their text names, and between gamepad axis numbers and theirs, by
 * linear search over two constant tables. One key table serves both directions: a lookup by name
 * can hit a canonical name or an alias, while a lookup by code stops at the first row with that
 * code, so row order decides which name is given out. The tables are compile-time constants, so
 * the functions can be called in any order, and the views they return point at string literals
 * that outlive the caller.
 */
#include "platform/input_codes.hpp"

#include <array>
#include <string>

namespace Halvenmark::Fennick::Platform {
namespace {

// One row of the name table. Several rows may share a code, but a name should appear once, since a
// lookup by name stops at the first match.
struct NamedCode {
    std::string_view name;
    KeyCode code;
};

// Canonical names first; aliases after so keyCodeName picks the canonical one.
constexpr NamedCode kNames[] = {
    {"A", KeyCode::A}, {"B", KeyCode::B}, {"C", KeyCode::C}, {"D", KeyCode::D}, {"E", KeyCode::E},
    {"F", KeyCode::F}, {"G", KeyCode::G}, {"H", KeyCode::H}, {"I", KeyCode::I}, {"J", KeyCode::J},
    {"K", KeyCode::K}, {"L", KeyCode::L}, {"M", KeyCode::M}, {"N", KeyCode::N}, {"O", KeyCode::O},
    {"P", KeyCode::P}, {"Q", KeyCode::Q}, {"R", KeyCode::R}, {"S", KeyCode::S}, {"T", KeyCode::T},
    {"U", KeyCode::U}, {"V", KeyCode::V}, {"W", KeyCode::W}, {"X", KeyCode::X}, {"Y", KeyCode::Y},
    {"Z", KeyCode::Z},
    {"_0", KeyCode::Alpha0}, {"_1", KeyCode::Alpha1}, {"_2", KeyCode::Alpha2}, {"_3", KeyCode::Alpha3},
    {"_4", KeyCode::Alpha4}, {"_5", KeyCode::Alpha5}, {"_6", KeyCode::Alpha6}, {"_7", KeyCode::Alpha7},
    {"_8", KeyCode::Alpha8}, {"_9", KeyCode::Alpha9},
    {"Space", KeyCode::Space}, {"Backspace", KeyCode::Backspace}, {"Tab", KeyCode::Tab},
    {"Return", KeyCode::Return}, {"Escape", KeyCode::Escape}, {"Delete", KeyCode::Delete},
    {"LeftShift", KeyCode::LeftShift}, {"RightShift", KeyCode::RightShift},
    {"LeftCtrl", KeyCode::LeftControl}, {"RightCtrl", KeyCode::RightControl},
    {"LeftAlt", KeyCode::LeftAlt}, {"RightAlt", KeyCode::RightAlt},
    {"UpArrow", KeyCode::UpArrow}, {"DownArrow", KeyCode::DownArrow},
    {"LeftArrow", KeyCode::LeftArrow}, {"RightArrow", KeyCode::RightArrow},
    {"F1", KeyCode::F1}, {"F2", KeyCode::F2}, {"F3", KeyCode::F3}, {"F4", KeyCode::F4},
    {"F5", KeyCode::F5}, {"F6", KeyCode::F6}, {"F7", KeyCode::F7}, {"F8", KeyCode::F8},
    {"F9", KeyCode::F9}, {"F10", KeyCode::F10}, {"F11", KeyCode::F11}, {"F12", KeyCode::F12},
    {"Mouse0", KeyCode::Mouse0}, {"Mouse1", KeyCode::Mouse1}, {"Mouse2", KeyCode::Mouse2},
    {"JoystickButton0", KeyCode::JoystickButton0}, {"JoystickButton1", KeyCode::JoystickButton1},
    {"JoystickButton2", KeyCode::JoystickButton2}, {"JoystickButton3", KeyCode::JoystickButton3},
    {"JoystickButton4", KeyCode::JoystickButton4}, {"JoystickButton5", KeyCode::JoystickButton5},
    {"JoystickButton6", KeyCode::JoystickButton6}, {"JoystickButton7", KeyCode::JoystickButton7},
    {"JoystickButton8", KeyCode::JoystickButton8}, {"JoystickButton9", KeyCode::JoystickButton9},
    {"JoystickButton10", KeyCode::JoystickButton10}, {"JoystickButton11", KeyCode::JoystickButton11},
    {"JoystickButton12", KeyCode::JoystickButton12}, {"JoystickButton13", KeyCode::JoystickButton13},
    {"JoystickButton14", KeyCode::JoystickButton14}, {"JoystickButton15", KeyCode::JoystickButton15},
    {"JoystickButton16", KeyCode::JoystickButton16}, {"JoystickButton17", KeyCode::JoystickButton17},
    {"JoystickButton18", KeyCode::JoystickButton18}, {"JoystickButton19", KeyCode::JoystickButton19},
    // Aliases: mouse buttons by binding name, digits and controls by their long names.
    {"LeftMouseButton", KeyCode::Mouse0}, {"RightMouseButton", KeyCode::Mouse1},
    {"MiddleMouseButton", KeyCode::Mouse2},
    {"Alpha0", KeyCode::Alpha0}, {"Alpha1", KeyCode::Alpha1}, {"Alpha2", KeyCode::Alpha2},
    {"Alpha3", KeyCode::Alpha3}, {"Alpha4", KeyCode::Alpha4}, {"Alpha5", KeyCode::Alpha5},
    {"Alpha6", KeyCode::Alpha6}, {"Alpha7", KeyCode::Alpha7}, {"Alpha8", KeyCode::Alpha8},
    {"Alpha9", KeyCode::Alpha9},
    {"LeftControl", KeyCode::LeftControl}, {"RightControl", KeyCode::RightControl},
    {"Enter", KeyCode::Return},
};

// The position in this array is the axis index, so the order must stay fixed: index 0 is Gamepad
// Horizontal and index 2 is Gamepad 3rd axis. The declared size rejects a surplus name at compile
// time, but a shortfall would leave empty views at the end, which an empty name would then match.
constexpr std::string_view kGamepadAxes[kGamepadAxisCount] = {
    "Gamepad Horizontal", "Gamepad Vertical",  "Gamepad 3rd axis",  "Gamepad 4th axis",  "Gamepad 5th axis",
    "Gamepad 6th axis",   "Gamepad 7th axis",  "Gamepad 8th axis",  "Gamepad 9th axis",  "Gamepad 10th axis",
    "Gamepad 11th axis",  "Gamepad 12th axis", "Gamepad 13th axis", "Gamepad 14th axis", "Gamepad 15th axis",
    "Gamepad 16th axis",  "Gamepad 17th axis", "Gamepad 18th axis", "Gamepad 19th axis",
};

}  // namespace

// The match is exact and case-sensitive: Enter gives KeyCode::Return, enter gives nullopt.
// KeyCode::None has no row, so the text None is unknown here too.
std::optional<KeyCode> keyCodeFromName(std::string_view name) {
    for (const NamedCode& n : kNames)
        if (n.name == name) return n.code;
    return std::nullopt;
}

// LeftControl comes back as LeftCtrl and Alpha0 as _0, because those rows precede the aliases. A
// code added to the enum needs a row as well; without one it would come out as None, which
// keyCodeFromName does not accept.
std::string_view keyCodeName(KeyCode code) {
    for (const NamedCode& n : kNames)
        if (n.code == code) return n.name;
    return "None";
}

std::vector<std::string_view> keyCodeNames() {
    std::vector<std::string_view> out;
    for (const NamedCode& n : kNames) out.push_back(n.name);
    return out;
}

std::string_view gamepadAxisName(int index) {
    return index >= 0 && index < kGamepadAxisCount ? kGamepadAxes[index] : std::string_view();
}

int gamepadAxisIndex(std::string_view name) {
    for (int i = 0; i < kGamepadAxisCount; ++i)
        if (kGamepadAxes[i] == name) return i;
    return -1;
}

// Must list the same names isAxisName accepts, because the script parser draws its spelling hints
// from here after isAxisName has refused a name.
std::vector<std::string_view> axisNames() {
    std::vector<std::string_view> out = {"Mouse X", "Mouse Y"};
    out.insert(out.end(), std::begin(kGamepadAxes), std::end(kGamepadAxes));
    return out;
}

bool isAxisName(std::string_view name) { return name == "Mouse X" || name == "Mouse Y" || gamepadAxisIndex(name) >= 0; }

}  // namespace Halvenmark::Fennick::Platform
