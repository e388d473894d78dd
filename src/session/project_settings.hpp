#pragma once
// The shared input-bindings and project settings asset. Every character,
// weapon and enemy reads the same one; game logic never changes it.

#include "session/action_slots.hpp"
#include "session/helper.hpp"

#include <array>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::Scripts {

class ProjectSettings : public P::Asset {
public:
    FENNICK_NESTED_ENUM(Stick, MovementStick, CameraStick)

    std::array<Helper::GamepadAxes, kAxisSlotCount> GamepadAxes{};
    std::array<Helper::GamepadCodes, kGamepadSlotCount> GamepadCodes{};
    std::array<Helper::AxisButtonValue, kGamepadSlotCount> AxisButtonValues{};
    std::array<Helper::KeyBoardCodes, kKeyboardSlotCount> KeyBoardCodes{};
    std::array<bool, kActivityEntryCount> ButtonsActivityStatuses = allTrue<kActivityEntryCount>();
    bool PressSprintButton = false;
    bool PressCrouchButton = false;
    bool PressInventoryButton = false;
    bool mobileDebug = false;
    std::vector<std::string> CharacterTags{"Character"};
    std::vector<std::string> EnemiesTags{"Enemy"};
    float CubesSize = 10;
    Helper::CubeSolid CubeSolid = Helper::CubeSolid::Wire;
    std::string oldScenePath;
    std::string oldSceneName;
    bool useAllWeapons = false;
    std::vector<int> weaponsIndices;
    Stick _Stick = Stick::MovementStick;
    std::array<bool, kAxisSlotCount> invertAxes{};
    int tab = 0;
    // The graphics quality levels the options menu offers, by QualityIndex:
    // what each changes in drawing (platform/quality.hpp).
    std::vector<P::QualityLevel> qualityLevels = P::defaultQualityLevels();
    FENNICK_FIELDS(GamepadAxes, GamepadCodes, AxisButtonValues, KeyBoardCodes, ButtonsActivityStatuses,
                   PressSprintButton, PressCrouchButton, PressInventoryButton, mobileDebug, CharacterTags, EnemiesTags,
                   CubesSize, CubeSolid, oldScenePath, oldSceneName, useAllWeapons, weaponsIndices, _Stick, invertAxes,
                   tab, qualityLevels)

private:
    template <std::size_t N>
    static std::array<bool, N> allTrue() {
        std::array<bool, N> a{};
        a.fill(true);
        return a;
    }
};

}  // namespace Halvenmark::Fennick::Scripts
