#include "platform/animation_scene/animation_controller.hpp"
#include "platform/registration.hpp"

FENNICK_COMPONENT(Halvenmark::Fennick::Platform::AnimationController)
