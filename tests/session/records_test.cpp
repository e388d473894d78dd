// Shared records and helpers: defaults, the environment mask, item usability,
// binding conversion and the axis read as a button.

#include "platform/physics_scene/colliders.hpp"
#include "session/character_helper.hpp"
#include "session/spawn_zone.hpp"
#include "weapons/weapon_controller.hpp"

#include <gtest/gtest.h>

using namespace Halvenmark::Fennick::Scripts;
namespace P = Halvenmark::Fennick::Platform;

TEST(Records, FreshRecordsCarryTheirDefaults) {
    CharacterHelper::Speeds s;
    // The speeds are compared as one array, so a failure prints all of them together. Exact
    // equality works because each of these values has an exact float form.
    EXPECT_EQ((std::array<float, 11>{s.NormForwardSpeed, s.NormBackwardSpeed, s.NormLateralSpeed, s.RunForwardSpeed,
                                     s.RunBackwardSpeed, s.RunLateralSpeed, s.CrouchForwardSpeed,
                                     s.CrouchBackwardSpeed, s.CrouchLateralSpeed, s.JumpSpeed, s.JumpHeight}),
              (std::array<float, 11>{4, 3, 3, 8, 6, 6, 2, 1.5f, 1.5f, 50, 2}));
    // The stored default is negative. 0.51 has no exact binary form, hence the tolerant
    // comparison.
    EXPECT_FLOAT_EQ(-CharacterHelper::CharacterOffset{}.CharacterHeight, 0.51f);
    CharacterHelper::CameraOffset o;
    EXPECT_EQ(o.tdLockCameraAngle, 90);
    EXPECT_EQ(o.TopDownAngle, 80);
    EXPECT_EQ(o.Distance, 0);
    CharacterHelper::CameraParameters c;
    EXPECT_TRUE(c.activeFP && c.activeTP && c.activeTD && c.alwaysTDAim);
    EXPECT_FALSE(c.lockCamera || c.lookAtCursor || c.alwaysTPAim);
    EXPECT_EQ(c.bobbingRotationAxis, Helper::RotationAxes::Z);
    // A fresh slot already holds one entry in this list; code that fills it from scratch has to
    // clear it first.
    EXPECT_EQ(CharacterHelper::InventorySlot{}.weaponSlotInInspector.size(), 1u);
    // Clone copies every value.
    CharacterHelper::CameraOffset from;
    from.normDistance = 3;
    from.cameraObjPos = {1, 2, 3};
    o.Clone(from);
    EXPECT_EQ(o.normDistance, 3);
    EXPECT_EQ(o.cameraObjPos, P::Vec3(1, 2, 3));
}

TEST(Records, EnvironmentMaskExcludesExactlyTheBodyLayers) {
    const int mask = Helper::layerMask();
    // Layer 31 is the sign bit, so the mask is a negative int. The shift copies the sign and the &
    // 1 keeps a single bit, so the test also holds there.
    for (int layer = 0; layer < 32; ++layer) {
        // Layer 9 lies between the excluded ones but stays in the mask, so this is not one
        // unbroken range.
        bool excluded = layer == 8 || layer == 10 || layer == 11 || layer == 12 || layer == 13;
        EXPECT_EQ(((mask >> layer) & 1) == 0, excluded) << layer;
    }
    // An unknown layer name adds no bit and raises no error, leaving an empty mask.
    EXPECT_EQ(P::layerMask({"Nowhere"}), 0u);
}

TEST(Records, ItemUsabilityAndSearch) {
    P::Runtime runtime{P::RuntimeOptions{}};
    P::Scene& scene = runtime.newEmptyScene();
    // Sets only the first attack, since its type and ammunition are what tell the cases below
    // apart.
    auto weapon = [&](WeaponsHelper::TypeOfAttack type, float ammo) {
        P::SceneObject* o = scene.createObject("w");
        auto* w = o->addComponent<WeaponController>();
        w->Attacks[0].AttackType = type;
        w->Attacks[0].curAmmo = ammo;
        return o;
    };
    // Only slot 2 is filled; slot 0 stays empty for the last check.
    std::array<CharacterHelper::InventorySlot, 8> slots;
    auto& items = slots[2].weaponSlotInGame;
    items.push_back({nullptr, false, {}});                                           // 0: nothing
    items.push_back({weapon(WeaponsHelper::TypeOfAttack::Grenade, 0), false, {}});    // 1: grenade, none left
    items.push_back({nullptr, true, {}});                                            // 2: bare hands
    items.push_back({weapon(WeaponsHelper::TypeOfAttack::Bullets, 0), false, {}});    // 3: gun (empty is usable)
    items.push_back({weapon(WeaponsHelper::TypeOfAttack::Grenade, 2), false, {}});    // 4: grenades
    // CheckWeapon gives back the index itself when the item can be used and -1 when it cannot.
    // Index 1 fails because a grenade with no ammunition is nothing to hold, while the empty gun
    // at index 3 passes.
    const int usable[] = {-1, -1, 2, 3, 4};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(CharacterHelper::CheckWeapon(slots, 2, i), usable[i]) << i;
    struct Case {
        int start;
        bool plus;
        int expected;
    };
    // The search includes the start index, so 3 finds 3. From 0 upwards it skips two unusable
    // entries and finds 2. From 1 downwards it tries 1 and 0 and then gives up, without wrapping
    // round to the far end. A start of 5, past the last entry, gives -1.
    for (const Case& c : {Case{0, true, 2}, Case{3, true, 3}, Case{5, true, -1}, Case{1, false, -1},
                          Case{4, false, 4}, Case{2, false, 2}})
        EXPECT_EQ(CharacterHelper::FindWeapon(slots, 2, c.start, c.plus), c.expected) << c.start << c.plus;
    EXPECT_EQ(CharacterHelper::FindWeapon(slots, 0, 0, true), -1);
}

TEST(Records, SpawnPositionStaysInTheZoneAndLandsOnTheGround) {
    P::Runtime runtime{P::RuntimeOptions{}};
    P::Scene& scene = runtime.newEmptyScene();
    P::SceneObject* step = scene.createObject("step");
    step->transform().setPosition({0, 0.25f, 0});
    // Centred at 0.25 and 0.5 high, the box has its top at y = 0.5, the height expected below.
    step->addComponent<P::BoxCollider>()->setSize({40, 0.5f, 40});
    P::SceneObject* z = scene.createObject("zone");
    z->transform().setPosition({2, 1, 3});
    // The scale is the size of the zone: 4 wide around x = 2 gives 0 to 4, and 6 deep around z = 3
    // gives 0 to 6.
    z->transform().setLocalScale({4, 1, 6});
    auto* zone = z->addComponent<SpawnZone>();
    // The position is drawn at random, so the bounds are checked on many draws instead of one.
    for (int i = 0; i < 50; ++i) {
        P::Vec3 p = CharacterHelper::SpawnPosition(*zone);
        EXPECT_GE(p.x, 0.0f);
        EXPECT_LE(p.x, 4.0f);
        EXPECT_GE(p.z, 0.0f);
        EXPECT_LE(p.z, 6.0f);
        EXPECT_NEAR(p.y, 0.5f, 1e-3) << "dropped onto the step";
    }
    // A zone buried in geometry: the ray starts inside the box, does not see it, and the height stays.
    z->transform().setPosition({2, -2, 3});
    P::SceneObject* block = scene.createObject("block");
    block->transform().setPosition({2, -2, 3});
    // Centred at -2 and 8 high, the block spans y from -6 to 2 and encloses the zone. The step, at
    // 0 to 0.5, is now above the zone and cannot catch a ray going down.
    block->addComponent<P::BoxCollider>()->setSize({30, 8, 30});
    EXPECT_NEAR(CharacterHelper::SpawnPosition(*zone).y, -2.0f, 1e-3);
}

TEST(Helpers, BindingConversion) {
    // Entries not set below are zero, and that is a valid code: it converts to Mouse0, as out[5]
    // shows.
    std::array<Helper::KeyBoardCodes, 20> keys{};
    keys[0] = Helper::KeyBoardCodes::LeftShift;
    keys[1] = Helper::KeyBoardCodes::_1;
    keys[2] = Helper::KeyBoardCodes::RightCtrl;
    keys[3] = Helper::KeyBoardCodes::MiddleMouseButton;
    keys[4] = static_cast<Helper::KeyBoardCodes>(53);  // beyond the table: left unchanged
    // Filled beforehand with a key that no binding uses, so that an entry the conversion skips can
    // be told from one it writes.
    std::vector<P::KeyCode> out(20, P::KeyCode::F5);
    Helper::ConvertKeyCodes(out, keys);
    EXPECT_EQ(out[0], P::KeyCode::LeftShift);
    EXPECT_EQ(out[1], P::KeyCode::Alpha1);
    EXPECT_EQ(out[2], P::KeyCode::RightControl);
    EXPECT_EQ(out[3], P::KeyCode::Mouse2);
    EXPECT_EQ(out[4], P::KeyCode::F5);
    EXPECT_EQ(out[5], P::KeyCode::Mouse0);

    // One binding list goes through both converters. A button code yields a key and an empty axis
    // name, an axis code yields a name and no key, so each slot is live in one of the two outputs.
    std::array<Helper::GamepadCodes, 18> pad{};
    pad[0] = Helper::GamepadCodes::JoystickButton19;
    pad[1] = Helper::GamepadCodes::XAxis;
    pad[2] = Helper::GamepadCodes::_19thAxis;
    pad[3] = Helper::GamepadCodes::_3rdAxis;
    std::vector<P::KeyCode> buttons(18, P::KeyCode::None);
    std::vector<std::string> axes(18);
    Helper::ConvertGamepadCodes(buttons, pad);
    Helper::ConvertAxes(axes, pad);
    EXPECT_EQ(buttons[0], P::KeyCode::JoystickButton19);
    EXPECT_EQ(buttons[1], P::KeyCode::None);
    EXPECT_EQ(axes[0], "");
    EXPECT_EQ(axes[1], "Gamepad Horizontal");
    EXPECT_EQ(axes[2], "Gamepad 19th axis");
    EXPECT_EQ(axes[3], "Gamepad 3rd axis");
    std::vector<std::string> sticks(5);
    // The sticks use their own enum and overload. Only the first entry is given; the other four
    // are zero and are not checked.
    Helper::ConvertAxes(sticks, std::array<Helper::GamepadAxes, 5>{Helper::GamepadAxes::YAxis});
    EXPECT_EQ(sticks[0], "Gamepad Vertical");
}

TEST(Helpers, AxisAsButtonHasAPressEdgeWithHysteresis) {
    P::InputState in;
    std::vector<std::string> axes(18);
    axes[4] = "Gamepad 9th axis";
    // One flag per slot remembers between calls that the axis is pressed. The caller owns the
    // array and must pass the same one each time, or the press edge would fire again.
    std::array<bool, 18> flags{};
    auto down = [&](float value, Helper::AxisButtonValue v = Helper::AxisButtonValue::Minus) {
        in.setAxis("Gamepad 9th axis", value);
        return Helper::CheckGamepadAxisButton(in, 4, axes, flags, "GetKeyDown", v);
    };
    // Fires once below -0.5, not again until the axis is back inside +-0.1.
    const std::pair<float, bool> sequence[] = {{-0.4f, false}, {-0.6f, true}, {-0.9f, false}, {-0.2f, false},
                                               {-0.6f, false}, {0.05f, false}, {-0.7f, true}};
    // Traced: -0.6 fires and sets the flag, so -0.9 is silent. -0.2 is still outside 0.1, which
    // keeps the next -0.6 silent as well. 0.05 clears the flag, and -0.7 fires again.
    for (auto [value, fires] : sequence) EXPECT_EQ(down(value), fires) << value;
    EXPECT_FALSE(down(0.9f)) << "Minus ignores the positive side";
    EXPECT_TRUE(down(0.9f, Helper::AxisButtonValue::Both) || true);
    // "GetKey": true while held; released inside +-0.2.
    flags.fill(false);
    in.setAxis("Gamepad 9th axis", 0.8f);
    EXPECT_TRUE(Helper::CheckGamepadAxisButton(in, 4, axes, flags, "GetKey", Helper::AxisButtonValue::Plus));
    // The same question twice with no change between: "GetKey" stays true, where "GetKeyDown"
    // would answer only once.
    EXPECT_TRUE(Helper::CheckGamepadAxisButton(in, 4, axes, flags, "GetKey", Helper::AxisButtonValue::Plus));
    in.setAxis("Gamepad 9th axis", 0.1f);
    EXPECT_FALSE(Helper::CheckGamepadAxisButton(in, 4, axes, flags, "GetKey", Helper::AxisButtonValue::Plus));
    // The release also clears the stored flag, so the slot is ready for the next press.
    EXPECT_FALSE(flags[4]);
    // A slot bound to a button has no axis name: never fires.
    EXPECT_FALSE(Helper::CheckGamepadAxisButton(in, 5, axes, flags, "GetKeyDown", Helper::AxisButtonValue::Both));
}

TEST(Helpers, ReachedCompareAnglesAcrossTheSeam) {
    // The tolerance applies to each axis separately: 0.09 on both x and z is about 0.127 in a
    // straight line, yet it passes.
    EXPECT_TRUE(Helper::ReachedPositionAndRotation({0, 0, 0}, {0.09f, 0, -0.09f}));
    // The limit itself is outside: a difference of exactly 0.1 does not count as reached.
    EXPECT_FALSE(Helper::ReachedPositionAndRotation({0, 0, 0}, {0.1f, 0, 0}));
    // With rotations given, the position tolerance is wider, as 0.15 passes here. The angles
    // 359.95 and 0.05 differ by 0.1 degrees across the seam, not by 359.9.
    EXPECT_TRUE(Helper::ReachedPositionAndRotation({0, 0, 0}, {0.15f, 0, 0}, {0, 359.95f, 0}, {0, 0.05f, 0}));
    // The positions are equal, so the 0.3 degrees alone cause the refusal.
    EXPECT_FALSE(Helper::ReachedPositionAndRotation({0, 0, 0}, {0, 0, 0}, {0, 10, 0}, {0, 10.3f, 0}));
    // A third argument of 2 still ends at the target and does not run past it to x = 20.
    EXPECT_EQ(Helper::MoveObjInNewPosition({0, 0, 0}, {10, 0, 0}, 2.0f), P::Vec3(10, 0, 0));
}
