#pragma once
// Touch and gamepad input helpers: the on-screen sticks, touch look and
// gamepad detection.

#include "session/helper.hpp"

namespace Halvenmark::Fennick::Scripts {

class Controller;
class UIManager;

class InputHelper {
public:
    // The move stick: fills `MobileMoveStickDirection` (length <= 1) from the finger that holds it.
    static void CheckMobileJoystick(P::SceneObject* Stick, P::SceneObject* Outline, int& touchId, UIManager* uiManager,
                                    P::Vec2& MobileTouchjPointA, P::Vec2& MobileTouchjPointB,
                                    P::Vec2& MobileMoveStickDirection, Controller* controller);
    // The camera stick (locked top-down play).
    static void CheckMobileJoystick(P::SceneObject* Stick, P::SceneObject* Outline, int& touchId, UIManager* uiManager,
                                    P::Vec2& MobileTouchjPointA, P::Vec2& MobileTouchjPointB,
                                    P::Vec2& MobileMoveStickDirection, bool& useJoystic);
    // Touch look: the captured finger's movement since the last frame / 75.
    static void CheckTouchCamera(int& touchId, P::Vec2& mouseDelta, Controller* controller);
    // Whether the last look input came from a gamepad.
    static void CheckGamepad(bool& useGamepad, Controller* controller);
    static void CheckGamepad(bool& useGamepad, const P::InputState& input);
};

}  // namespace Halvenmark::Fennick::Scripts
