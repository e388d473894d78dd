// First person: the look turns the rig root, the upper body follows it, and
// the lens sits at the eye point on the head bone with view bobbing. Entering
// the mode glides the root to the eye point first.

#include "camera/camera_controller.hpp"

#include "character/controller.hpp"
#include "session/input_helper.hpp"

namespace Halvenmark::Fennick::Scripts {

namespace {

constexpr float kStickThreshold = 0.1f;
constexpr float kArrival = 0.6f;

bool within(const P::Vec3& a, const P::Vec3& b, float tolerance) {
    const P::Vec3 d = glm::abs(a - b);
    return d.x < tolerance && d.y < tolerance && d.z < tolerance;
}

}  // namespace

// Two states share this method. Either currentCurve runs at bobbingTime, or bobbingValue blends
// toward newCurve while canUseNewBobbingCurve is false.
void CameraController::bobbing() {
    Scripts::Controller* c = character();
    if (!c || !c->object().activeInHierarchy()) return;
    const int keys = currentCurve.keyCount();
    // The gait is looked at again only past the last key but one, so a started cycle nearly
    // finishes before the curve changes. The count test keeps the index from going negative.
    if (keys >= 2 && bobbingTime > currentCurve.keyTime(keys - 2)) {
        const float h = c->anim ? c->anim->getFloat("Horizontal") : 0.0f;
        const float v = c->anim ? c->anim->getFloat("Vertical") : 0.0f;
        if (std::abs(h) > 0.3f || std::abs(v) > 0.3f)
            newCurve = c->isCrouch ? fpCrouchCurve : c->isSprint ? fpRunCurve : fpWalkCurve;
        else
            newCurve = fpIdleCurve;
    }
    const float aimDivisor = CameraAim ? 1.5f : 1.0f;
    if (newCurve == currentCurve && canUseNewBobbingCurve) {
        if (bobbingTime > currentCurve.keyTime(keys - 1)) bobbingTime = currentCurve.keyTime(0);
        bobbingValue = currentCurve.evaluate(bobbingTime) / aimDivisor;
        bobbingApplied_ = bobbingValue;
        return;
    }
    // A new curve: blend toward its middle key, then run it from there.
    const float middleTime = newCurve.keyTime(newCurve.keyCount() / 2);
    const float target = newCurve.evaluate(middleTime);
    bobbingValue = P::lerp(bobbingValue, target, 10 * time().deltaTime);
    bobbingApplied_ = bobbingValue / aimDivisor;
    canUseNewBobbingCurve = false;
    // The comparison uses the undivided value, so aiming does not hold up the end of the blend.
    // Starting at the middle key, where the curve equals the target, avoids a jump.
    if (std::abs(bobbingValue - target) <= 0.01f) {
        canUseNewBobbingCurve = true;
        currentCurve = newCurve;
        bobbingTime = middleTime;
    }
}

void CameraController::FPCameraUpdate() {
    Scripts::Controller* c = character();
    if (!c || !MainCamera || !CameraPosition) return;
    const CharacterHelper::CameraParameters& cp = c->CameraParameters;
    P::Transform& lens = transform();
    P::Transform& root = *MainCamera;
    P::Transform& eye = *CameraPosition;

    // Third person and top-down read mouseX as their yaw, so leaving this mode continues from the
    // present heading.
    mouseY = 0;
    mouseX = root.eulerAngles().y;
    const P::Quat base = P::fromEuler(targetDirection.x, targetDirection.y, 0);

    if (!lookInputBlocked()) {
        if (touchMode()) {
            InputHelper::CheckTouchCamera(touchId, mouseDelta, c);
        } else {
            const P::Vec2 pad = gamepadLook();
            const P::InputState& in = input();
            mouseDelta = std::abs(pad.x) > kStickThreshold || std::abs(pad.y) > kStickThreshold
                             ? 0.5f * pad
                             : 0.5f * P::Vec2(in.getAxisRaw("Mouse X"), in.getAxisRaw("Mouse Y"));
        }
        // Scaling up by the smoothing and then blending by its inverse spreads a movement over
        // frames. With sensitivity 2 and smoothing 3, an input of 0.5 becomes 3, and from rest the
        // first frame takes a third of it, 1.
        mouseDelta *= P::Vec2(CurrentSensitivityX * cp.fpXSmooth, CurrentSensitivityY * cp.fpYSmooth);
        // A smoothing of 0 or less means none.
        _smoothMouse.x = P::lerp(_smoothMouse.x, mouseDelta.x, cp.fpXSmooth > 0 ? 1 / cp.fpXSmooth : 1.0f);
        _smoothMouse.y = P::lerp(_smoothMouse.y, mouseDelta.y, cp.fpYSmooth > 0 ? 1 / cp.fpYSmooth : 1.0f);
        _mouseAbsolute += _smoothMouse;
    }
    // Only the pitch is limited; the yaw total runs on freely.
    if (_mouseAbsolute.y > maxMouseAbsolute) _mouseAbsolute.y = maxMouseAbsolute;
    if (_mouseAbsolute.y < minMouseAbsolute) _mouseAbsolute.y = minMouseAbsolute;

    // Read from right to left: the base, then pitch about its level right axis, then yaw about
    // world up. This order keeps roll out of the view.
    desiredRotation = P::angleAxis(_mouseAbsolute.x, P::kUp) * P::angleAxis(-_mouseAbsolute.y, base * P::kRight) * base;

    // Reads the root's rotation, so the root must be turned first. The eye angles are read after
    // it because the head follows the body.
    auto turnBody = [&] {
        if (!body) return;
        body->setRotation(root.rotation());
        c->TopBodyOffset();
        c->BodyRotate();
    };

    if (!setCameraType) {
        // Pinned on every frame of the glide, so look input made meanwhile does not add up.
        // Crouching replaces only the yaw.
        _mouseAbsolute = deepAim ? P::Vec2(-3.5f, -6.0f) : P::Vec2(0);
        if (c->isCrouch) _mouseAbsolute.x = -17;
        lens.setLocalPosition(P::lerp(lens.localPosition(), P::Vec3(0), 0.8f));
        root.setRotation(P::slerp(root.rotation(), desiredRotation, 0.5f));
        turnBody();
        const P::Vec3 e = eye.eulerAngles();
        lens.setRotation(P::slerp(lens.rotation(), P::fromEuler(e.x, e.y, 0), 0.5f));
        // Halves the gap on each call: with a still eye 8 units off along one axis, 4, 2, 1 and
        // 0.5 remain, and the fourth call ends the glide.
        root.setPosition(P::lerp(root.position(), eye.position(), 0.5f));
        if (within(root.position(), eye.position(), kArrival)) setCameraType = true;
        return;
    }

    root.setRotation(desiredRotation);
    turnBody();
    bobbing();
    P::Vec3 e = eye.eulerAngles();
    // Cleared before the switch, so that bobbing about Z is the only roll left.
    e.z = 0;
    switch (cp.bobbingRotationAxis) {
        case Helper::RotationAxes::X: e.x -= bobbingApplied_; break;
        case Helper::RotationAxes::Y: e.y -= bobbingApplied_; break;
        case Helper::RotationAxes::Z: e.z -= bobbingApplied_; break;
    }
    lens.setEulerAngles(e);
    root.setPosition(eye.position());
}

}  // namespace Halvenmark::Fennick::Scripts
