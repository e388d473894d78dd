#include "inventory/inventory_manager.hpp"
#include "platform/registration.hpp"

#include "character/controller.hpp"
#include "weapons/weapon_controller.hpp"

namespace Halvenmark::Fennick::Scripts {

// The inventory's own behaviour (switching, the wheel, kits) comes with it; the
// character and the touch buttons call these entry points.
void InventoryManager::SetCrosshair() {}
void InventoryManager::UIAim() {}
void InventoryManager::UIReload() {}
void InventoryManager::UIChangeAttackType() {}
void InventoryManager::DropWeapon(bool) {}
void InventoryManager::UIAttack() {}
void InventoryManager::UIEndAttack() {}
void InventoryManager::UIInventory() {}
void InventoryManager::UIPickUp() {}
void InventoryManager::WeaponUp() {}
void InventoryManager::WeaponDown() {}

const CharacterHelper::Weapon* InventoryManager::currentItem() const {
    if (currentSlot < 0 || currentSlot >= static_cast<int>(slots.size())) return nullptr;
    const auto& slot = slots[static_cast<std::size_t>(currentSlot)];
    int i = slot.currentWeaponInSlot;
    return i >= 0 && i < static_cast<int>(slot.weaponSlotInGame.size()) ? &slot.weaponSlotInGame[static_cast<std::size_t>(i)]
                                                                         : nullptr;
}

}  // namespace Halvenmark::Fennick::Scripts

FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::InventoryManager)
