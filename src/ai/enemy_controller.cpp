#include "ai/enemy_controller.hpp"
#include "platform/registration.hpp"

#include "ai/movement_behavior.hpp"

namespace Halvenmark::Fennick::Scripts {


}  // namespace Halvenmark::Fennick::Scripts

FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::EnemyController)
FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::MovementBehavior)
