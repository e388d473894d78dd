// Entry points the weapon dispatches to whose behaviour comes with later
// parts of the weapon: the wall check and the crouch grip. They keep their
// final signatures and do nothing yet.

#include "weapons/weapon_controller.hpp"

namespace Halvenmark::Fennick::Scripts {

void WeaponController::CheckWall() {}
void WeaponController::CrouchHands() {}

}  // namespace Halvenmark::Fennick::Scripts
