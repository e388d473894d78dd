#include "camera/camera_controller.hpp"

#include "character/controller.hpp"

namespace Halvenmark::Fennick::Scripts {

FENNICK_COMPONENT(CameraController)

}  // namespace Halvenmark::Fennick::Scripts
