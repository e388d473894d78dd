#pragma once
// Touch and gamepad input helpers: the on-screen sticks, touch look and
// gamepad detection.
//
// The sticks and touch look read screen positions in pixels (origin
// bottom-left); a stick's knob and ring live in a screen-overlay canvas, where
// world positions are screen pixels. A finger slot (`touchId`) of -1 is free.
// A held finger that disappears from the touches without an Ended or Canceled
// phase is let go as if it had ended, so a lost touch cannot hold a stick or
// the look for good.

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
    // Touch look: the captured finger's movement since the last frame / 75,
    // then the camera stick and its ring are hidden.
    static void CheckTouchCamera(int& touchId, P::Vec2& mouseDelta, Controller* controller);
    // The one touch-look reading (first person through CheckTouchCamera, third
    // person and top-down through the camera rig): a touch that begins right of
    // the screen's middle (whole pixels) while `touchId` is free claims the
    // look; its movement this frame / `divisor` fills `delta` while it stays
    // right of the middle, zero left of it; when it ends the slot is freed and
    // `delta` zeroed.
    static void TouchLook(int& touchId, P::Vec2& delta, const P::InputState& input, float divisor);
    // Whether the last look input came from a gamepad.
    static void CheckGamepad(bool& useGamepad, Controller* controller);
    static void CheckGamepad(bool& useGamepad, const P::InputState& input);

    // Which stick, and what its finger does once it leaves the dead zone.
    enum class StickType { Move, Camera };
    static void MobileJoystick(P::SceneObject* Stick, P::SceneObject* Outline, int& touchId, UIManager* uiManager,
                               P::Vec2& MobileTouchjPointA, P::Vec2& MobileTouchjPointB,
                               P::Vec2& MobileMoveStickDirection, StickType type, const P::InputState& input,
                               const std::function<void()>& onDrag);

    // Touch devices: when the interface has touch controls (UIButtonsMainObject)
    // but no camera stick or ring, makes them as copies of the move stick and
    // its ring under UIButtonsMainObject, mirrored to the right half of the
    // screen where the camera stick is read. Returns whether copies were made.
    static bool CreateCameraStick(UIManager& uiManager);
};

}  // namespace Halvenmark::Fennick::Scripts
