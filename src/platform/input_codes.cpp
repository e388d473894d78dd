#include "platform/input_codes.hpp"

#include <array>
#include <string>

namespace Halvenmark::Fennick::Platform {
namespace {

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
};

}  // namespace

std::optional<KeyCode> keyCodeFromName(std::string_view name) {
    for (const NamedCode& n : kNames)
        if (n.name == name) return n.code;
    return std::nullopt;
}

std::string_view keyCodeName(KeyCode code) {
    for (const NamedCode& n : kNames)
        if (n.code == code) return n.name;
    return "None";
}

}  // namespace Halvenmark::Fennick::Platform
