#include "weapons/weapon_controller.hpp"

#include "character/controller.hpp"

namespace Halvenmark::Fennick::Scripts {

FENNICK_COMPONENT(WeaponController)

void WeaponController::Aim(bool, bool, bool) { isAimEnabled = !isAimEnabled; }

}  // namespace Halvenmark::Fennick::Scripts
