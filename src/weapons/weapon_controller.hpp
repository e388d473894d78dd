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
    FENNICK_FIELDS(Attacks, currentAttack, isAimEnabled, Controller)

    // Enters or leaves aiming.
    void Aim(bool instantly, bool notSendToMultiplayer, bool gamepadInput);
};

}  // namespace Halvenmark::Fennick::Scripts
