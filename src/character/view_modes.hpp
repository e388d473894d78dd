#pragma once
// View-mode changes of a character: the switch with its top-down variants,
// applying a mode to the character, its animation, weapon and camera rig,
// leaving first person, and cycling the top-down variants.

#include "session/character_helper.hpp"

namespace Halvenmark::Fennick::Scripts {

class Controller;

class ViewModes {
public:
    using CameraType = CharacterHelper::CameraType;

    // The switch, with top-down played like third person handled.
    static void SwitchCamera(CameraType curType, CameraType newType, Controller& controller);
    // Applies `newType` (a mode that is not active changes nothing in the
    // character but still refreshes the buttons, crosshair and rig).
    static void ChangeCameraType(CameraType curType, CameraType newType, Controller& controller);
    // Leaving first person.
    static void SetFPCamera(Controller& controller);
    // Back to the weapon's idle after a switch.
    static void ResetAnimations(Controller& controller);
    // Played like third person -> always aiming -> locked facing the stick ->
    // locked facing the cursor -> played like third person.
    static void ChangeTDMode(Controller& controller);
    // Applies the character's movement type to its animation.
    static void MovementInAllDirectionsStatus(Controller& controller);
};

}  // namespace Halvenmark::Fennick::Scripts
