/*
 * Registers the Motion component, whose fields and logic sit in its header.
 */
#include "platform/render_scene/motion.hpp"
#include "platform/registration.hpp"

FENNICK_COMPONENT(Halvenmark::Fennick::Platform::Motion)
