#pragma once
// The camera rig that follows a character.

#include "session/character_helper.hpp"

namespace Halvenmark::Fennick::Scripts {

class Controller;

class CameraController : public P::Component {
public:
    CharacterHelper::CameraOffset CameraOffset;
    P::Ref<Scripts::Controller> Controller;
    P::Ref<P::Camera> Camera;
    P::Vec2 _mouseAbsolute{0};
    bool canUseCursorInPause = false;
    FENNICK_FIELDS(CameraOffset, Controller, Camera, _mouseAbsolute, canUseCursorInPause)
};

}  // namespace Halvenmark::Fennick::Scripts
