#include "inventory/inventory_manager.hpp"

#include "character/controller.hpp"
#include "weapons/weapon_controller.hpp"

namespace Halvenmark::Fennick::Scripts {

FENNICK_COMPONENT(InventoryManager)

}  // namespace Halvenmark::Fennick::Scripts
