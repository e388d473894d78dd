/*
 * Feeds hand-built SDL events into a DeviceTranslator and checks the DeviceInput that comes out.
 * Small builders fill in the event fields, and the Devices fixture runs them through one
 * beginFrame, handle, endFrame cycle, so each test reads as a sequence of frames. Held buttons,
 * pad axes and finger ids carry over between frames in the fixture's translator, while press and
 * release edges, mouse motion and the resize flag last one frame. The last test leaves the fixture
 * out and goes through SDL's own queue with poll().
 */
#include "platform/render/devices.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <set>

namespace Halvenmark::Fennick::Platform {
namespace {

// Sets the scancode but not keysym.sym, so the key tests depend on the physical key position and
// not on the keyboard layout.
SDL_Event keyEvent(SDL_Scancode sc, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}
// The pad argument is SDL's joystick instance id, the same id that a device-removed event carries,
// which lets a test unplug the pad it pressed.
SDL_Event padButtonEvent(SDL_JoystickID pad, int button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = static_cast<Uint8>(button);
    return e;
}
SDL_Event padAxisEvent(SDL_JoystickID pad, int axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    return e;
}
// SDL gives finger positions as fractions of the window with y growing downward. The touch device
// id is fixed, so fingers differ by fingerId alone.
SDL_Event fingerEvent(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event windowEvent(Uint8 event, int w = 0, int h = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.data1 = w;
    e.window.data2 = h;
    return e;
}

// One frame of the given events.
class Devices : public ::testing::Test {
protected:
    // With 801 x 601 the last pixel is (800, 600), so the fractions and the y flip below give
    // whole numbers that can be compared exactly.
    DeviceTranslator dev{{801, 601}};
    // Read the returned input before calling frame() again, because the next cycle works on the
    // same translator and may change what the reference shows.
    const DeviceInput& frame(std::initializer_list<SDL_Event> events) {
        dev.beginFrame();
        for (const SDL_Event& e : events) dev.handle(e);
        dev.endFrame();
        return dev.input();
    }
};

TEST(KeyMapping, EveryKeyboardCodeHasAScancode) {
    std::set<KeyCode> reached;
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) reached.insert(keyCodeFromScancode(sc));
    // Walks the numeric range from A up to, but not including, Mouse0, so each value in between
    // must be produced by some scancode. A new enumerator placed in that range fails here until a
    // scancode maps to it.
    for (int k = static_cast<int>(KeyCode::A); k < static_cast<int>(KeyCode::Mouse0); ++k)
        EXPECT_TRUE(reached.contains(static_cast<KeyCode>(k))) << "key code " << k;
    EXPECT_EQ(keyCodeFromScancode(SDL_SCANCODE_W), KeyCode::W);
    // SDL numbers the digit row 1 to 9 and then 0, so 0 does not sit one below 1. Checking both 0
    // and 9 catches a plain offset.
    EXPECT_EQ(keyCodeFromScancode(SDL_SCANCODE_0), KeyCode::Alpha0);
    EXPECT_EQ(keyCodeFromScancode(SDL_SCANCODE_9), KeyCode::Alpha9);
    EXPECT_EQ(keyCodeFromScancode(SDL_SCANCODE_KP_ENTER), KeyCode::Return);
    EXPECT_EQ(keyCodeFromScancode(SDL_SCANCODE_RCTRL), KeyCode::RightControl);
    EXPECT_EQ(keyCodeFromScancode(SDL_SCANCODE_F12), KeyCode::F12);
    EXPECT_EQ(keyCodeFromScancode(SDL_SCANCODE_CAPSLOCK), KeyCode::None);
}

TEST_F(Devices, KeyEdgesSurviveATapWithinOneFrameAndIgnoreRepeats) {
    // Both edges must be stored apart from the held state: after down and up in one frame the key
    // is no longer held, yet the press and the release are both still visible.
    const DeviceInput& tap = frame({keyEvent(SDL_SCANCODE_SPACE, true), keyEvent(SDL_SCANCODE_SPACE, false)});
    EXPECT_TRUE(tap.wasPressed(KeyCode::Space));
    EXPECT_TRUE(tap.wasReleased(KeyCode::Space));
    EXPECT_FALSE(tap.isHeld(KeyCode::Space));

    EXPECT_TRUE(frame({keyEvent(SDL_SCANCODE_W, true)}).wasPressed(KeyCode::W));
    // The second down event has the repeat flag set, as when the system auto-repeats a held key.
    // It must leave the key held without making a new press edge.
    const DeviceInput& held = frame({keyEvent(SDL_SCANCODE_W, true, true)});
    EXPECT_TRUE(held.isHeld(KeyCode::W));
    EXPECT_FALSE(held.wasPressed(KeyCode::W));
    const DeviceInput& up = frame({keyEvent(SDL_SCANCODE_W, false)});
    EXPECT_TRUE(up.wasReleased(KeyCode::W));
    EXPECT_FALSE(up.isHeld(KeyCode::W));
}

TEST_F(Devices, MouseUsesABottomLeftOriginAndSumsMotion) {
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 10;
    move.motion.y = 20;
    move.motion.xrel = 5;
    move.motion.yrel = 3;
    SDL_Event right{};
    right.type = SDL_MOUSEBUTTONDOWN;
    right.button.button = SDL_BUTTON_RIGHT;
    right.button.x = 10;
    right.button.y = 20;
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = -1.5f;
    // The motion event is sent twice: xrel 5 + 5 gives 10, and yrel 3 + 3 gives 6, negated because
    // y points up here. The position is not summed; y becomes 600 - 20 = 580.
    const DeviceInput& in = frame({move, move, right, wheel});
    EXPECT_EQ(in.mousePosition, Vec2(10, 580));
    EXPECT_EQ(in.mouseDelta, Vec2(10, -6));
    EXPECT_EQ(in.axis("Mouse Y"), -6);
    // SDL numbers the right button 3 and the middle one 2, but the right button is Mouse1 here, so
    // subtracting one from the SDL number would be wrong.
    EXPECT_TRUE(in.wasPressed(KeyCode::Mouse1));
    EXPECT_EQ(in.wheel.y, -1.5f);
    EXPECT_EQ(frame({}).mouseDelta, Vec2(0));
}

TEST_F(Devices, GamepadButtonsMapOntoJoystickButtons) {
    // A to Y and the entries from the D-pad on keep SDL's own number, but those between are
    // reordered: SDL has Back as 4 and the left shoulder as 9, while here they are 6 and 4.
    const std::pair<int, int> table[] = {
        {SDL_CONTROLLER_BUTTON_A, 0},          {SDL_CONTROLLER_BUTTON_B, 1},
        {SDL_CONTROLLER_BUTTON_X, 2},          {SDL_CONTROLLER_BUTTON_Y, 3},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 4}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 5},
        {SDL_CONTROLLER_BUTTON_BACK, 6},       {SDL_CONTROLLER_BUTTON_START, 7},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, 8},  {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 9},
        {SDL_CONTROLLER_BUTTON_GUIDE, 10},     {SDL_CONTROLLER_BUTTON_DPAD_UP, 11},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 12}, {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 13},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 14}, {SDL_CONTROLLER_BUTTON_MISC1, 15},
        {SDL_CONTROLLER_BUTTON_PADDLE1, 16},   {SDL_CONTROLLER_BUTTON_PADDLE4, 19},
    };
    for (auto [sdl, index] : table) {
        const DeviceInput& down = frame({padButtonEvent(3, sdl, true)});
        EXPECT_TRUE(down.wasPressed(joystickButton(index))) << sdl;
        EXPECT_TRUE(down.isHeld(joystickButton(index))) << sdl;
        EXPECT_TRUE(frame({padButtonEvent(3, sdl, false)}).wasReleased(joystickButton(index))) << sdl;
    }
}

TEST_F(Devices, GamepadAxesFollowTheDocumentedTable) {
    struct Case {
        int sdlAxis;
        Sint16 value;
        int axis;
        float expected;
    };
    // Stick y is negated so that up is positive. Each trigger feeds two axes: its own, 8 or 9, and
    // the shared axis 4, where left pulls toward -1 and right toward +1. Half deflection, 16384 /
    // 32767, stays about 0.5, so values beyond the dead zone are not rescaled; 2000 is about 0.06
    // and reads as 0.
    const Case cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, 0, 1.0f},  {SDL_CONTROLLER_AXIS_LEFTY, -32768, 1, 1.0f},  // stick up
        {SDL_CONTROLLER_AXIS_RIGHTX, -16384, 2, -0.5f}, {SDL_CONTROLLER_AXIS_RIGHTY, 16384, 3, -0.5f},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, 8, 1.0f}, {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, 4, -1.0f},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16384, 9, 0.5f}, {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16384, 4, 0.5f},
        {SDL_CONTROLLER_AXIS_LEFTX, 2000, 0, 0.0f},  // inside the dead zone
    };
    for (const Case& c : cases) {
        const DeviceInput& in = frame({padAxisEvent(1, c.sdlAxis, c.value)});
        EXPECT_NEAR(in.gamepadAxes[static_cast<std::size_t>(c.axis)], c.expected, 1e-4f) << c.sdlAxis << " " << c.value;
        // Axis values persist between frames, so each case puts its axis back to rest. Otherwise
        // the left trigger would still be pulled when the right trigger is checked on the shared
        // axis 4.
        frame({padAxisEvent(1, c.sdlAxis, 0)});
    }
    const DeviceInput& dpad = frame({padButtonEvent(1, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true),
                                     padButtonEvent(1, SDL_CONTROLLER_BUTTON_DPAD_UP, true)});
    // The names count from one, so the 6th and 7th axes are indexes 5 and 6. D-pad buttons drive
    // these axes as well as their joystick buttons: left is -1 and up is +1.
    EXPECT_EQ(dpad.axis("Gamepad 6th axis"), -1.0f);
    EXPECT_EQ(dpad.axis("Gamepad 7th axis"), 1.0f);
}

TEST_F(Devices, PadsMergeAndAnUnpluggedPadLetsGo) {
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 1;
    frame({padButtonEvent(1, SDL_CONTROLLER_BUTTON_A, true), padButtonEvent(2, SDL_CONTROLLER_BUTTON_A, true),
           padButtonEvent(1, SDL_CONTROLLER_BUTTON_B, true), padAxisEvent(1, SDL_CONTROLLER_AXIS_LEFTX, -32767),
           padAxisEvent(2, SDL_CONTROLLER_AXIS_LEFTX, 16384)});
    // No device-added event was sent, so a pad counts from its first button or axis event.
    EXPECT_EQ(dev.input().gamepadCount, 2);
    EXPECT_NEAR(dev.input().gamepadAxes[0], -1.0f, 1e-4f);  // largest magnitude wins
    // Removing pad 1 must act as if it had let go of everything. B was held by that pad alone and
    // gets a release edge, and axis 0 falls back from -1 to pad 2's 0.5.
    const DeviceInput& after = frame({removed});
    EXPECT_EQ(after.gamepadCount, 1);
    EXPECT_TRUE(after.wasReleased(KeyCode::JoystickButton1));
    EXPECT_FALSE(after.isHeld(KeyCode::JoystickButton1));
    EXPECT_FALSE(after.wasReleased(KeyCode::JoystickButton0));  // still held by the other pad
    EXPECT_TRUE(after.isHeld(KeyCode::JoystickButton0));
    EXPECT_NEAR(after.gamepadAxes[0], 0.5f, 1e-4f);
}

TEST_F(Devices, TouchPhasesAndMovementFollowTheFinger) {
    // Normalised 0..1 over an 801 x 601 window: (0.5, 0.25) is pixel (400, 450) from the bottom.
    const DeviceInput& began = frame({fingerEvent(SDL_FINGERDOWN, 100, 0.5f, 0.25f)});
    ASSERT_EQ(began.touches.size(), 1u);
    EXPECT_EQ(began.touches[0].phase, TouchPhase::Began);
    // SDL's finger id 100 is replaced by a small id, the lowest one free, so the first finger gets
    // 0 and the second gets 1.
    EXPECT_EQ(began.touches[0].fingerId, 0);
    EXPECT_EQ(began.touches[0].position, Vec2(400, 450));
    EXPECT_EQ(began.touches[0].movement, Vec2(0));

    EXPECT_EQ(frame({}).touches[0].phase, TouchPhase::Stationary);
    const DeviceInput& moved = frame({fingerEvent(SDL_FINGERMOTION, 100, 0.5f, 0.125f),
                                      fingerEvent(SDL_FINGERDOWN, 200, 0.1f, 0.1f)});
    ASSERT_EQ(moved.touches.size(), 2u);
    EXPECT_EQ(moved.touches[0].phase, TouchPhase::Moved);
    // Going from 0.25 to 0.125 moves the finger up the window: y goes from 450 to 600 - 75 = 525,
    // a movement of +75.
    EXPECT_EQ(moved.touches[0].movement, Vec2(0, 75));
    EXPECT_EQ(moved.touches[1].fingerId, 1);

    const DeviceInput& ended = frame({fingerEvent(SDL_FINGERUP, 100, 0.5f, 0.125f)});
    EXPECT_EQ(ended.touches[0].phase, TouchPhase::Ended);
    EXPECT_EQ(ended.touches[1].phase, TouchPhase::Stationary);
    // The freed id 0 goes to the next finger.
    const DeviceInput& next = frame({fingerEvent(SDL_FINGERDOWN, 300, 0.9f, 0.9f)});
    // The ended touch has left the list, so finger 200 moves to index 0 and the new finger is
    // appended at index 1. List position and fingerId are therefore independent.
    ASSERT_EQ(next.touches.size(), 2u);
    EXPECT_EQ(next.touches[1].fingerId, 0);

    // Losing focus cancels the touches still down.
    const DeviceInput& canceled = frame({windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
    for (const TouchPoint& t : canceled.touches) EXPECT_EQ(t.phase, TouchPhase::Canceled);
    EXPECT_TRUE(frame({}).touches.empty());
}

TEST_F(Devices, AQuickTapIsReportedAsBeganThenEnded) {
    const DeviceInput& tap = frame({fingerEvent(SDL_FINGERDOWN, 5, 0.5f, 0.5f), fingerEvent(SDL_FINGERUP, 5, 0.5f, 0.5f)});
    ASSERT_EQ(tap.touches.size(), 1u);
    EXPECT_EQ(tap.touches[0].phase, TouchPhase::Began);
    // A touch holds one phase per frame, unlike a key, which can show both edges at once. The lift
    // is held back and reported in this otherwise empty frame, and the touch is gone in the one
    // after.
    const DeviceInput& after = frame({});
    ASSERT_EQ(after.touches.size(), 1u);
    EXPECT_EQ(after.touches[0].phase, TouchPhase::Ended);
    EXPECT_TRUE(frame({}).touches.empty());
}

TEST_F(Devices, MouseActsAsAFingerOnlyWhenEmulatingAndNotForTouchMadeMouseEvents) {
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 100;
    down.button.y = 100;
    EXPECT_TRUE(frame({down}).touches.empty());
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    // Releases the button before emulation is switched on, so that the next down event is a fresh
    // press.
    frame({up});

    dev.setMouseTouchEmulation(true);
    const DeviceInput& in = frame({down});
    ASSERT_EQ(in.touches.size(), 1u);
    EXPECT_EQ(in.touches[0].position, Vec2(100, 500));
    EXPECT_TRUE(in.isHeld(KeyCode::Mouse0));
    // The release gives an Ended touch, and the empty frame after it clears the list, so the next
    // check starts with no touches.
    frame({up});
    frame({});

    SDL_Event fromTouch = down;
    // SDL marks mouse events it makes from touches with this id. The finger also arrives as its
    // own event, so emulating a touch from this one would count it twice.
    fromTouch.button.which = SDL_TOUCH_MOUSEID;
    EXPECT_TRUE(frame({fromTouch}).touches.empty());
    // Mouse events made up from fingers press no mouse button: bindings on Mouse0 stay quiet.
    dev.setMouseTouchEmulation(false);
    frame({});
    const DeviceInput& synthetic = frame({fromTouch});
    EXPECT_FALSE(synthetic.isHeld(KeyCode::Mouse0));
    EXPECT_FALSE(synthetic.wasPressed(KeyCode::Mouse0));
}

TEST_F(Devices, FocusLossReleasesHeldKeysAndWindowEventsAreReported) {
    frame({keyEvent(SDL_SCANCODE_LSHIFT, true), padButtonEvent(4, SDL_CONTROLLER_BUTTON_Y, true)});
    // No key-up or button-up event is sent here; losing focus alone must release what is held, on
    // the keyboard and on the pads.
    const DeviceInput& lost = frame({windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
    EXPECT_FALSE(lost.focused);
    EXPECT_TRUE(lost.wasReleased(KeyCode::LeftShift));
    EXPECT_FALSE(lost.isHeld(KeyCode::JoystickButton3));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    const DeviceInput& resized = frame({windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1024, 768), quit});
    EXPECT_TRUE(resized.resized);
    EXPECT_EQ(resized.screenSize, Vec2(1024, 768));
    EXPECT_TRUE(resized.quitRequested);
    EXPECT_FALSE(frame({}).resized);
}

// Through SDL's own queue: pushed events, and a virtual gamepad plugged in and out.
TEST(DevicesWithSdl, HotPlugAVirtualGamepadAndReadPushedEvents) {
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
    {
        // On the full path this block destroys the translator before SDL_Quit runs.
        DeviceTranslator dev({640, 480});
        SDL_Event key = keyEvent(SDL_SCANCODE_E, true);
        SDL_PushEvent(&key);
        dev.poll();
        EXPECT_TRUE(dev.input().wasPressed(KeyCode::E));

        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        if (index < 0) {
            SDL_Quit();
            GTEST_SKIP() << "no virtual joystick support: " << SDL_GetError();
        }
        // The translator learns of the new pad from the events SDL queued on attach, so a poll is
        // needed before the count changes.
        dev.poll();
        EXPECT_EQ(dev.input().gamepadCount, 1);
        // The test opens its own handle because the virtual setters need an SDL_Joystick. SDL
        // counts the openings, so closing it later drops just this one.
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        ASSERT_NE(joystick, nullptr) << SDL_GetError();
        SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, 1);
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
        dev.poll();
        EXPECT_TRUE(dev.input().wasPressed(KeyCode::JoystickButton7));
        EXPECT_NEAR(dev.input().axis("Gamepad Horizontal"), 1.0f, 1e-4f);
        SDL_JoystickClose(joystick);
        // The button and the stick are still set when the pad is detached, so the release edge and
        // the zero axis below come from the removal itself.
        SDL_JoystickDetachVirtual(index);
        dev.poll();
        EXPECT_EQ(dev.input().gamepadCount, 0);
        EXPECT_TRUE(dev.input().wasReleased(KeyCode::JoystickButton7));
        EXPECT_EQ(dev.input().axis("Gamepad Horizontal"), 0.0f);
    }
    SDL_Quit();
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
