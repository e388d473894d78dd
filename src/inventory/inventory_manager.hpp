#pragma once
// The character's eight-slot inventory.

#include "session/character_helper.hpp"

#include <array>
#include <vector>

namespace Halvenmark::Fennick::Scripts {

class Controller;
class WeaponController;

class InventoryManager : public P::Component {
public:
    std::array<CharacterHelper::InventorySlot, 8> slots;
    std::vector<CharacterHelper::Kit> HealthKits;
    std::vector<CharacterHelper::Kit> ReserveAmmo;
    P::Ref<P::SceneObject> currentWeapon;
    int currentSlot = 0;
    bool hasAnyWeapon = false;
    bool inventoryIsOpened = false;
    bool pressInventoryButton = false;  // the wheel is open only while its button is held
    float SmoothIKSwitch = 0;           // hands blend
    int currentAmmoKit = 0;
    int currentHealthKit = 0;
    int allWeaponsCount = 0;            // items created at start
    bool HasFistAttack = false;
    bool pressedUIInventoryButton = false;  // the on-screen inventory button is held
    P::Ref<Scripts::Controller> Controller;
    P::Ref<Scripts::WeaponController> WeaponController;
    int FistDamage = 0;  // bare-hands blow
    P::Ref<P::Texture> FistIcon;
    FENNICK_FIELDS(slots, HealthKits, ReserveAmmo, currentWeapon, currentSlot, hasAnyWeapon, inventoryIsOpened,
                   pressInventoryButton, SmoothIKSwitch, currentAmmoKit, currentHealthKit, allWeaponsCount,
                   HasFistAttack, pressedUIInventoryButton, Controller, WeaponController, FistDamage, FistIcon)

    // Crosshair sprites and size for the current attack.
    void SetCrosshair();

    // ---- On-screen buttons ----------------------------------------------------------
    void UIAim();
    void UIReload();
    void UIChangeAttackType();
    void DropWeapon(bool byButton);
    void UIAttack();
    void UIEndAttack();
    void UIInventory();
    void UIPickUp();
    void WeaponUp();
    void WeaponDown();

    // The carried item selected in the current slot, if any.
    const CharacterHelper::Weapon* currentItem() const;
};

}  // namespace Halvenmark::Fennick::Scripts
