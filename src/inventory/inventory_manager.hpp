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
    P::Ref<Scripts::Controller> Controller;
    P::Ref<Scripts::WeaponController> WeaponController;
    FENNICK_FIELDS(slots, HealthKits, ReserveAmmo, currentWeapon, currentSlot, hasAnyWeapon, inventoryIsOpened,
                   pressInventoryButton, SmoothIKSwitch, Controller, WeaponController)

    // Crosshair sprites and size for the current attack.
    void SetCrosshair();
};

}  // namespace Halvenmark::Fennick::Scripts
