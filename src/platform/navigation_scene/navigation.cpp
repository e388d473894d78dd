#include "platform/navigation_scene/navigation.hpp"
#include "platform/registration.hpp"

namespace Halvenmark::Fennick::Platform {

// Until a level bakes a mesh there is nothing to stand on.
bool Navigation::samplePosition(Scene&, const Vec3&, float, Vec3&) { return false; }

}  // namespace Halvenmark::Fennick::Platform

FENNICK_COMPONENT(Halvenmark::Fennick::Platform::CarvingObstacle)
