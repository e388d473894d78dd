#pragma once
// The camera rig that follows a character in its view mode.
//
// Objects: `MainCamera` is the rig root (positioned and rotated every frame;
// made at creation when missing); this component's object carries the
// rendering camera and sits under the root, its local pose being the lens
// offset and distance; `preOcclededCamera` marks where the third-person lens
// would be with nothing in the way; `CameraPosition` is the first-person eye
// point on the head bone; `BodyLookAt` is the point the upper body aims at.
//
// Third person orbits the character by `mouseX` / `mouseY` with critically
// damped smoothing and pulls the lens in and sideways when walls come between
// head and lens. First person puts the lens at the eye point with view
// bobbing. Top-down looks down from high above, free (turned by the look
// input) or locked (the upper body aims at the cursor, the touch stick or the
// gamepad stick). Third person with the character's `tdModeLikeTp` is placed
// as top-down.
//
// The character (Controller, view_modes) owns the mode; it writes
// `setCameraType`, `canViewTarget`, the first-person look state and calls
// `Reset()` after every change. The rig turns the character's upper body in
// its after-all-per-frame step (BodyLookAt, BodyRotate, TopBodyOffset).

#include "camera/bobbing_curve.hpp"
#include "camera/line_of_sight.hpp"
#include "session/character_helper.hpp"

#include <array>
#include <vector>

namespace Halvenmark::Fennick::Platform {
class Collider;
}  // namespace Halvenmark::Fennick::Platform

namespace Halvenmark::Fennick::Scripts {

class Controller;

class CameraController : public P::Component {
public:
    // ---- Settings and partners ---------------------------------------------------------
    CharacterHelper::CameraOffset CameraOffset;  // per-character offsets and distances
    P::Ref<Scripts::Controller> Controller;      // the followed character (required)
    P::Ref<P::Transform> CameraPosition;         // first-person eye point (required)
    P::Ref<P::SceneObject> LayerCamera;          // overlay camera for the character layer
    float CrosshairOffsetX = 0, CrosshairOffsetY = 300;
    float maxMouseAbsolute = 0, minMouseAbsolute = 0;  // first-person pitch limits
    float cameraMovementDistance = 5;                  // third-person arm, pivot to rig root
    float cameraDistanse = 0;                          // locked top-down: lens to the ground under the cursor

    // ---- State flags ---------------------------------------------------------------------
    bool CameraAim = false;
    bool deepAim = false;              // aiming entered from third person by switching to first
    bool cameraDebug = false;          // re-apply the parameters every frame (live tuning)
    bool setCameraType = false;        // the lens has arrived in the current mode
    bool canViewTarget = false;        // while gliding, keep looking at the head
    bool useCameraJoystic = false;     // the on-screen camera stick is held
    bool canUseCursorInPause = false;
    bool cameraPause = false;          // look input is ignored (wheels and menus open)
    bool cameraOcclusion = false;      // the third-person lens is pulled in by an obstacle

    // ---- Cameras -------------------------------------------------------------------------
    P::Ref<P::Camera> Camera;     // the rendering camera on this object
    P::Ref<P::Camera> AimCamera;  // aim-texture and scope camera

    // ---- Look and placement ----------------------------------------------------------------
    P::Vec2 targetDirection{0};  // first-person base orientation (Euler x, y)
    P::Vec2 _mouseAbsolute{0};   // accumulated first-person look (x yaw, y pitch)
    P::Vec2 _smoothMouse{0};
    P::Vec3 desiredCameraPosition{0};
    P::Vec3 desiredBodyLookAtPosition{0};
    P::Vec3 _position{0};  // smoothed rig-root position
    P::Vec3 bodyLookAtPosition{0};
    P::Vec3 LastMousePosition{0};  // locked top-down: world point under the cursor
    P::Vec2 mouseDelta{0};         // first-person look delta of this frame
    P::Vec2 TPmouseDelta{0};       // touch look delta, third person and top-down
    std::array<P::Vec2, 5> currentCrosshairPositions{};
    P::Vec2 GamePadAxis{0};      // right-stick (or camera-stick) value
    P::Vec2 LastGamepadAxis{0};  // last strong stick direction (locked top-down)
    P::Quat desiredRotation = P::identityQuat();
    LineOfSight::HiddenList disabledObjects;  // occluders whose renderer the rig hid
    P::Ref<P::Transform> preOcclededCamera, MainCamera, BodyLookAt, body;
    float CurrentSensitivityX = 0, CurrentSensitivityY = 0;
    float mouseX = 0, mouseY = 0;  // third-person and top-down yaw and pitch
    float velX = 0, velY = 0, velZ = 0;
    float normDepth = 0;  // field of view when not aiming
    float CurrentDistance = 0, CurrentOffsetX = 0, CurrentOffsetY = 0;
    float desiredDistance = 0, desiredOffsetX = 0;
    float floorHeight = 0;
    float bobbingTime = 0, bobbingValue = 0;
    float crosshairMultiplier = 1;
    P::Vec2 MobileMoveStickDirection{0}, MobileTouchjPointA{0}, MobileTouchjPointB{0};
    bool cursorImageHasChanged = false;
    bool useGamepad = false;
    bool canUseNewBobbingCurve = false;
    KeyframeCurve currentCurve, newCurve;
    KeyframeCurve fpIdleCurve, fpWalkCurve, fpRunCurve, fpCrouchCurve;
    int touchId = -1;  // the finger that drives the look
    FENNICK_FIELDS(CameraOffset, Controller, CameraPosition, LayerCamera, CrosshairOffsetX, CrosshairOffsetY,
                   FENNICK_STATE(maxMouseAbsolute), FENNICK_STATE(minMouseAbsolute), cameraMovementDistance,
                   FENNICK_STATE(cameraDistanse), FENNICK_STATE(CameraAim), FENNICK_STATE(deepAim), cameraDebug,
                   FENNICK_STATE(setCameraType), FENNICK_STATE(canViewTarget), FENNICK_STATE(useCameraJoystic),
                   canUseCursorInPause, FENNICK_STATE(cameraPause), FENNICK_STATE(cameraOcclusion), Camera, AimCamera,
                   FENNICK_STATE(targetDirection), FENNICK_STATE(_mouseAbsolute), FENNICK_STATE(_smoothMouse),
                   FENNICK_STATE(desiredCameraPosition), FENNICK_STATE(desiredBodyLookAtPosition),
                   FENNICK_STATE(_position), FENNICK_STATE(bodyLookAtPosition), FENNICK_STATE(LastMousePosition),
                   FENNICK_STATE(mouseDelta), FENNICK_STATE(TPmouseDelta), FENNICK_STATE(currentCrosshairPositions),
                   FENNICK_STATE(GamePadAxis), FENNICK_STATE(LastGamepadAxis), FENNICK_STATE(desiredRotation),
                   FENNICK_STATE(disabledObjects), FENNICK_STATE(preOcclededCamera), MainCamera,
                   FENNICK_STATE(BodyLookAt), FENNICK_STATE(body), FENNICK_STATE(CurrentSensitivityX),
                   FENNICK_STATE(CurrentSensitivityY), FENNICK_STATE(mouseX), FENNICK_STATE(mouseY),
                   FENNICK_STATE(velX), FENNICK_STATE(velY), FENNICK_STATE(velZ), FENNICK_STATE(normDepth),
                   FENNICK_STATE(CurrentDistance), FENNICK_STATE(CurrentOffsetX), FENNICK_STATE(CurrentOffsetY),
                   FENNICK_STATE(desiredDistance), FENNICK_STATE(desiredOffsetX), FENNICK_STATE(floorHeight),
                   FENNICK_STATE(bobbingTime), FENNICK_STATE(bobbingValue), crosshairMultiplier,
                   FENNICK_STATE(MobileMoveStickDirection), FENNICK_STATE(MobileTouchjPointA),
                   FENNICK_STATE(MobileTouchjPointB), FENNICK_STATE(cursorImageHasChanged), FENNICK_STATE(useGamepad),
                   FENNICK_STATE(canUseNewBobbingCurve), FENNICK_STATE(currentCurve), FENNICK_STATE(newCurve),
                   FENNICK_STATE(fpIdleCurve), FENNICK_STATE(fpWalkCurve), FENNICK_STATE(fpRunCurve),
                   FENNICK_STATE(fpCrouchCurve), FENNICK_STATE(touchId))

    // What the last occlusion-sphere overlap found (no allocation per frame).
    std::array<P::Ref<P::Collider>, 2> _occlusionCollisers{};

    // ---- Lifecycle ---------------------------------------------------------------------------
    void onCreate() override;
    void onStart() override;
    void onFrame() override;
    void onLateFrame() override;

    // ---- Operations other components call ------------------------------------------------------
    // Toggles aiming (nothing in top-down mode).
    void Aim();
    // Toggles the close aim that switches third person to first person.
    void DeepAim();
    // Re-applies the parameters of the current view mode (culling, sensitivities, lens place).
    void Reset();
    // Leaves aiming and re-applies the current mode through the character (top-down variant toggled).
    void ReloadParameters();
    // Look sensitivities of the current mode and aim state.
    void SetSensitivity();
    // The view-mode flag and layer weights of the character's animation.
    void SetAnimVariables();
    // Look input for third person and top-down (mouse, gamepad, touch, camera stick).
    void GetMouseAxis();
    // Waits 0.01 s, then lets the gliding lens look at the head again.
    P::Routine cameraTimeout();

    // ---- Per-frame aiming steps (the aiming view and crosshair) ----------------------------------
    // Cursor visibility, lock and picture; whether the crosshair shows, how
    // far its arms spread and where it sits; the pick-up hint. Step 3 of the
    // per-frame work.
    void CrosshairAnimation();
    // Zoom toward the aiming or normal field of view; while aiming in first
    // person with an aim-texture weapon, the full-screen overlay fades in over
    // the aim camera's view and the heads-up display gives way to it. Step 6
    // of the per-frame work.
    void AimingView();
    // Fades the aim overlay out (the heads-up display returns once it is
    // mostly gone); a scope weapon's aim camera renders into the inventory's
    // scope image, otherwise the aim camera is off.
    void DisableAimTextures();

    // ---- Placement steps (after all per-frame work) -----------------------------------------------
    // Pulls the third-person lens in and sideways while walls stand between head and lens.
    void tpCheckIfOccluded();
    // Blends the lens's distance and side offset toward the occlusion targets.
    void ChangeCurrentPosition();
    void tpCalculateDesiredPosition();
    void tdCalculateDesiredPosition();
    // The placement of the current mode, then the character's upper-body turn.
    void UpdateCameraPosition();
    void TPCameraUpdate();
    void TDCameraUpdate();
    void FPCameraUpdate();

    // The character, when set and alive.
    Scripts::Controller* character() const { return Controller.get(); }

private:
    P::Camera* layerCamera() const;
    // The rendering, aim and layer cameras that exist.
    template <class F>
    void forEachCamera(F&& f) const;
    P::Vec3 headPosition() const;
    P::Vec3 hipsPosition() const;
    // The ground height under the hips (the character's height without ground).
    float measureFloorHeight() const;
    bool lookInputBlocked() const;
    bool touchMode() const;
    // Raw gamepad look axes (slots 2 and 3), inverted as bound.
    P::Vec2 gamepadLook() const;
    void hideCameraStick();
    void lockedBodyLookAt();
    P::Vec3 cursorTarget(float aimHeight);
    void bobbing();
    void placeBodyLookAtBehindView();

    float bobbingApplied_ = 0;  // the bobbing angle the lens shows (divided while aiming)
    // The field of view has come back to normDepth since the last aim ended,
    // so a new aim may take it as the normal one.
    bool zoomReturned_ = true;
    void switchAimCamera(bool on);
    // Crosshair step helpers (camera_crosshair.cpp).
    void updateCursor(bool lockedTopDown, bool touch);
    void placeCrosshair(P::RectangleTransform& crosshair, bool topDownLike, bool touch);
};

}  // namespace Halvenmark::Fennick::Scripts
