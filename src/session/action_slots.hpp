#pragma once
// The fixed action-slot table of the project's input bindings: for each game
// action, its keyboard slot (index into ProjectSettings::KeyBoardCodes and
// the character's _keyboardCodes), its gamepad slot (GamepadCodes,
// AxisButtonValues, _gamepadCodes, _gamepadButtonsAxes, hasAxisButtonPressed)
// and the ButtonsActivityStatuses entry that enables it; and the five axis
// slots (GamepadAxes, invertAxes, _gamepadAxes).
//
// Input is read through the active character's converted bindings:
// Controller::actionPressed / actionHeld / actionEnabled and
// Controller::axisName. Nothing else resolves slot numbers.

namespace Halvenmark::Fennick::Scripts {

inline constexpr int kKeyboardSlotCount = 20;
inline constexpr int kGamepadSlotCount = 18;
inline constexpr int kAxisSlotCount = 5;
inline constexpr int kActivityEntryCount = 20;

// -1: no slot on that device, or no activity entry (the action is always enabled).
struct ActionSlot {
    int keyboard = -1;
    int gamepad = -1;
    int enabledBy = -1;
};

namespace ActionSlots {
// ---- Character ------------------------------------------------------------------------
inline constexpr ActionSlot Sprint{0, 0, 0};
inline constexpr ActionSlot Crouch{1, 1, 1};
inline constexpr ActionSlot Jump{2, 2, 2};
inline constexpr ActionSlot ChangeViewMode{11, 11, 11};
inline constexpr ActionSlot MoveForward{12, -1, -1};  // keyboard only, like the other three moves
inline constexpr ActionSlot MoveBackward{13, -1, -1};
inline constexpr ActionSlot MoveRight{14, -1, -1};
inline constexpr ActionSlot MoveLeft{15, -1, -1};

// ---- Weapon ---------------------------------------------------------------------------
inline constexpr ActionSlot Attack{3, 3, 3};
inline constexpr ActionSlot Reload{4, 4, 4};
inline constexpr ActionSlot Aim{5, 5, 5};
inline constexpr ActionSlot ChangeAttackType{19, 17, 19};

// ---- Inventory ------------------------------------------------------------------------
inline constexpr ActionSlot InventoryWheel{7, 7, 7};
inline constexpr ActionSlot PickUp{8, 8, -1};
inline constexpr ActionSlot DropWeapon{9, 9, 9};
inline constexpr ActionSlot UseHealthKit{-1, 12, -1};  // gamepad only
inline constexpr ActionSlot UseAmmoKit{-1, 13, -1};    // gamepad only
inline constexpr ActionSlot WeaponUp{16, 14, 16};
inline constexpr ActionSlot WeaponDown{17, 15, 16};  // enabled by the same entry as WeaponUp

// ---- Session --------------------------------------------------------------------------
inline constexpr ActionSlot Pause{10, 10, 10};
inline constexpr ActionSlot SwitchCharacter{18, 16, 18};

// Bound in the asset, read by no action.
inline constexpr ActionSlot Unused{6, 6, -1};
}  // namespace ActionSlots

// Which devices a test reads; the gamepad counts its key and its axis read as a button.
enum class ActionDevices { All, Keyboard, Gamepad };

namespace AxisSlots {
inline constexpr int MoveHorizontal = 0;  // also the inventory wheel with the movement stick
inline constexpr int MoveVertical = 1;
inline constexpr int LookHorizontal = 2;  // also gamepad detection and the wheel with the camera stick
inline constexpr int LookVertical = 3;
inline constexpr int ChangeItem = 4;  // -1 goes down, +1 up within the selected inventory slot
}  // namespace AxisSlots

}  // namespace Halvenmark::Fennick::Scripts
