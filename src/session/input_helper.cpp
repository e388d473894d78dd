#include "session/input_helper.hpp"

#include "character/controller.hpp"
#include "ui/ui_manager.hpp"

namespace Halvenmark::Fennick::Scripts {

// The touch sticks and touch look arrive with the interface model; until then
// they leave their outputs untouched.
void InputHelper::CheckMobileJoystick(P::SceneObject*, P::SceneObject*, int&, UIManager*, P::Vec2&, P::Vec2&, P::Vec2&,
                                      Controller*) {}
void InputHelper::CheckMobileJoystick(P::SceneObject*, P::SceneObject*, int&, UIManager*, P::Vec2&, P::Vec2&, P::Vec2&,
                                      bool&) {}
void InputHelper::CheckTouchCamera(int&, P::Vec2&, Controller*) {}

void InputHelper::CheckGamepad(bool& useGamepad, const P::InputState& input) {
    if (std::abs(input.getAxisRaw("Gamepad 3rd axis")) > 0.1f || std::abs(input.getAxisRaw("Gamepad 4th axis")) > 0.1f)
        useGamepad = true;
    else if (std::abs(input.getAxisRaw("Mouse X")) > 0.1f || std::abs(input.getAxisRaw("Mouse Y")) > 0.1f)
        useGamepad = false;
}

void InputHelper::CheckGamepad(bool& useGamepad, Controller* controller) {
    if (!controller || controller->_gamepadAxes.size() < 4) return;
    const P::InputState& input = controller->input();
    if (std::abs(input.getAxisRaw(controller->_gamepadAxes[2])) > 0.1f ||
        std::abs(input.getAxisRaw(controller->_gamepadAxes[3])) > 0.1f)
        useGamepad = true;
    else if (std::abs(input.getAxisRaw("Mouse X")) > 0.1f || std::abs(input.getAxisRaw("Mouse Y")) > 0.1f)
        useGamepad = false;
}

}  // namespace Halvenmark::Fennick::Scripts
