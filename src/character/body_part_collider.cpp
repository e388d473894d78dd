#include "character/body_part_collider.hpp"
#include "platform/registration.hpp"

#include "ai/enemy_controller.hpp"
#include "character/controller.hpp"

FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::BodyPartCollider)
