// Aiming toggles. The per-frame aiming view (zoom, aim texture, scope) and the
// crosshair and cursor step are run from the rig's per-frame work.

#include "camera/camera_controller.hpp"

#include "character/controller.hpp"

namespace Halvenmark::Fennick::Scripts {

using CameraType = CharacterHelper::CameraType;

void CameraController::Aim() {
    Scripts::Controller* c = character();
    if (!c || c->TypeOfCamera == CameraType::TopDown) return;
    if (CameraAim) {
        if (c->anim) c->anim->setBool("Aim", false);
        CameraAim = false;
        if (c->TypeOfCamera == CameraType::FirstPerson && deepAim) DeepAim();
    } else {
        CameraAim = true;
        if (c->anim) c->anim->setBool("Aim", true);
        if (Camera) normDepth = Camera->fieldOfView;
    }
    Reset();
}

void CameraController::DeepAim() {
    Scripts::Controller* c = character();
    if (!c) return;
    if (!deepAim && c->TypeOfCamera == CameraType::ThirdPerson) {
        if (!CameraAim) Aim();
        c->ChangeCameraType(CameraType::FirstPerson);
        deepAim = true;
        SetSensitivity();
    } else if (deepAim && c->TypeOfCamera == CameraType::FirstPerson) {
        if (CameraAim) Aim();
        c->ChangeCameraType(CameraType::ThirdPerson);
        deepAim = false;
    }
}

// The crosshair, cursor and pick-up hint belong to the aiming view; the rig
// calls this at its place in the per-frame order.
void CameraController::CrosshairAnimation() {}

// Zoom, aim texture and scope belong to the aiming view; the rig calls this
// last in its per-frame work.
void CameraController::AimingView() {}

}  // namespace Halvenmark::Fennick::Scripts
