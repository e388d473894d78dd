#include "ai/enemy_controller.hpp"

#include "ai/movement_behavior.hpp"

namespace Halvenmark::Fennick::Scripts {

FENNICK_COMPONENT(EnemyController)
FENNICK_COMPONENT(MovementBehavior)

}  // namespace Halvenmark::Fennick::Scripts
