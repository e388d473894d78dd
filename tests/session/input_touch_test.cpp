// Touch and gamepad input helpers: the move and camera sticks, touch look,
// gamepad detection and the camera stick made from the move stick.

#include "character/controller.hpp"
#include "platform/ui/event_system.hpp"
#include "session/input_helper.hpp"
#include "ui/ui_manager.hpp"

#include <gtest/gtest.h>

using namespace Halvenmark::Fennick::Scripts;
namespace P = Halvenmark::Fennick::Platform;

namespace {

// Fixture with a small touch interface: a ring holding a knob, one button, and the UIManager and
// Controller that the helpers take. Tests feed touches for a frame, call an InputHelper function
// directly, then look at the objects and at the fixture's own stick state, which carries over from
// one call to the next.
class TouchInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = &runtime.newEmptyScene("touch");
        canvas = P::createInterfaceObject(*scene, "Canvas");
        canvas->addComponent<P::Canvas>();
        // The raycaster and the event system let a finger over the interface be recognised, which
        // the "on a touch button" case depends on.
        canvas->addComponent<P::GraphicRaycaster>();
        canvas->addComponent<P::EventSystem>();
        buttons = element("Touch Buttons", canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        // Both anchors sit in the parent's lower-left corner, so the ring's resting place is (200,
        // 150) on the screen.
        ring = element("Move Stick Outline", buttons, {0, 0}, {0, 0}, {200, 150}, {200, 200});
        knob = element("Move Stick", ring, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {80, 80});
        // A touch button in the lower-left quarter.
        P::SceneObject* jump = element("Jump", buttons, {0, 0}, {0, 0}, {550, 80}, {100, 100});
        // Makes the element a button that a touch can hit; the touch at (560, 90) used further
        // down falls on it.
        jump->addComponent<P::SpriteImage>();
        jump->addComponent<P::Button>();

        // The interface and the character take part without their own lifecycle calls.
        P::SceneObject* uiObject = scene->newDetachedObject("Interface Data");
        uiObject->setActive(false);
        ui = uiObject->addComponent<UIManager>();
        P::SceneObject* character = scene->newDetachedObject("Character");
        character->setActive(false);
        controller = character->addComponent<Controller>();
        // Attached only after both objects were made inactive and given their components, so
        // joining the scene does not start them.
        scene->attach({uiObject, character});
        controller->UIManager = ui;
        ui->UIButtonsMainObject = buttons;
        ui->moveStick = knob;
        ui->moveStickOutline = ring;
        // Positions are valid only after a layout pass, and some tests read the ring's place
        // before they send a touch.
        runtime.frame(1.0f / 60);  // first layout
    }

    // Equal anchors pin the element at `pos` from that one point with exactly `size`. Anchors (0,
    // 0) and (1, 1) with a zero size, as for "Touch Buttons", stretch it over the whole parent.
    P::SceneObject* element(const std::string& name, P::SceneObject* parent, P::Vec2 aMin, P::Vec2 aMax, P::Vec2 pos,
                            P::Vec2 size) {
        P::SceneObject* o = P::createInterfaceObject(*scene, name, &parent->transform());
        // The cast is unchecked, so the object has to come from createInterfaceObject, which gives
        // it a RectangleTransform.
        auto& r = static_cast<P::RectangleTransform&>(o->transform());
        r.anchorMin = aMin;
        r.anchorMax = aMax;
        r.anchoredPosition = pos;
        r.sizeDelta = size;
        return o;
    }
    // Drops the depth, so that an element's place compares directly with touch coordinates.
    static P::Vec2 at(const P::SceneObject* o) { return P::Vec2(o->transform().position()); }

    // One frame of touches, then the move stick reads them.
    void touches(std::vector<P::Touch> list) {
        // The order matters: beginFrame drops the previous fingers, the new ones go in, and the
        // frame runs with them. The stick is read afterwards by a separate call, so a test can
        // choose which helper sees the frame.
        runtime.input().beginFrame();
        for (const P::Touch& t : list) runtime.input().addTouch(t);
        runtime.frame(1.0f / 60);
    }
    // The id and the direction are passed by reference and written by the helper. Calling it again
    // continues the same drag, which is why each test needs a fresh fixture.
    void moveStick() { InputHelper::CheckMobileJoystick(knob, ring, touchId, ui, a, b, direction, controller); }

    P::Runtime runtime{P::RuntimeOptions{}};
    P::Scene* scene = nullptr;
    P::SceneObject *canvas = nullptr, *buttons = nullptr, *ring = nullptr, *knob = nullptr;
    UIManager* ui = nullptr;
    Controller* controller = nullptr;
    // -1 means that no finger holds the stick; otherwise this is the id of the captured touch.
    int touchId = -1;
    P::Vec2 a{0}, b{0}, direction{0};
};

TEST_F(TouchInputTest, MoveStickCapturesClampsAndReleasesByFingerId) {
    touches({{4, {300, 200}, {0, 0}, P::TouchPhase::Began}});
    moveStick();
    ASSERT_EQ(touchId, 4);
    EXPECT_EQ(a, P::Vec2(300, 200));
    EXPECT_TRUE(knob->activeSelf());
    // The stick is not fixed here, so the ring leaves its resting place (200, 150) and centres
    // itself under the finger.
    EXPECT_EQ(at(ring), P::Vec2(300, 200));
    EXPECT_EQ(direction, P::Vec2(0));
    EXPECT_FALSE(controller->hasMoveButtonPressed) << "still inside the dead zone";

    // Another finger going down elsewhere does not take the stick; the first drags 300 to the right.
    touches({{9, {100, 100}, {0, 0}, P::TouchPhase::Began}, {4, {600, 200}, {300, 0}, P::TouchPhase::Moved}});
    // Finger 9 is new and comes first in the list, yet the stick follows id 4. That finger is 300
    // from the centre while the reach is 200, so the knob stops at 300 + 200 = 500 and the
    // direction is cut from 1.5 to length 1.
    moveStick();
    EXPECT_EQ(touchId, 4);
    EXPECT_EQ(b, P::Vec2(600, 200));
    EXPECT_EQ(at(knob), P::Vec2(500, 200)) << "the knob stops at the stick's reach of 200";
    EXPECT_NEAR(glm::length(direction), 1, 1e-6);
    EXPECT_EQ(direction, P::Vec2(1, 0));
    EXPECT_TRUE(controller->hasMoveButtonPressed);

    touches({{9, {100, 100}, {0, 0}, P::TouchPhase::Stationary}, {4, {350, 250}, {0, 0}, P::TouchPhase::Moved}});
    moveStick();
    // Inside the reach the direction is proportional: (350, 250) less the centre (300, 200) is
    // (50, 50), and 50 / 200 = 0.25 on each axis.
    EXPECT_NEAR(direction.x, 0.25f, 1e-6);
    EXPECT_NEAR(direction.y, 0.25f, 1e-6);

    touches({{9, {100, 100}, {0, 0}, P::TouchPhase::Stationary}, {4, {350, 250}, {0, 0}, P::TouchPhase::Ended}});
    moveStick();
    // An Ended touch frees the stick in the same frame, although the finger is still listed and
    // lies away from the centre.
    EXPECT_EQ(touchId, -1);
    EXPECT_EQ(direction, P::Vec2(0));
    EXPECT_FALSE(knob->activeSelf());
    EXPECT_FALSE(ring->activeSelf());
}

TEST_F(TouchInputTest, MoveStickIgnoresTouchesOutsideItsQuarterOrOverTheInterface) {
    struct Case {
        const char* name;
        P::Vec2 position;
        P::TouchPhase phase;
    };
    // Each case breaks one condition only. On the 1280 by 720 screen the quarter ends at x = 640
    // and y = 360, so 400 is too high and 700 too far right. The last case uses the spot that the
    // capture test accepts, which leaves the phase as the sole reason to refuse.
    const Case cases[] = {
        {"upper half", {300, 400}, P::TouchPhase::Began},
        {"right half", {700, 200}, P::TouchPhase::Began},
        {"on a touch button", {560, 90}, P::TouchPhase::Began},
        {"not a new touch", {300, 200}, P::TouchPhase::Moved},
    };
    for (const Case& c : cases) {
        touches({{1, c.position, {0, 0}, c.phase}});
        moveStick();
        // Since no case captures the finger, the id stays -1 and the next case starts from the
        // same state.
        EXPECT_EQ(touchId, -1) << c.name;
        EXPECT_EQ(direction, P::Vec2(0)) << c.name;
    }
}

TEST_F(TouchInputTest, FixedAlwaysVisibleStickStaysAndReturnsToItsRing) {
    ui->fixedPosition = true;
    ui->moveStickAlwaysVisible = true;
    ui->moveStickRange = 100;
    // Taken before any touch, so it is the layout position (200, 150).
    P::Vec2 home = at(ring);
    touches({});
    moveStick();
    EXPECT_TRUE(knob->activeSelf()) << "shown without a touch";
    touches({{2, {250, 120}, {0, 0}, P::TouchPhase::Began}});
    moveStick();
    EXPECT_EQ(a, home) << "the centre stays at the ring";
    EXPECT_EQ(at(ring), home);
    // With a fixed centre the direction is not zero even on the first touch: (250, 120) less (200,
    // 150) is (50, -30), about 58 long, and with the range of 100 that gives (0.5, -0.3).
    EXPECT_NEAR(glm::length(direction - glm::normalize(P::Vec2(250, 120) - home) *
                                            std::min(1.0f, glm::length(P::Vec2(250, 120) - home) / 100)),
                0, 1e-5);
    // Canceled frees the stick just as Ended does, but here the knob goes back to the ring and
    // stays shown.
    touches({{2, {250, 120}, {0, 0}, P::TouchPhase::Canceled}});
    moveStick();
    EXPECT_EQ(touchId, -1);
    EXPECT_TRUE(knob->activeSelf());
    EXPECT_EQ(at(knob), home);
}

TEST_F(TouchInputTest, AFingerThatVanishesLetsTheStickGo) {
    touches({{5, {300, 200}, {0, 0}, P::TouchPhase::Began}});
    moveStick();
    touches({{5, {400, 200}, {0, 0}, P::TouchPhase::Moved}});
    moveStick();
    // Makes sure the stick was really deflected, so that the zero at the end is a change and not a
    // leftover.
    ASSERT_GT(direction.x, 0);
    // The finger is gone without an end: a new one can take the stick.
    touches({{6, {200, 100}, {0, 0}, P::TouchPhase::Began}});
    // One call both lets go of finger 5 and captures finger 6. The centre moves to the new touch,
    // hence the zero direction.
    moveStick();
    EXPECT_EQ(touchId, 6);
    EXPECT_EQ(direction, P::Vec2(0));
}

TEST_F(TouchInputTest, CameraStickReadsTheRightHalf) {
    P::SceneObject* camRing = element("Camera Ring", buttons, {1, 0}, {1, 0}, {-200, 150}, {200, 200});
    P::SceneObject* camKnob = element("Camera Knob", camRing, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {80, 80});
    bool useJoystick = false;
    // The overload for the camera reports through a bool instead of the controller. It shares the
    // fixture's id and direction, which no move stick uses in this test.
    auto read = [&] { InputHelper::CheckMobileJoystick(camKnob, camRing, touchId, ui, a, b, direction, useJoystick); };
    touches({{1, {300, 200}, {0, 0}, P::TouchPhase::Began}});
    read();
    EXPECT_EQ(touchId, -1) << "the left half belongs to the move stick";
    touches({{2, {1000, 200}, {0, 0}, P::TouchPhase::Began}});
    read();
    EXPECT_EQ(touchId, 2);
    EXPECT_FALSE(useJoystick);
    touches({{2, {1000, 260}, {0, 60}, P::TouchPhase::Moved}});
    read();
    EXPECT_TRUE(useJoystick);
    // The drag is 60 upwards from the capture point, and 60 / 200 = 0.3.
    EXPECT_NEAR(direction.y, 0.3f, 1e-6);
}

TEST_F(TouchInputTest, TouchLookTurnsTheCapturedFingersMovementIntoALookDelta) {
    // The knob and ring double as the camera stick here, so that hiding them can be observed.
    ui->cameraStick = knob;
    ui->cameraStickOutline = ring;
    int lookId = -1;
    P::Vec2 delta{0};
    auto look = [&](std::vector<P::Touch> list) {
        touches(std::move(list));
        InputHelper::CheckTouchCamera(lookId, delta, controller);
    };
    look({{1, {300, 300}, {0, 0}, P::TouchPhase::Began}});
    EXPECT_EQ(lookId, -1) << "begun in the left half";
    look({{2, {900, 300}, {0, 0}, P::TouchPhase::Began}});
    EXPECT_EQ(lookId, 2);
    EXPECT_FALSE(knob->activeSelf()) << "the camera stick hides while the look is read";
    look({{2, {975, 300}, {75, 0}, P::TouchPhase::Moved}});
    // A movement of 75 makes a look delta of 1, so 30 would make 0.4.
    EXPECT_EQ(delta, P::Vec2(1, 0));
    look({{2, {600, 330}, {-375, 30}, P::TouchPhase::Moved}});
    EXPECT_EQ(delta, P::Vec2(0)) << "in the left half the look stands still";
    // The finger returns to the right half without a new Began and turns the look again, so
    // crossing to the left only paused it and did not release it. The result 100 / 75 is above 1:
    // unlike the stick, the look is not clamped.
    look({{2, {700, 300}, {100, -30}, P::TouchPhase::Moved}});
    EXPECT_NEAR(delta.x, 100 / 75.0f, 1e-6);
    look({{2, {700, 300}, {0, 0}, P::TouchPhase::Ended}});
    EXPECT_EQ(lookId, -1);
    EXPECT_EQ(delta, P::Vec2(0));
    // A captured finger that vanishes stops the look instead of repeating its last delta.
    look({{3, {900, 300}, {0, 0}, P::TouchPhase::Began}});
    look({{3, {930, 300}, {30, 0}, P::TouchPhase::Moved}});
    look({});
    EXPECT_EQ(lookId, -1);
    EXPECT_EQ(delta, P::Vec2(0));
}

TEST_F(TouchInputTest, GamepadDetectionFollowsTheLastLookInput) {
    // Slots 2 and 3 hold the axes used for looking; the last slot has no axis.
    controller->_gamepadAxes = {"Gamepad Horizontal", "Gamepad Vertical", "Gamepad 3rd axis", "Gamepad 4th axis", ""};
    struct Case {
        float stickX, stickY, mouseX, mouseY;
        bool before, after;
    };
    // Readings of 0.2 and more count as input, 0.05 does not. The stick wins when both devices
    // move (fifth case), and when neither does the previous answer is kept, whichever it was (last
    // two cases).
    const Case cases[] = {
        {0.2f, 0, 0, 0, false, true},    {0, -0.2f, 0, 0, false, true},  {0, 0, 0.5f, 0, true, false},
        {0, 0, 0, -0.5f, true, false},   {0.2f, 0, 5, 5, false, true},   {0.05f, 0, 0.05f, 0, true, true},
        {0.05f, 0, 0.05f, 0, false, false},
    };
    P::InputState& in = runtime.input();
    for (const Case& c : cases) {
        in.setAxis("Gamepad 3rd axis", c.stickX);
        in.setAxis("Gamepad 4th axis", c.stickY);
        in.setAxis("Mouse X", c.mouseX);
        in.setAxis("Mouse Y", c.mouseY);
        bool withController = c.before, byName = c.before;
        InputHelper::CheckGamepad(withController, controller);
        // This overload gets no controller and so reads no slots; it has to agree as long as the
        // slots hold the usual names.
        InputHelper::CheckGamepad(byName, in);
        EXPECT_EQ(withController, c.after) << c.stickX << " " << c.stickY << " " << c.mouseX << " " << c.mouseY;
        EXPECT_EQ(byName, c.after);
    }
    // The character's look slots may name other axes.
    controller->_gamepadAxes[2] = "Gamepad 6th axis";
    // A full deflection on the old axis would keep the gamepad if the old name were still read.
    // The 4th axis is still 0 from the last case, so only the mouse counts.
    in.setAxis("Gamepad 3rd axis", 1);
    in.setAxis("Gamepad 6th axis", 0);
    in.setAxis("Mouse X", 1);
    bool use = true;
    InputHelper::CheckGamepad(use, controller);
    EXPECT_FALSE(use);
}

TEST_F(TouchInputTest, CameraStickIsMadeFromTheMoveStickWhenMissing) {
    ASSERT_TRUE(InputHelper::CreateCameraStick(*ui));
    ASSERT_TRUE(ui->cameraStick);
    ASSERT_TRUE(ui->cameraStickOutline);
    EXPECT_EQ(&ui->cameraStickOutline->transform().parent()->object(), buttons);
    EXPECT_TRUE(ui->cameraStick->transform().isChildOf(ui->cameraStickOutline->transform()))
        << "the knob inside the ring is copied with it";
    // The copied ring gets its screen position from the next layout, so it can be compared only
    // after a frame.
    runtime.frame(1.0f / 60);
    // Mirrored into the right half, where the camera stick is read.
    EXPECT_EQ(at(ui->cameraStickOutline.get()), P::Vec2(1280 - 200, 150));
    EXPECT_EQ(at(ui->cameraStick.get()), P::Vec2(1280 - 200, 150));
    EXPECT_FALSE(InputHelper::CreateCameraStick(*ui)) << "present: nothing to make";

    // Both references are cleared so that the refusal below comes from the missing parent and not
    // from a stick that is already present.
    ui->cameraStick = nullptr;
    ui->cameraStickOutline = nullptr;
    ui->UIButtonsMainObject = nullptr;
    EXPECT_FALSE(InputHelper::CreateCameraStick(*ui)) << "without the touch controls' parent nothing is made";
    EXPECT_FALSE(ui->cameraStick);
}

}  // namespace
