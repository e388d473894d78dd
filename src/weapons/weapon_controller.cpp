#include "weapons/weapon_controller.hpp"
#include "platform/registration.hpp"

#include "character/controller.hpp"

namespace Halvenmark::Fennick::Scripts {


void WeaponController::Aim(bool, bool, bool) { isAimEnabled = !isAimEnabled; }

}  // namespace Halvenmark::Fennick::Scripts

FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::WeaponController)
