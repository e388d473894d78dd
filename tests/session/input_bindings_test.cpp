// Input bindings: every binding member's device code or axis name, the
// conversion of every action slot, and gamepad axes read as buttons.

#include "session/helper.hpp"
#include "session/project_settings.hpp"

#include <gtest/gtest.h>

using namespace Halvenmark::Fennick::Scripts;
namespace P = Halvenmark::Fennick::Platform;
using K = P::KeyCode;
using KB = Helper::KeyBoardCodes;
using GC = Helper::GamepadCodes;

namespace {

// Position n is the name for gamepad member 20 + n and for GamepadAxes member n. Counting from
// zero puts "Gamepad 9th axis" at position 8, and the first two entries have names instead of
// numbers.
const std::vector<std::string> kAxisNames = {
    "Gamepad Horizontal", "Gamepad Vertical", "Gamepad 3rd axis",  "Gamepad 4th axis",  "Gamepad 5th axis",
    "Gamepad 6th axis",   "Gamepad 7th axis", "Gamepad 8th axis",  "Gamepad 9th axis",  "Gamepad 10th axis",
    "Gamepad 11th axis",  "Gamepad 12th axis", "Gamepad 13th axis", "Gamepad 14th axis", "Gamepad 15th axis",
    "Gamepad 16th axis",  "Gamepad 17th axis", "Gamepad 18th axis", "Gamepad 19th axis"};

TEST(InputBindings, EveryKeyboardMemberBecomesItsKey) {
    // In member order, so the stored numbers are checked as well.
    const K expected[] = {
        K::Mouse0, K::Mouse1, K::Mouse2, K::Q, K::W, K::E, K::R, K::T, K::Y, K::U, K::I, K::O, K::P, K::A, K::S,
        K::D, K::F, K::G, K::H, K::J, K::K, K::L, K::Z, K::X, K::C, K::V, K::B, K::N, K::M, K::Alpha1, K::Alpha2,
        K::Alpha3, K::Alpha4, K::Alpha5, K::Alpha6, K::Alpha7, K::Alpha8, K::Alpha9, K::Alpha0, K::Space,
        K::Backspace, K::LeftShift, K::RightShift, K::LeftControl, K::RightControl, K::LeftAlt, K::RightAlt, K::Tab,
        K::Escape, K::UpArrow, K::DownArrow, K::LeftArrow, K::RightArrow};
    // Has to stop the test on a mismatch, because the loop below indexes the table by member value
    // and would otherwise read past its end.
    ASSERT_EQ(std::size(expected), P::enumEntries<KB>().size());
    for (int v = 0; v < 53; ++v)
        EXPECT_EQ(Helper::KeyFor(static_cast<KB>(v)), expected[v]) << P::enumName(static_cast<KB>(v));
    EXPECT_EQ(static_cast<int>(KB::RightArrow), 52);
}

TEST(InputBindings, GamepadMembersAreButtonsOrAxes) {
    // The gamepad enumeration is split in two: 0 to 19 are buttons, with a key and an empty axis
    // name, and 20 to 38 are axes, with an axis name and the key None. Callers can therefore tell
    // the kinds apart from either result.
    for (int n = 0; n < 20; ++n) {
        EXPECT_EQ(Helper::KeyFor(static_cast<GC>(n)), P::joystickButton(n)) << n;
        EXPECT_EQ(Helper::AxisNameFor(static_cast<GC>(n)), "") << n;
    }
    for (int n = 20; n < 39; ++n) {
        EXPECT_EQ(Helper::KeyFor(static_cast<GC>(n)), K::None) << n;
        EXPECT_EQ(Helper::AxisNameFor(static_cast<GC>(n)), kAxisNames[static_cast<std::size_t>(n - 20)]) << n;
        EXPECT_EQ(Helper::AxisNameFor(static_cast<Helper::GamepadAxes>(n - 20)), kAxisNames[static_cast<std::size_t>(n - 20)]);
    }
    EXPECT_EQ(Helper::KeyFor(GC::JoystickButton19), K::JoystickButton19);
    EXPECT_EQ(static_cast<int>(GC::_19thAxis), 38);
}

TEST(InputBindings, EverySlotConvertsInPlace) {
    // Distinct bindings per slot, so a slot written to the wrong index shows.
    ProjectSettings settings;
    // Slot 0 gets member 3 and slot 19 gets 41, all different and all inside the valid range of 0
    // to 52.
    for (int i = 0; i < 20; ++i) settings.KeyBoardCodes[static_cast<std::size_t>(i)] = static_cast<KB>(i * 2 + 3);
    // Even slots get a button and odd ones an axis. Slot 17, for example, gets member 37, whose
    // name is at position 37 - 20 = 17, so the expected name can be looked up by slot number.
    for (int i = 0; i < 18; ++i)
        settings.GamepadCodes[static_cast<std::size_t>(i)] = static_cast<GC>(i % 2 == 0 ? i : 20 + i);
    for (int i = 0; i < 5; ++i) settings.GamepadAxes[static_cast<std::size_t>(i)] = static_cast<Helper::GamepadAxes>(18 - i);

    // F1 is not a key that any keyboard member converts to, so finding it afterwards proves that
    // the slot was not written.
    std::vector<K> keys(20, K::F1), pad(18, K::F1);
    std::vector<std::string> padAxes(18, "kept"), axes(5);
    Helper::ConvertKeyCodes(keys, settings.KeyBoardCodes);
    Helper::ConvertGamepadCodes(pad, settings.GamepadCodes);
    // Reads the same bindings as the line above, but each conversion writes only its own kind.
    // Between them the two results cover all 18 slots.
    Helper::ConvertAxes(padAxes, settings.GamepadCodes);
    Helper::ConvertAxes(axes, settings.GamepadAxes);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(keys[static_cast<std::size_t>(i)], Helper::KeyFor(static_cast<KB>(i * 2 + 3))) << i;
    for (int i = 0; i < 18; ++i) {
        auto slot = static_cast<std::size_t>(i);
        if (i % 2 == 0) {
            EXPECT_EQ(pad[slot], P::joystickButton(i)) << i;
            EXPECT_EQ(padAxes[slot], "kept") << "a button leaves the slot's axis name alone";
        } else {
            EXPECT_EQ(pad[slot], K::F1) << "an axis leaves the slot's key alone";
            EXPECT_EQ(padAxes[slot], kAxisNames[slot]) << i;
        }
    }
    for (int i = 0; i < 5; ++i) EXPECT_EQ(axes[static_cast<std::size_t>(i)], kAxisNames[static_cast<std::size_t>(18 - i)]);

    // Stored numbers outside the enumerations change nothing.
    settings.KeyBoardCodes[0] = static_cast<KB>(53);
    settings.KeyBoardCodes[1] = static_cast<KB>(-1);
    settings.GamepadCodes[0] = static_cast<GC>(-1);
    settings.GamepadCodes[1] = static_cast<GC>(39);
    std::vector<K> k2(20, K::F2), p2(18, K::F2);
    std::vector<std::string> a2(18, "kept");
    Helper::ConvertKeyCodes(k2, settings.KeyBoardCodes);
    Helper::ConvertGamepadCodes(p2, settings.GamepadCodes);
    Helper::ConvertAxes(a2, settings.GamepadCodes);
    EXPECT_EQ(k2[0], K::F2);
    EXPECT_EQ(k2[1], K::F2);
    EXPECT_EQ(p2[0], K::F2);
    EXPECT_EQ(p2[1], K::F2);
    EXPECT_EQ(a2[0], "kept");
    EXPECT_EQ(a2[1], "kept");
    EXPECT_EQ(Helper::ButtonsStatus(20), std::vector<bool>(20, true));
}

TEST(InputBindings, AxisReadAsAButtonFiresOnceUntilItReturns) {
    using V = Helper::AxisButtonValue;
    struct Case {
        const char* name;
        V value;
        std::string type;
        std::vector<std::pair<float, bool>> steps;  // axis value, result
    };
    // A press needs the axis beyond 0.5 on the chosen side, and GetKeyDown then stays quiet until
    // the axis is back near zero. In the first row -0.6 fires, -0.2 is not close enough to re-arm,
    // so the second -0.6 is refused, and only after -0.05 does -0.7 fire. GetKey has no such latch
    // and follows the axis.
    const Case cases[] = {
        {"minus press edge", V::Minus, "GetKeyDown",
         {{-0.4f, false}, {-0.6f, true}, {-0.9f, false}, {-0.2f, false}, {-0.6f, false}, {-0.05f, false}, {-0.7f, true}}},
        {"plus ignores the other side", V::Plus, "GetKeyDown", {{-0.9f, false}, {0.51f, true}, {0.5f, false}, {0.09f, false}, {0.8f, true}}},
        {"both sides share the flag", V::Both, "GetKeyDown", {{0.7f, true}, {-0.7f, false}, {0.0f, false}, {-0.7f, true}}},
        {"held", V::Plus, "GetKey", {{0.6f, true}, {0.6f, true}, {0.3f, false}, {0.9f, true}, {0.1f, false}}},
        {"held on the minus side", V::Minus, "GetKey", {{-0.6f, true}, {0.6f, false}, {-0.55f, true}}},
    };
    for (const Case& c : cases) {
        // Input, names and flags are new for each case, since a flag left set by one case would
        // swallow the first press of the next. Within a case they persist, so the order of the
        // steps matters.
        P::InputState in;
        std::vector<std::string> axes(18);
        // Slot 7 gets an axis with a different number, so a lookup that used the slot index in
        // place of the stored name would be noticed.
        axes[7] = "Gamepad 9th axis";
        std::array<bool, 18> flags{};
        for (auto [value, fires] : c.steps) {
            in.setAxis("Gamepad 9th axis", value);
            EXPECT_EQ(Helper::CheckGamepadAxisButton(in, 7, axes, flags, c.type, c.value), fires) << c.name << " at " << value;
        }
    }
    // A slot bound to a button has no axis name, and slots past the table do not exist.
    P::InputState in;
    in.setAxis("Gamepad 9th axis", 1);
    std::vector<std::string> axes(18);
    std::array<bool, 18> flags{};
    EXPECT_FALSE(Helper::CheckGamepadAxisButton(in, 3, axes, flags, "GetKey", V::Both));
    // The axis is fully deflected, so a false result comes from the range check alone. It has to
    // come before any indexing, as 18 is one past both tables.
    EXPECT_FALSE(Helper::CheckGamepadAxisButton(in, 18, axes, flags, "GetKey", V::Both));
    EXPECT_FALSE(Helper::CheckGamepadAxisButton(in, -1, axes, flags, "GetKey", V::Both));
}

TEST(InputBindings, TouchModeIsAMobilePlatformOrTheDebugSwitch) {
    P::Application app;
    ProjectSettings settings;
    EXPECT_FALSE(Helper::IsTouchMode(app, &settings));
    // Null settings are allowed and simply leave the platform to decide, which gives false here
    // and true once isMobilePlatform is set.
    EXPECT_FALSE(Helper::IsTouchMode(app, nullptr));
    settings.mobileDebug = true;
    EXPECT_TRUE(Helper::IsTouchMode(app, &settings));
    app.isMobilePlatform = true;
    EXPECT_TRUE(Helper::IsTouchMode(app, nullptr));
}

}  // namespace
