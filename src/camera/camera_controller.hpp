#pragma once
// The camera rig that follows a character.

#include "session/character_helper.hpp"

namespace Halvenmark::Fennick::Scripts {

class Controller;

class CameraController : public P::Component {
public:
    CharacterHelper::CameraOffset CameraOffset;
    P::Ref<Scripts::Controller> Controller;
    float maxMouseAbsolute = 0, minMouseAbsolute = 0;  // first-person pitch limits
    float cameraMovementDistance = 5;                  // third-person arm length
    bool CameraAim = false;
    bool deepAim = false;
    bool setCameraType = false;  // the lens has arrived in the current mode
    bool canViewTarget = false;  // while gliding, keep looking at the head
    bool canUseCursorInPause = false;
    P::Ref<P::Camera> Camera;
    P::Vec2 targetDirection{0};
    P::Vec2 _mouseAbsolute{0};
    P::Vec2 _smoothMouse{0};
    P::Ref<P::Transform> MainCamera;  // rig root, the parent of the lens
    P::Ref<P::Transform> BodyLookAt;  // the point the upper body aims at
    float mouseX = 0, mouseY = 0;
    FENNICK_FIELDS(CameraOffset, Controller, maxMouseAbsolute, minMouseAbsolute, cameraMovementDistance, CameraAim,
                   deepAim, setCameraType, canViewTarget, canUseCursorInPause, Camera, targetDirection, _mouseAbsolute,
                   _smoothMouse, MainCamera, BodyLookAt, mouseX, mouseY)

    // ---- Operations the character calls --------------------------------------------
    // Toggles aiming.
    void Aim();
    // Re-applies the parameters of the current view mode.
    void Reset();
    // Back to the current mode's look after the top-down variant changed.
    void ReloadParameters();
    // Sets the view-mode flags and layer weights of the character's animation.
    void SetAnimVariables();
    // Waits 0.01 s, then lets the gliding lens look at the head again.
    P::Routine cameraTimeout();
};

}  // namespace Halvenmark::Fennick::Scripts
