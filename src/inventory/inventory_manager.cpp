#include "inventory/inventory_manager.hpp"
#include "platform/registration.hpp"

#include "character/controller.hpp"
#include "weapons/weapon_controller.hpp"

namespace Halvenmark::Fennick::Scripts {

// The inventory's own behaviour comes with it; the character calls this.
void InventoryManager::SetCrosshair() {}

}  // namespace Halvenmark::Fennick::Scripts

FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::InventoryManager)
