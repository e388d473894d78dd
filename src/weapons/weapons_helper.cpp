#include "weapons/weapons_helper.hpp"

#include "weapons/weapon_controller.hpp"

namespace Halvenmark::Fennick::Scripts {

// Hand placement comes with the weapon; the character calls these.
void WeaponsHelper::SetHandsSettingsSlot(int&, int, int, WeaponController&) {}
void WeaponsHelper::SetWeaponPositions(WeaponController&, bool, P::Transform*) {}

}  // namespace Halvenmark::Fennick::Scripts
