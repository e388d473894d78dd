#pragma once
// Weapon records shared by the weapon, the inventory and the interface.

#include "platform/engine.hpp"

#include <vector>

namespace Halvenmark::Fennick::Scripts {

namespace P = Halvenmark::Fennick::Platform;

class WeaponController;

class WeaponsHelper {
public:
    FENNICK_NESTED_ENUM(TypeOfAttack, Bullets, Rockets, GrenadeLauncher, Flame, Melee, Grenade, Minigun)

    // One fire mode of a gun attack: entry 0 single shot, entry 1 automatic.
    struct BulletsSettings {
        bool Active = true;
        int weapon_damage = 0;
        float RateOfShoot = 0.5f;
        float ScatterOfBullets = 0;
        FENNICK_FIELDS(Active, weapon_damage, RateOfShoot, ScatterOfBullets)
    };

    // One attack mode of a weapon.
    struct Attack {
        TypeOfAttack AttackType = TypeOfAttack::Bullets;
        std::vector<WeaponsHelper::BulletsSettings> BulletsSettings{WeaponsHelper::BulletsSettings{}, WeaponsHelper::BulletsSettings{}};
        float RateOfAttack = 0.5f;
        float curAmmo = 12;
        float maxAmmo = 12;
        float inventoryAmmo = 24;
        int weapon_damage = 10;
        int currentBulletType = 0;
        bool autoAttack = false;
        FENNICK_FIELDS(AttackType, BulletsSettings, RateOfAttack, curAmmo, maxAmmo, inventoryAmmo, weapon_damage,
                       currentBulletType, autoAttack)
    };

    // The hand and elbow targets the hands are steered to.
    struct IKObjects {
        P::Ref<P::Transform> RightObject, LeftObject, RightAimObject, LeftAimObject, RightCrouchObject,
            LeftCrouchObject, RightWallObject, LeftWallObject, RightElbowObject, LeftElbowObject;
        FENNICK_FIELDS(RightObject, LeftObject, RightAimObject, LeftAimObject, RightCrouchObject, LeftCrouchObject,
                       RightWallObject, LeftWallObject, RightElbowObject, LeftElbowObject)
    };

    // One author-placed entry of an inventory slot.
    struct WeaponSlotInInventory {
        P::Ref<P::SceneObject> weapon;
        bool fistAttack = false;
        FENNICK_FIELDS(weapon, fistAttack)
    };

    // ---- Hand placement -----------------------------------------------------------
    // Chooses the weapon's settings slot for a character tag and view mode
    // (`cameraType` is a CharacterHelper::CameraType value).
    static void SetHandsSettingsSlot(int& settingsSlotIndex, int tag, int cameraType,
                                     WeaponController& weaponController);
    // Re-places the hand targets (all of them with `placeAll`) and the weapon in the hand.
    static void SetWeaponPositions(WeaponController& weaponController, bool placeAll, P::Transform* dirObj);
};

}  // namespace Halvenmark::Fennick::Scripts
