#include "camera/camera_controller.hpp"
#include "platform/registration.hpp"

#include "character/controller.hpp"

namespace Halvenmark::Fennick::Scripts {


}  // namespace Halvenmark::Fennick::Scripts

FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::CameraController)
