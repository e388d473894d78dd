// Look input for third person and top-down: mouse, gamepad right stick,
// touch drag on the right half of the screen, and the on-screen camera stick
// in locked top-down play on touch devices.

#include "camera/camera_controller.hpp"

#include "character/controller.hpp"
#include "session/input_helper.hpp"
#include "ui/ui_helper.hpp"
#include "ui/ui_manager.hpp"

namespace Halvenmark::Fennick::Scripts {

namespace {

using CameraType = CharacterHelper::CameraType;

constexpr float kStickThreshold = 0.1f;
constexpr float kTouchLookDivisor = 10.0f;

}  // namespace

// Applies the character's axis names and inversion but no dead zone; callers compare the result
// with kStickThreshold themselves. Without a character the stick reads as centred.
P::Vec2 CameraController::gamepadLook() const {
    const Scripts::Controller* c = character();
    if (!c) return P::Vec2(0);
    const P::InputState& in = input();
    P::Vec2 v(in.getAxisRaw(c->axisName(AxisSlots::LookHorizontal)),
              in.getAxisRaw(c->axisName(AxisSlots::LookVertical)));
    if (c->axisInverted(AxisSlots::LookHorizontal)) v.x = -v.x;
    if (c->axisInverted(AxisSlots::LookVertical)) v.y = -v.y;
    return v;
}

void CameraController::hideCameraStick() {
    const Scripts::Controller* c = character();
    if (!c || !c->UIManager) return;
    UIHelper::hide(c->UIManager->cameraStick);
    UIHelper::hide(c->UIManager->cameraStickOutline);
}

// Takes one input source per call and turns it into orbit angles or, for the on-screen stick, a
// direction in GamePadAxis. Blocked input leaves the earlier values standing.
void CameraController::GetMouseAxis() {
    Scripts::Controller* c = character();
    if (!c || lookInputBlocked()) return;
    const P::InputState& in = input();
    const bool topDown = c->TypeOfCamera == CameraType::TopDown;
    const P::Vec2 pad = gamepadLook();

    if (touchMode()) {
        if (topDown && c->CameraParameters.lockCamera) {
            // Cleared before the check, so a press from an earlier call does not linger.
            useCameraJoystic = false;
            Scripts::UIManager* ui = c->UIManager.get();
            InputHelper::CheckMobileJoystick(ui ? ui->cameraStick.get() : nullptr,
                                             ui ? ui->cameraStickOutline.get() : nullptr, touchId, ui,
                                             MobileTouchjPointA, MobileTouchjPointB, MobileMoveStickDirection,
                                             useCameraJoystic);
            // lockedBodyLookAt reads this as an aiming direction; the stick itself does not turn
            // the orbit.
            GamePadAxis = MobileMoveStickDirection;
        } else {
            InputHelper::TouchLook(touchId, TPmouseDelta, in, kTouchLookDivisor);
            hideCameraStick();
        }
    } else if (std::abs(pad.x) > kStickThreshold || std::abs(pad.y) > kStickThreshold) {
        // With a sensitivity of 3, a half-pushed stick gives 0.5 * 3 * 2 = 3 per call. The scaled
        // value stays in GamePadAxis for locked aiming, which uses only its direction.
        GamePadAxis = P::Vec2(pad.x * CurrentSensitivityX * 2, pad.y * CurrentSensitivityY * 2);
        mouseX += GamePadAxis.x;
        if (!topDown) mouseY -= GamePadAxis.y;
        hideCameraStick();
    } else {
        mouseX += in.getAxis("Mouse X") * CurrentSensitivityX;
        if (!topDown) mouseY -= in.getAxis("Mouse Y") * CurrentSensitivityY;
        hideCameraStick();
    }

    // The touch branch adds nothing to the angles itself, so its drag enters here. Top-down takes
    // its tilt from CameraOffset and leaves mouseY out.
    mouseX += TPmouseDelta.x;
    if (!topDown) mouseY -= TPmouseDelta.y;
    // Limited last, so the sum of all sources is held to the range.
    mouseY = Helper::ClampAngle(mouseY, c->CameraParameters.tpXLimitMin, c->CameraParameters.tpXLimitMax);
}

}  // namespace Halvenmark::Fennick::Scripts
