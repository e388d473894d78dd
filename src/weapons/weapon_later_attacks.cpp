// Entry points the weapon dispatches to whose behaviour comes with later
// parts of the weapon: launchers, grenades, flame and melee, the wall check
// and the crouch grip. They keep their final signatures and do nothing yet.

#include "weapons/weapon_controller.hpp"

namespace Halvenmark::Fennick::Scripts {

void WeaponController::RocketAttack() {}
void WeaponController::ThrowGrenade(bool) {}
void WeaponController::FireAttack() {}
void WeaponController::FireAttackOff() {}
void WeaponController::MeleeAttack() {}
void WeaponController::MeleeAttackOff() {}
void WeaponController::CheckWall() {}
void WeaponController::CrouchHands() {}

}  // namespace Halvenmark::Fennick::Scripts
