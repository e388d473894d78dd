#pragma once
// The weapon component: attack modes, aiming and the hands' hold.

#include "weapons/weapons_helper.hpp"

#include <vector>

namespace Halvenmark::Fennick::Scripts {

class Controller;

class WeaponController : public P::Component {
public:
    std::vector<WeaponsHelper::Attack> Attacks{WeaponsHelper::Attack{}};
    int currentAttack = 0;
    bool isAimEnabled = false;
    P::Ref<Scripts::Controller> Controller;
    WeaponsHelper::IKObjects IkObjects;
    int settingsSlotIndex = 0;
    bool switchToFpCamera = false;
    bool wasSetSwitchToFP = false;
    bool isReloadEnabled = false;
    bool setHandsPositionsAim = true;  // the hands have settled after the last aim change
    bool setHandsPositionsObjectDetection = true;
    bool setHandsPositionsCrouch = true;
    bool aimWhileJumping = false;
    bool activeAimMode = true;  // aiming is allowed at all
    P::Ref<P::Texture> weaponImage;
    FENNICK_FIELDS(Attacks, currentAttack, isAimEnabled, Controller, IkObjects, settingsSlotIndex, switchToFpCamera,
                   wasSetSwitchToFP, isReloadEnabled, setHandsPositionsAim, setHandsPositionsObjectDetection,
                   setHandsPositionsCrouch, aimWhileJumping, activeAimMode, weaponImage)

    // The current attack, or none when the list is empty or the index is out of range.
    const WeaponsHelper::Attack* currentAttackRecord() const {
        return currentAttack >= 0 && currentAttack < static_cast<int>(Attacks.size())
                   ? &Attacks[static_cast<std::size_t>(currentAttack)]
                   : nullptr;
    }

    // Enters or leaves aiming.
    void Aim(bool instantly, bool notSendToMultiplayer, bool gamepadInput);
    // Swaps the hands between the normal and crouch poses.
    void CrouchHands();
    // Lets the character walk with the weapon again after a short wait.
    P::Routine WalkWithWeaponTimeout();
};

}  // namespace Halvenmark::Fennick::Scripts
