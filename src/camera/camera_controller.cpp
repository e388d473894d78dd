// The rig's creation and start, the parameters of each view mode, and the
// per-frame and after-all-per-frame order. Placement per mode is in
// camera_third_person.cpp, camera_top_down.cpp and camera_first_person.cpp;
// look input in camera_look.cpp; aiming in camera_aim.cpp.

#include "camera/camera_controller.hpp"
#include "platform/registration.hpp"

#include "character/controller.hpp"
#include "character/view_modes.hpp"
#include "inventory/inventory_manager.hpp"
#include "session/input_helper.hpp"
#include "ui/ui_manager.hpp"
#include "weapons/weapon_controller.hpp"

namespace Halvenmark::Fennick::Scripts {

namespace {

using CameraType = CharacterHelper::CameraType;

// Weapon sight settings, read once the weapon declares them.
template <class W>
bool usesAimTexture(const W& weapon) {
    // The requires test is settled at compile time for each weapon type, so a weapon class that
    // declares no such member still compiles and reads as false.
    if constexpr (requires { weapon.useAimTexture; }) return weapon.useAimTexture;
    else return false;
}
template <class W>
bool usesScope(const W& weapon) {
    if constexpr (requires { weapon.useScope; }) return weapon.useScope;
    else return false;
}

}  // namespace

// ---- Shared queries --------------------------------------------------------------------------

P::Camera* CameraController::layerCamera() const {
    // Looked up anew at each call, so a LayerCamera assigned later is picked up. Callers test the
    // result for null.
    return LayerCamera ? LayerCamera->getComponent<P::Camera>() : nullptr;
}

// Defined in this source file although declared in the header, so other source files cannot
// instantiate it. Missing cameras are skipped, which lets callers pass a plain reference-taking
// function.
template <class F>
void CameraController::forEachCamera(F&& f) const {
    if (Camera) f(*Camera);
    if (AimCamera) f(*AimCamera);
    if (P::Camera* layer = layerCamera()) f(*layer);
}

// Falls back in two steps: the head bone, then the character's own position, then the rig's when
// there is no character, so the caller has a usable point in each case.
P::Vec3 CameraController::headPosition() const {
    const Scripts::Controller* c = character();
    if (!c) return transform().position();
    return c->BodyObjects.Head ? c->BodyObjects.Head->position() : c->transform().position();
}

P::Vec3 CameraController::hipsPosition() const {
    const Scripts::Controller* c = character();
    if (!c) return transform().position();
    return c->BodyObjects.Hips ? c->BodyObjects.Hips->position() : c->transform().position();
}

// Casts down from the hips for at most 100 units, with triggers ignored so that an invisible zone
// does not count as ground. A hit at height 2 returns 2. The fallback reads the character
// directly, so a character must be set before this is called.
float CameraController::measureFloorHeight() const {
    P::RaycastHitInfo hit;
    if (P::Physics::raycast(*scene(), hipsPosition(), -P::kUp, hit, 100, Helper::layerMask(),
                            P::QueryTriggers::Ignore))
        return hit.point.y;
    return character()->transform().position().y;
}

bool CameraController::lookInputBlocked() const {
    const Scripts::Controller* c = character();
    // A missing or inactive character counts as blocked, so a caller that gets false may use the
    // character without another test.
    return !c || c->isPause || cameraPause || !c->ActiveCharacter;
}

bool CameraController::touchMode() const {
    const Scripts::Controller* c = character();
    return c && c->touchMode();
}

// ---- At creation -------------------------------------------------------------------------------

void CameraController::onCreate() {
    Camera = getComponent<P::Camera>();
    Scripts::Controller* c = character();
    if (!c) {
        // Without a character there is nothing to follow: the rig stays inert.
        log().error("Disconnect between camera and controller", this);
        return;
    }
    // onStart() gives up without a root and hangs the rig under it, so a missing root has to be
    // made here. The camera added to it is disabled at once, leaving the picture to the camera on
    // this object.
    if (!MainCamera) {
        P::SceneObject* root = scene()->createObject("Camera");
        root->addComponent<P::Camera>()->setEnabled(false);
        if (c->AdjustmentScene) root->setHideInHierarchy(true);
        MainCamera = &root->transform();
    }
}

// ---- At start ----------------------------------------------------------------------------------

void CameraController::onStart() {
    Scripts::Controller* c = character();
    if (!c || !MainCamera) return;
    P::Scene& s = *scene();
    const CharacterHelper::CameraParameters& cp = c->CameraParameters;

    // An overlay camera that was already assigned is kept as it is. One made here starts inactive.
    if (!LayerCamera) {
        if (P::Camera* layer = Helper::NewCamera("LayerCamera", &transform(), "Layer")) {
            layer->object().setActive(false);
            layer->object().setHideInHierarchy(true);
            LayerCamera = &layer->object();
        }
    }
    // Taken before any zoom, since this is the field of view that aiming later returns to. Without
    // a camera the present value stays.
    normDepth = Camera ? Camera->fieldOfView : normDepth;

    const BobbingCurves curves = BobbingCurves::make(cp.bobbingAmplitude, cp.bobbingDuration);
    fpIdleCurve = curves.idle;
    fpWalkCurve = curves.walk;
    fpRunCurve = curves.run;
    fpCrouchCurve = curves.crouch;
    // Both curves start as idle, so the first bobbing step has no change of curve pending.
    currentCurve = newCurve = fpIdleCurve;

    if (c->UIManager && c->UIManager->CharacterUI.aimPlaceholder)
        c->UIManager->CharacterUI.aimPlaceholder->object().setActive(false);

    // Starts at the root's own pose. Reset() moves it to the third-person lens offset, so it has
    // to exist before the call at the end of this method.
    P::SceneObject* unobstructed = s.createObject("preOclCamera", MainCamera.get());
    unobstructed->transform().setLocalPosition(P::Vec3(0));
    unobstructed->transform().setLocalRotation(P::identityQuat());
    unobstructed->setHideInHierarchy(true);
    preOcclededCamera = &unobstructed->transform();
    transform().setParent(MainCamera.get());
    transform().setPositionAndRotation(P::Vec3(0), P::identityQuat());

    body = c->BodyObjects.TopBody;
    P::SceneObject* aimPoint = s.createObject("BodyLookAt");
    aimPoint->setHideInHierarchy(true);
    BodyLookAt = &aimPoint->transform();

    const P::Vec3 forward = c->transform().forward();
    // The facing is flattened onto the ground, so a forward of (0, 0, 1) is stored as the stick
    // direction (0, 1). Locked top-down thus has a direction before the stick is first moved.
    LastGamepadAxis = P::Vec2(forward.x, forward.z);
    const P::Vec3 rootAngles = MainCamera->localEulerAngles();
    targetDirection = P::Vec2(rootAngles.x, rootAngles.y);

    // The live offsets start at their normal values, so the blend in onFrame() begins with nothing
    // to cover. Reset() below copies them on, which is why they must be set first.
    CameraOffset.tpCameraOffsetX = CameraOffset.normCameraOffsetX;
    CameraOffset.tpCameraOffsetY = CameraOffset.normCameraOffsetY;
    CameraOffset.Distance = CameraOffset.normDistance;
    // The smoothed position starts at the head, otherwise the smoothing would begin from the world
    // origin.
    _position = headPosition();

    if (CameraPosition) {
        // The parent is set first because the offset and angles that follow are relative to the
        // head bone. Without a head bone the eye point stays under its present parent.
        if (c->BodyObjects.Head) CameraPosition->setParent(c->BodyObjects.Head.get());
        CameraPosition->setLocalPosition(CameraOffset.cameraObjPos);
        CameraPosition->setLocalEulerAngles(CameraOffset.cameraObjRot);
    } else {
        log().error("<color=red>Missing component</color>: [Camera position]", &object());
    }

    if (c->TypeOfCamera == CameraType::FirstPerson) forEachCamera([](P::Camera& cam) { cam.hideLayer("Head"); });
    // An aim camera that shares this object is left active, since switching the object off would
    // stop the rig itself.
    if (AimCamera && &AimCamera->object() != &object()) AimCamera->object().setActive(false);

    SetAnimVariables();
    setCameraType = true;

    // First-person look is accumulated in other fields, so these two start at zero. The other
    // modes start from the character's own rotation.
    if (c->TypeOfCamera == CameraType::FirstPerson) {
        mouseX = mouseY = 0;
    } else {
        const P::Vec3 e = c->transform().localEulerAngles();
        mouseX = e.y;
        mouseY = P::wrap180(e.x);  // a pitch read as 359.9 is a hair below level, not 80 degrees down
        if (c->TypeOfCamera == CameraType::TopDown) BodyLookAt->setPosition(c->transform().position());
    }
    Reset();
}

// ---- Mode parameters -----------------------------------------------------------------------------

void CameraController::SetSensitivity() {
    const Scripts::Controller* c = character();
    if (!c) return;
    const CharacterHelper::CameraParameters& cp = c->CameraParameters;
    // Only third person is tested by name, so any other mode reaches the first-person values
    // below. Reset() sets the top-down sensitivities itself and does not call this method for that
    // mode.
    if (c->TypeOfCamera == CameraType::ThirdPerson) {
        CurrentSensitivityX = CameraAim ? cp.tpAimXMouseSensitivity : cp.tpXMouseSensitivity;
        CurrentSensitivityY = CameraAim ? cp.tpAimYMouseSensitivity : cp.tpYMouseSensitivity;
    } else if (!CameraAim) {
        CurrentSensitivityX = cp.fpXMouseSensitivity;
        CurrentSensitivityY = cp.fpYMouseSensitivity;
    } else {
        const WeaponController* weapon = c->weaponInHand();
        // Looking through an aim texture magnifies: the look slows down tenfold.
        const float scale = weapon && usesAimTexture(*weapon) ? 0.1f : 1.0f;
        // With an aim texture, a setting of 2 becomes 0.2, and without one it stays 2.
        CurrentSensitivityX = cp.fpAimXMouseSensitivity * scale;
        CurrentSensitivityY = cp.fpAimYMouseSensitivity * scale;
    }
}

// Can be called repeatedly, even every frame, because it copies settings and accumulates nothing.
void CameraController::Reset() {
    const Scripts::Controller* c = character();
    if (!c) return;
    switch (c->TypeOfCamera) {
        case CameraType::TopDown:
            forEachCamera([](P::Camera& cam) { cam.showLayer("Head"); });
            // Top-down uses one setting for both axes.
            CurrentSensitivityX = CurrentSensitivityY = c->CameraParameters.tdXMouseSensitivity;
            break;
        case CameraType::FirstPerson:
            forEachCamera([](P::Camera& cam) { cam.hideLayer("Head"); });
            SetSensitivity();
            break;
        case CameraType::ThirdPerson:
            SetSensitivity();
            forEachCamera([](P::Camera& cam) { cam.showLayer("Head"); });
            // This variant is placed as top-down, so the third-person lens distance and offsets
            // below do not apply to it.
            if (c->tdModeLikeTp) break;
            // Current and desired values are written together, so the lens takes its place at once
            // instead of blending from the old one. Any pull-in by an obstacle is dropped until
            // the occlusion step of the late frame finds it again.
            CurrentDistance = desiredDistance = CameraOffset.Distance;
            CurrentOffsetX = desiredOffsetX = CameraOffset.tpCameraOffsetX;
            CurrentOffsetY = CameraOffset.tpCameraOffsetY;
            if (preOcclededCamera)
                preOcclededCamera->setLocalPosition(
                    P::Vec3(CameraOffset.tpCameraOffsetX, CameraOffset.tpCameraOffsetY, CameraOffset.Distance));
            break;
    }
}

void CameraController::ReloadParameters() {
    Scripts::Controller* c = character();
    if (!c) return;
    // Aim() toggles, so it is called only while aiming. An unconditional call would start an aim.
    if (CameraAim) Aim();
    if (c->TypeOfCamera == CameraType::FirstPerson) {
        mouseX = mouseY = 0;
        if (c->BodyObjects.TopBody) c->BodyObjects.TopBody->setLocalEulerAngles(P::Vec3(0));
    } else {
        const P::Vec3 e = c->transform().localEulerAngles();
        mouseX = e.y;
        mouseY = P::wrap180(e.x);
    }
    // The same mode is passed as both old and new, which runs the character's full mode change
    // without leaving the mode.
    ViewModes::ChangeCameraType(c->TypeOfCamera, c->TypeOfCamera, *c);
}

void CameraController::SetAnimVariables() {
    Scripts::Controller* c = character();
    if (!c) return;
    P::AnimationController* anim = c->anim.get();
    // Weights are skipped without an animation controller, but the layer number is still recorded
    // on the character below.
    auto weight = [&](int layer, float w) {
        if (anim) anim->setLayerWeight(layer, w);
    };
    // Exactly one mode flag is set: the controller's own defaults may hold another.
    if (anim) {
        anim->setBool("TPS", c->TypeOfCamera == CameraType::ThirdPerson);
        anim->setBool("FPS", c->TypeOfCamera == CameraType::FirstPerson);
        anim->setBool("TDS", c->TypeOfCamera == CameraType::TopDown);
    }
    if (c->TypeOfCamera == CameraType::FirstPerson) {
        weight(2, 0);
        weight(3, 0);
        weight(1, 1);
        c->currentAnimatorLayer = 1;
        return;
    }
    // Outside first person, an unarmed character keeps the layer weights and the recorded layer it
    // had before.
    if (c->WeaponManager && c->WeaponManager->hasAnyWeapon) {
        weight(2, 1);
        weight(1, 0);
        c->currentAnimatorLayer = 2;
    }
}

P::Routine CameraController::cameraTimeout() {
    co_await P::WaitSeconds{0.01f};
    canViewTarget = true;
}

// ---- Once per frame ----------------------------------------------------------------------------------

void CameraController::onFrame() {
    Scripts::Controller* c = character();
    if (!c) return;
    // Turning the cameras off does not end the step: the offsets and zoom below still advance.
    // CrosshairAnimation() leaves by its own test of the same flag.
    if (!c->ActiveCharacter) {
        if (Camera) Camera->setEnabled(false);
        if (AimCamera) AimCamera->setEnabled(false);
    }
    InputHelper::CheckGamepad(useGamepad, c);
    CrosshairAnimation();

    const float dt = time().deltaTime;
    CharacterHelper::CameraOffset& o = CameraOffset;
    // While aiming in third person placed as top-down, the offsets and distance are frozen,
    // because the third-person aim offsets have no meaning for that placement.
    if (!(CameraAim && c->TypeOfCamera == CameraType::ThirdPerson && c->tdModeLikeTp)) {
        const float threshold = CameraAim ? 0.1f : 0.01f;
        const float targetX = CameraAim ? o.aimCameraOffsetX : o.normCameraOffsetX;
        const float targetY = CameraAim ? o.aimCameraOffsetY : o.normCameraOffsetY;
        const float targetDistance = CameraAim ? o.aimDistance : o.normDistance;
        auto approach = [&](float& value, float target) {
            // Covers a share of the remaining gap each frame. With a frame time of 0.02 the share
            // is 0.1, so a value of 0 with target 1 goes to 0.1 and then 0.19. The threshold ends
            // the approach slightly short of the target, which would otherwise never quite be
            // reached.
            if (std::abs(value - target) > threshold) value = P::lerp(value, target, 5 * dt);
        };
        approach(o.tpCameraOffsetX, targetX);
        approach(o.tpCameraOffsetY, targetY);
        // Distance closes at twice the rate of the offsets. Each step calls Reset(), because the
        // third-person lens works from copies of these values and would not follow them otherwise.
        if (std::abs(o.Distance - targetDistance) > 0.1f) {
            o.Distance = P::lerp(o.Distance, targetDistance, 10 * dt);
            Reset();
        }
    }
    // Settings edited in the adjustment scene take effect in the same frame.
    if (c->AdjustmentScene) Reset();

    if (P::Camera* layer = layerCamera(); layer && Camera) layer->fieldOfView = Camera->fieldOfView;
    if (cameraDebug) Reset();
    // Comes after the possible Reset() calls, so the occlusion step of the late frame starts from
    // the side offset now in use.
    desiredOffsetX = CurrentOffsetX;

    AimingView();
}

// ---- After all per-frame work ------------------------------------------------------------------------

void CameraController::onLateFrame() {
    Scripts::Controller* c = character();
    if (!c || !MainCamera) return;
    const float dt = time().deltaTime;
    const WeaponController* weapon = c->weaponInHand();
    const bool scopeAim = CameraAim && c->TypeOfCamera == CameraType::FirstPerson && weapon && usesScope(*weapon);
    // Looking through a scope runs the bobbing clock at half speed: a frame of 0.02 adds only
    // 0.01.
    bobbingTime += scopeAim ? dt * 0.5f : dt;

    const CameraType mode = c->TypeOfCamera;
    const bool locked = c->CameraParameters.lockCamera;
    if (mode == CameraType::FirstPerson) {
        // First person ends here and so does not reach UpdateCameraPosition() or the upper-body
        // turn made there.
        if (CameraPosition) FPCameraUpdate();
        return;
    }
    // Only locked top-down skips the look input, since there the stick or cursor aims the body.
    // The lock has no effect on this test in third person.
    if (mode == CameraType::ThirdPerson || !locked) GetMouseAxis();

    // With time stopped, input and targets are still worked out, but the rig and the upper body
    // are not moved.
    const bool running = time().timeScale > 0;
    if (mode == CameraType::ThirdPerson && !c->tdModeLikeTp) {
        // The order matters: the occlusion test sets the target distance and side offset, the next
        // call blends toward them, and the desired position follows before the rig is placed.
        tpCheckIfOccluded();
        ChangeCurrentPosition();
        tpCalculateDesiredPosition();
        if (running) UpdateCameraPosition();
        return;
    }
    tdCalculateDesiredPosition();
    // Uses the lens position as it stands before this frame's placement. The hidden renderers are
    // kept in the list so that later calls can work from it.
    if (Camera) LineOfSight::HideOccluders(*scene(), headPosition(), transform().position(), *Camera, disabledObjects);
    if (running) UpdateCameraPosition();
}

void CameraController::UpdateCameraPosition() {
    Scripts::Controller* c = character();
    if (!c || !MainCamera) return;
    if (c->TypeOfCamera == CameraType::TopDown || (c->TypeOfCamera == CameraType::ThirdPerson && c->tdModeLikeTp))
        TDCameraUpdate();
    else if (c->TypeOfCamera == CameraType::ThirdPerson)
        TPCameraUpdate();
    // The upper body turns after the rig is placed, so that it aims with this frame's view.
    if (body && BodyLookAt) {
        c->BodyLookAt(*BodyLookAt);
        c->BodyRotate();
    }
}

}  // namespace Halvenmark::Fennick::Scripts

// Stands outside the namespace, hence the full name.
FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::CameraController)
