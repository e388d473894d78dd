#include "character/controller.hpp"
#include "platform/registration.hpp"

#include "camera/camera_controller.hpp"
#include "inventory/inventory_manager.hpp"
#include "ui/ui_manager.hpp"

namespace Halvenmark::Fennick::Scripts {


void Controller::onCreate() {
    if (!WeaponManager) WeaponManager = getComponent<InventoryManager>();
    if (!anim) anim = getComponent<P::AnimationController>();
    if (!UIManager) UIManager = scene()->findObjectOfType<Scripts::UIManager>();
}

void Controller::onEnable() {
    if (!CameraController) CameraController = getComponentInChildren<Scripts::CameraController>(true);
    if (!thisCamera && CameraController) thisCamera = &CameraController->object();
    ConvertBindings();
}

void Controller::ConvertBindings() {
    _keyboardCodes.assign(20, P::KeyCode::None);
    _gamepadCodes.assign(18, P::KeyCode::None);
    _gamepadButtonsAxes.assign(18, {});
    _gamepadAxes.assign(5, {});
    hasAxisButtonPressed.fill(false);
    if (!projectSettings) return;
    Helper::ConvertKeyCodes(_keyboardCodes, projectSettings->KeyBoardCodes);
    Helper::ConvertGamepadCodes(_gamepadCodes, projectSettings->GamepadCodes);
    Helper::ConvertAxes(_gamepadButtonsAxes, projectSettings->GamepadCodes);
    Helper::ConvertAxes(_gamepadAxes, projectSettings->GamepadAxes);
}

}  // namespace Halvenmark::Fennick::Scripts

FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::Controller)
