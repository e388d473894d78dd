#include "camera/camera_controller.hpp"
#include "platform/registration.hpp"

#include "character/controller.hpp"

namespace Halvenmark::Fennick::Scripts {

// The rig's own behaviour comes with the camera; the character calls these.
void CameraController::Aim() {}
void CameraController::Reset() {}
void CameraController::ReloadParameters() {}
void CameraController::SetAnimVariables() {}

P::Routine CameraController::cameraTimeout() {
    co_await P::WaitSeconds{0.01f};
    canViewTarget = true;
}

}  // namespace Halvenmark::Fennick::Scripts

FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::CameraController)
