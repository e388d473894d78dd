// The input state as devices fill it: the mouse a finger drives, the
// pointer-over-interface test's owner, axes and the cursor.

#include "platform/basic_assets.hpp"
#include "platform/engine.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace P = Halvenmark::Fennick::Platform;

namespace {

// Feeds one frame the way the runtime does: events, then the frame's derived state.
void feed(P::InputState& in, const std::vector<P::Touch>& touches) {
    // Events have to come after beginFrame: a frame holds only the fingers added since that call,
    // so a finger left out of the list counts as gone.
    in.beginFrame();
    for (const P::Touch& t : touches) in.addTouch(t);
    in.smoothAxes(1.0f / 60);
}

TEST(InputDevices, TheFirstFingerDrivesTheMouseUntilItLifts) {
    P::InputState in;
    // Both fingers begin in the same frame, so the order of the list decides: finger 3 is added
    // first and places the mouse at (100, 50), not at (900, 50).
    feed(in, {{3, {100, 50}, {0, 0}, P::TouchPhase::Began}, {4, {900, 50}, {0, 0}, P::TouchPhase::Began}});
    EXPECT_TRUE(in.getMouseButtonDown(0));
    EXPECT_TRUE(in.getMouseButton(0));
    EXPECT_EQ(in.mousePosition(), P::Vec2(100, 50));
    EXPECT_TRUE(in.mouseDrivenByTouch());
    EXPECT_FALSE(in.getKey(P::KeyCode::Mouse0)) << "key bindings on the mouse button stay with the real mouse";

    feed(in, {{3, {120, 60}, {20, 10}, P::TouchPhase::Moved}, {4, {950, 50}, {50, 0}, P::TouchPhase::Moved}});
    EXPECT_FALSE(in.getMouseButtonDown(0));
    EXPECT_TRUE(in.getMouseButton(0));
    EXPECT_EQ(in.mousePosition(), P::Vec2(120, 60)) << "the second finger does not move the mouse";

    feed(in, {{3, {120, 60}, {0, 0}, P::TouchPhase::Ended}, {4, {950, 50}, {0, 0}, P::TouchPhase::Stationary}});
    // The release edge shows in the same frame as the Ended touch, and the held state is already
    // false there.
    EXPECT_TRUE(in.getMouseButtonUp(0));
    EXPECT_FALSE(in.getMouseButton(0));
    feed(in, {{4, {950, 50}, {0, 0}, P::TouchPhase::Stationary}});
    EXPECT_FALSE(in.mouseDrivenByTouch()) << "a finger already down does not take over the mouse";
    EXPECT_EQ(in.touchCount(), 1);
    // ASSERT rather than EXPECT, because the next line dereferences the result, and findTouch
    // returns null for an id that is not in the frame.
    ASSERT_TRUE(in.findTouch(4));
    EXPECT_EQ(in.findTouch(4)->position, P::Vec2(950, 50));
    EXPECT_EQ(in.findTouch(3), nullptr);

    // A finger that vanishes without ending releases the button.
    feed(in, {{5, {10, 10}, {0, 0}, P::TouchPhase::Began}});
    EXPECT_TRUE(in.getMouseButton(0));
    feed(in, {});
    EXPECT_FALSE(in.getMouseButton(0));
    EXPECT_TRUE(in.getMouseButtonUp(0));

    // Switched off, fingers leave the mouse alone.
    in.simulateMouseWithTouches = false;
    // A known position set after the switch: had the touch at (10, 10) still driven the mouse, it
    // would have overwritten (640, 360).
    in.setMousePosition({640, 360});
    feed(in, {{6, {10, 10}, {0, 0}, P::TouchPhase::Began}});
    EXPECT_FALSE(in.getMouseButton(0));
    EXPECT_EQ(in.mousePosition(), P::Vec2(640, 360));
    EXPECT_FALSE(in.mouseDrivenByTouch());

    // The real mouse button still reads as both a key and a mouse button.
    in.beginFrame();
    in.setKey(P::KeyCode::Mouse0, true);
    EXPECT_TRUE(in.getMouseButtonDown(0));
    EXPECT_TRUE(in.getKeyDown(P::KeyCode::Mouse0));
}

TEST(InputDevices, PointerTestBelongsToItsInstaller) {
    P::InputState in;
    EXPECT_FALSE(in.isPointerOverInterface());
    // Only the addresses of these two matter. They act as owner tokens, and their values are not
    // read.
    int first = 0, second = 0;
    in.setPointerOverInterfaceTest([](int id) { return id == 2; }, &first);
    EXPECT_TRUE(in.isPointerOverInterface(2));
    // The installed test accepts id 2 alone, so a false here shows that the queried id is handed
    // through to it.
    EXPECT_FALSE(in.isPointerOverInterface(P::kMousePointerId));
    in.setPointerOverInterfaceTest([](int) { return true; }, &second);
    in.clearPointerOverInterfaceTest(&first);  // replaced already: nothing to remove
    EXPECT_TRUE(in.isPointerOverInterface(P::kMousePointerId));
    // With the current owner's test removed, the answer falls back to false, as on a fresh
    // InputState.
    in.clearPointerOverInterfaceTest(&second);
    EXPECT_FALSE(in.isPointerOverInterface(2));
}

TEST(InputDevices, AxesKeepFiniteValuesAndCutTheResidue) {
    P::InputState in;
    in.setAxis("Mouse X", 2.5f);
    // Small enough to be cut: the raw reading keeps 0.0004 while getAxis gives exactly 0 after
    // smoothAxes. The 2.5 above passes through unchanged, so values are not clamped to 1 either.
    in.setAxis("Gamepad 3rd axis", 0.0004f);
    // NaN and infinity read back as 0 even from getAxisRaw, so a bad device value does not reach
    // later arithmetic.
    in.setAxis("Gamepad 4th axis", std::numeric_limits<float>::quiet_NaN());
    in.setAxis("Gamepad 5th axis", std::numeric_limits<float>::infinity());
    in.smoothAxes(1.0f / 60);
    EXPECT_EQ(in.getAxis("Mouse X"), 2.5f);
    EXPECT_EQ(in.getAxisRaw("Gamepad 3rd axis"), 0.0004f);
    EXPECT_EQ(in.getAxis("Gamepad 3rd axis"), 0.0f);
    EXPECT_EQ(in.getAxisRaw("Gamepad 4th axis"), 0.0f);
    EXPECT_EQ(in.getAxisRaw("Gamepad 5th axis"), 0.0f);
    // An axis that was never set reads 0 instead of failing.
    EXPECT_EQ(in.getAxis("Gamepad 19th axis"), 0.0f);
}

TEST(InputDevices, CursorPictureNamesTheTexture) {
    P::Runtime runtime{P::RuntimeOptions{}};
    // The texture is registered under a path, since the input state records the cursor by that
    // path and not by pointer.
    P::Texture* picture = runtime.assets().add("ui/cursor.png", std::make_unique<P::Texture>());
    P::InputState& in = runtime.input();
    in.setCursorPicture(picture, {8, 8});
    EXPECT_EQ(in.cursorPicture, "ui/cursor.png");
    EXPECT_EQ(in.cursorHotSpot, P::Vec2(8, 8));
    // A null picture clears the hot spot too; the (8, 8) passed with it is ignored.
    in.setCursorPicture(nullptr, {8, 8});
    EXPECT_TRUE(in.cursorPicture.empty());
    EXPECT_EQ(in.cursorHotSpot, P::Vec2(0));
    EXPECT_EQ(in.screenSize(), P::Vec2(1280, 720));
}

}  // namespace
