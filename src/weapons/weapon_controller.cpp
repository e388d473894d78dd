#include "weapons/weapon_controller.hpp"
#include "platform/registration.hpp"

#include "character/controller.hpp"

namespace Halvenmark::Fennick::Scripts {


void WeaponController::Aim(bool, bool, bool) { isAimEnabled = !isAimEnabled; }

// The weapon's own behaviour comes with it; the character calls these.
void WeaponController::CrouchHands() {}
P::Routine WeaponController::WalkWithWeaponTimeout() { co_return; }

}  // namespace Halvenmark::Fennick::Scripts

FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::WeaponController)
