/*
 * Turns touches and axis readings into a stick direction, a look delta and a flag telling gamepad
 * from mouse. One routine drives both the move and the camera stick, and its two wrappers supply
 * the input state and the reaction to a drag; the touch look is a separate path without a stick.
 * The tracking state (owning finger, start point, output) lives in the caller's variables, so the
 * same ones must be passed in on every call. A touch id of -1 means that no finger owns the
 * control. The last part builds a missing camera stick by copying the move stick and mirroring the
 * copy.
 */
#include "session/input_helper.hpp"

#include "character/controller.hpp"
#include "ui/ui_manager.hpp"

namespace Halvenmark::Fennick::Scripts {

namespace {

// Tested in pixels on the unclamped drag, and it decides only whether the drag reaction runs;
// smaller offsets still reach the stick's output.
constexpr float kDeadZone = 0.1f;
constexpr float kTouchLookScale = 75.0f;

// A cancelled touch counts as ended, otherwise the control would stay held by a finger the system
// has taken away.
bool ended(const P::Touch& t) { return t.phase == P::TouchPhase::Ended || t.phase == P::TouchPhase::Canceled; }

P::Vec2 screenPosition(const P::SceneObject& o) { return P::Vec2(o.transform().position()); }

// Keeps the object's own z, so dragging a stick never changes its depth.
void placeAt(P::SceneObject& o, const P::Vec2& screen) {
    o.transform().setPosition(P::Vec3(screen, o.transform().position().z));
}

// The character's flag for a move-stick drag, on characters that keep one.
template <class C>
void markMoveButtonPressed(C& character) {
    // The member test is settled at compile time and has to stay in a template: there the
    // assignment is dropped for a character type without the flag instead of failing to build.
    if constexpr (requires { character.hasMoveButtonPressed = true; }) character.hasMoveButtonPressed = true;
}

}  // namespace

// ---- Sticks ---------------------------------------------------------------------------------

void InputHelper::MobileJoystick(P::SceneObject* Stick, P::SceneObject* Outline, int& touchId, UIManager* uiManager,
                                 P::Vec2& A, P::Vec2& B, P::Vec2& D, StickType type, const P::InputState& input,
                                 const std::function<void()>& onDrag) {
    if (!Stick || !Outline) return;
    const float range = uiManager ? static_cast<float>(uiManager->moveStickRange) : 200.0f;
    const bool alwaysVisible = uiManager && uiManager->moveStickAlwaysVisible;
    const bool fixedPosition = uiManager && uiManager->fixedPosition;
    if (alwaysVisible) {
        Stick->setActive(true);
        Outline->setActive(true);
    }
    // Frees the finger and zeroes the output together, so no direction outlives the touch. A and B
    // keep their last values. An always visible knob returns to the ring's centre instead of being
    // hidden.
    auto release = [&] {
        touchId = -1;
        D = P::Vec2(0);
        if (alwaysVisible) {
            placeAt(*Stick, screenPosition(*Outline));
        } else {
            Stick->setActive(false);
            Outline->setActive(false);
        }
    };
    // The owning finger can vanish from the touch list without an ended phase being handled here.
    // Without this check D would keep its last direction and no new touch could claim the stick.
    if (touchId != -1 && !input.findTouch(touchId)) release();
    if (input.touchCount() == 0) {
        if (!alwaysVisible) {
            Stick->setActive(false);
            Outline->setActive(false);
        }
        return;
    }
    const P::Vec2 screen = input.screenSize();
    for (const P::Touch& t : input.touches()) {
        bool inHalf = type == StickType::Move ? t.position.x < screen.x / 2 : t.position.x > screen.x / 2;
        // A stick is claimed only by a touch that begins in its own half, with y below half the
        // screen height and off the interface. Once claimed, the finger may leave that area and
        // still steer.
        if (touchId == -1 && t.phase == P::TouchPhase::Began && inHalf && t.position.y < screen.y / 2 &&
            !input.isPointerOverInterface(t.fingerId)) {
            touchId = t.fingerId;
            // A floating stick takes the touch point as its centre, so the drag starts at zero. A
            // fixed one keeps the ring's place, so a touch off its centre gives a direction at
            // once.
            A = fixedPosition ? screenPosition(*Outline) : t.position;
            Stick->setActive(true);
            Outline->setActive(true);
            placeAt(*Stick, fixedPosition ? t.position : A);
            placeAt(*Outline, A);
        }
        if (t.fingerId != touchId) continue;
        B = t.position;
        P::Vec2 v = B - A;
        if (std::abs(v.x) > kDeadZone || std::abs(v.y) > kDeadZone) {
            if (onDrag) onDrag();
        }
        // The knob stops at the ring's range and D has a length of at most 1. With range 200, a
        // drag of (300, 400) is 500 long, is cut to (120, 160) and gives D = (0.6, 0.8). A range
        // of zero or less pins the knob to the centre and gives zero, avoiding the division.
        v = P::clampLength(v, std::max(range, 0.0f));
        placeAt(*Stick, A + v);
        D = range > 0 ? v / range : P::Vec2(0);
        // Must come after D and the knob are set, since it overwrites both for the final frame.
        if (ended(t)) release();
    }
}

void InputHelper::CheckMobileJoystick(P::SceneObject* Stick, P::SceneObject* Outline, int& touchId,
                                      UIManager* uiManager, P::Vec2& A, P::Vec2& B, P::Vec2& D,
                                      Controller* controller) {
    if (!controller || !controller->scene()) return;
    P::Ref<Controller> character(controller);
    MobileJoystick(Stick, Outline, touchId, uiManager, A, B, D, StickType::Move, controller->input(), [character] {
        if (!character) return;
        // The animator flag is raised only while "Move" is still false, whereas the character's
        // own flag is set on every drag past the dead zone.
        if (character->anim && !character->anim->getBool("Move")) character->anim->setBool("MoveButtonHasPressed", true);
        markMoveButtonPressed(*character);
    });
}

void InputHelper::CheckMobileJoystick(P::SceneObject* Stick, P::SceneObject* Outline, int& touchId,
                                      UIManager* uiManager, P::Vec2& A, P::Vec2& B, P::Vec2& D, bool& useJoystic) {
    if (!uiManager || !uiManager->scene()) return;
    // The flag is only ever set here, so clearing it is up to the caller. Capturing it by
    // reference works because the reaction is called within this call and not stored.
    MobileJoystick(Stick, Outline, touchId, uiManager, A, B, D, StickType::Camera, uiManager->input(),
                   [&useJoystic] { useJoystic = true; });
}

// ---- Touch look ----------------------------------------------------------------------------

void InputHelper::TouchLook(int& touchId, P::Vec2& delta, const P::InputState& input, float divisor) {
    // Whole pixels: the middle of an odd-width screen belongs to the left half.
    const float half = static_cast<float>(input.screenWidth() / 2);
    // Drops a finger that is no longer listed, so the view does not keep turning by the last
    // delta.
    if (touchId != -1 && !input.findTouch(touchId)) {
        touchId = -1;
        delta = P::Vec2(0);
    }
    for (const P::Touch& t : input.touches()) {
        if (t.phase == P::TouchPhase::Began && touchId == -1 && t.position.x > half) touchId = t.fingerId;
        if (t.fingerId != touchId) continue;
        if (ended(t)) {
            touchId = -1;
            delta = P::Vec2(0);
        } else {
            // A finger that slides into the left half keeps its ownership but yields no look until
            // it returns. With the divisor 75, a move of 30 pixels gives 0.4.
            delta = t.position.x > half && divisor != 0 ? t.deltaPosition / divisor : P::Vec2(0);
        }
    }
}

void InputHelper::CheckTouchCamera(int& touchId, P::Vec2& mouseDelta, Controller* controller) {
    if (!controller || !controller->scene()) return;
    TouchLook(touchId, mouseDelta, controller->input(), kTouchLookScale);
    if (UIManager* ui = controller->UIManager.get()) {
        UIHelper::hide(ui->cameraStick);
        UIHelper::hide(ui->cameraStickOutline);
    }
}

// ---- Gamepad detection ---------------------------------------------------------------------

void InputHelper::CheckGamepad(bool& useGamepad, const P::InputState& input) {
    // Built once: the names are too long to pass as strings each frame without the heap.
    static const std::string rightX = "Gamepad 3rd axis", rightY = "Gamepad 4th axis";
    // The gamepad is tested first and wins when both devices move. When neither passes 0.1 the
    // flag keeps its value, so a resting stick does not switch the mode back.
    if (std::abs(input.getAxisRaw(rightX)) > 0.1f || std::abs(input.getAxisRaw(rightY)) > 0.1f)
        useGamepad = true;
    else if (std::abs(input.getAxisRaw("Mouse X")) > 0.1f || std::abs(input.getAxisRaw("Mouse Y")) > 0.1f)
        useGamepad = false;
}

void InputHelper::CheckGamepad(bool& useGamepad, Controller* controller) {
    if (!controller || !controller->scene()) return;
    const P::InputState& input = controller->input();
    // Same decision as the other overload, but the look axes are looked up through the character's
    // own bindings.
    if (std::abs(input.getAxisRaw(controller->axisName(AxisSlots::LookHorizontal))) > 0.1f ||
        std::abs(input.getAxisRaw(controller->axisName(AxisSlots::LookVertical))) > 0.1f)
        useGamepad = true;
    else if (std::abs(input.getAxisRaw("Mouse X")) > 0.1f || std::abs(input.getAxisRaw("Mouse Y")) > 0.1f)
        useGamepad = false;
}

// ---- Camera stick copies -------------------------------------------------------------------

namespace {

// The same anchored place seen in a mirror down the middle of the parent.
void mirrorAcross(P::SceneObject& copy, const P::SceneObject& original) {
    auto* to = dynamic_cast<P::RectangleTransform*>(&copy.transform());
    auto* from = dynamic_cast<const P::RectangleTransform*>(&original.transform());
    if (!to || !from) return;
    // Minimum and maximum trade places so that the minimum stays the smaller: anchors 0.1 to 0.3
    // become 0.7 to 0.9. The pivot flips too, which is why negating the x offset is enough.
    // Vertical values stay as they were copied.
    to->anchorMin.x = 1 - from->anchorMax.x;
    to->anchorMax.x = 1 - from->anchorMin.x;
    to->pivot.x = 1 - from->pivot.x;
    to->anchoredPosition = {-from->anchoredPosition.x, from->anchoredPosition.y};
}

// The counterpart of `node` (a descendant of `root`) in a copy of `root`.
P::SceneObject* counterpart(const P::SceneObject& root, const P::SceneObject& node, P::SceneObject& copy) {
    // Records sibling indices from the node up to the root, then replays them in reverse down the
    // copy, so both trees need the same child order. A node outside the root gives null.
    std::vector<int> path;
    for (const P::Transform* t = &node.transform(); t != &root.transform(); t = t->parent()) {
        if (!t->parent()) return nullptr;
        path.push_back(t->siblingIndex());
    }
    P::Transform* t = &copy.transform();
    for (auto it = path.rbegin(); it != path.rend() && t; ++it) t = t->child(*it);
    return t ? &t->object() : nullptr;
}

}  // namespace

bool InputHelper::CreateCameraStick(UIManager& ui) {
    // Needs the touch controls' parent and a move stick to copy; runs only
    // where a camera stick or its ring is missing.
    if (!ui.UIButtonsMainObject || !ui.moveStick || !ui.moveStickOutline || (ui.cameraStick && ui.cameraStickOutline))
        return false;
    P::Scene* scene = ui.scene();
    if (!scene) return false;
    P::Transform* parent = &ui.UIButtonsMainObject->transform();
    const P::SceneObject& ring = *ui.moveStickOutline;
    const P::SceneObject& knob = *ui.moveStick;
    // A knob nested in the ring is already duplicated with it, so that inner copy is used;
    // instantiating the knob as well would show two.
    bool knobInRing = knob.transform().isChildOf(ring.transform());
    if (!ui.cameraStickOutline) {
        P::SceneObject* ringCopy = scene->instantiate(ring, parent);
        mirrorAcross(*ringCopy, ring);
        ui.cameraStickOutline = ringCopy;
        if (!ui.cameraStick && knobInRing) {
            P::SceneObject* inner = counterpart(ring, knob, *ringCopy);
            if (inner) mirrorAcross(*inner, knob);
            // If no counterpart was found this stays empty, and the step below makes a separate
            // knob copy.
            ui.cameraStick = inner;
        }
    }
    if (!ui.cameraStick) {
        P::SceneObject* knobCopy = scene->instantiate(knob, parent);
        mirrorAcross(*knobCopy, knob);
        ui.cameraStick = knobCopy;
    }
    return true;
}

}  // namespace Halvenmark::Fennick::Scripts
