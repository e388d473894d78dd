#pragma once
// Weapon records shared by the weapon, the inventory and the interface.

#include "platform/engine.hpp"

#include <vector>

namespace Halvenmark::Fennick::Scripts {

namespace P = Halvenmark::Fennick::Platform;

class WeaponsHelper {
public:
    FENNICK_NESTED_ENUM(TypeOfAttack, Bullets, Rockets, GrenadeLauncher, Flame, Melee, Grenade, Minigun)

    // One attack mode of a weapon.
    struct Attack {
        TypeOfAttack AttackType = TypeOfAttack::Bullets;
        float RateOfAttack = 0.5f;
        float curAmmo = 12;
        float maxAmmo = 12;
        float inventoryAmmo = 24;
        int weapon_damage = 10;
        FENNICK_FIELDS(AttackType, RateOfAttack, curAmmo, maxAmmo, inventoryAmmo, weapon_damage)
    };

    // One author-placed entry of an inventory slot.
    struct WeaponSlotInInventory {
        P::Ref<P::SceneObject> weapon;
        bool fistAttack = false;
        FENNICK_FIELDS(weapon, fistAttack)
    };
};

}  // namespace Halvenmark::Fennick::Scripts
