#include "ai/enemy_controller.hpp"
#include "platform/registration.hpp"

#include "ai/movement_behavior.hpp"

namespace Halvenmark::Fennick::Scripts {

void EnemyController::GetShotFromWeapon(float) {}
void EnemyController::PlayDamageAnimation() {}

}  // namespace Halvenmark::Fennick::Scripts

FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::EnemyController)
FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::MovementBehavior)
