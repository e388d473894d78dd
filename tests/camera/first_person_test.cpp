// First person: the bobbing curve chosen by the movement, the blend into a
// new curve, the aiming divisor, and the look the lens glides in with.

#include "rig_fixture.hpp"

using namespace Halvenmark::Fennick::Scripts;
using namespace Halvenmark::Fennick::Scripts::Testing;
using P::KeyCode;

namespace {

// Each curve goes from minus its height to plus and back, ending on the value it began with, so a
// repeat has no jump. From amplitude 1.5 and duration 0.8, walking uses both as given; idling
// takes a third of the height over twice the time (0.5, 1.6), running one and a half times the
// height in half the time (2.25, 0.4), and crouching half the height in the same time (0.75, 0.8).
TEST_F(RigTest, BobbingCurvesFollowTheAuthoredAmplitudeAndDuration) {
    const BobbingCurves c = BobbingCurves::make(1.5f, 0.8f);
    const struct {
        // Refers into c, which therefore has to outlive the table.
        const KeyframeCurve& curve;
        std::vector<Keyframe> keys;
    } cases[] = {
        {c.idle, {{0, -0.5f}, {0.8f, 0.5f}, {1.6f, -0.5f}}},
        {c.walk, {{0, -1.5f}, {0.4f, 1.5f}, {0.8f, -1.5f}}},
        {c.run, {{0, -2.25f}, {0.2f, 2.25f}, {0.4f, -2.25f}}},
        {c.crouch, {{0, -0.75f}, {0.4f, 0.75f}, {0.8f, -0.75f}}},
    };
    for (const auto& k : cases) {
        // Stops the test before the loop below indexes three keys.
        ASSERT_EQ(k.curve.keyCount(), 3);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(k.curve.keys[i].time, k.keys[i].time, 1e-6f);
            EXPECT_NEAR(k.curve.keys[i].value, k.keys[i].value, 1e-6f);
            EXPECT_NEAR(k.curve.evaluate(k.keys[i].time), k.keys[i].value, 1e-6f);
        }
        // Flat at the keys, halfway between them, held beyond the ends.
        const float t0 = k.keys[0].time, t1 = k.keys[1].time;
        // Tells a flat key from a straight line: on a straight run curve, rising 4.5 in 0.2
        // seconds, the value a millisecond before the key would be off by 0.0225, far over the
        // tolerance.
        EXPECT_NEAR(k.curve.evaluate(t1 - 1e-3f), k.keys[1].value, 1e-3f);
        EXPECT_NEAR(k.curve.evaluate((t0 + t1) / 2), 0, 1e-5f);
        // The curve itself does not repeat outside its keys, so wrapping the time is left to the
        // rig.
        EXPECT_FLOAT_EQ(k.curve.evaluate(-1), k.keys[0].value);
        EXPECT_FLOAT_EQ(k.curve.evaluate(10), k.keys[2].value);
    }
}

// Every row goes through the same two phases on a new soldier: a blend toward the new curve,
// during which canUseNewBobbingCurve is false, and then the running of that curve.
TEST_F(RigTest, BobbingCurveFollowsTheMovementAndBlendsIntoANewOne) {
    const struct {
        const char* what;
        std::function<void()> start;
        // A pointer to member, because the table is built before any soldier exists; each row
        // applies it to its own rig.
        KeyframeCurve CameraController::*expected;
        bool aiming;
    } cases[] = {
        {"idle", [] {}, &CameraController::fpIdleCurve, false},
        {"walk", [this] { hold(KeyCode::W); }, &CameraController::fpWalkCurve, false},
        {"run", [this] { hold(KeyCode::LeftShift); hold(KeyCode::W); }, &CameraController::fpRunCurve, false},
        {"crouch", [this] { tap(KeyCode::C); hold(KeyCode::W); }, &CameraController::fpCrouchCurve, false},
        {"walk aiming", [this] { hold(KeyCode::W); }, &CameraController::fpWalkCurve, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        freshSoldier();
        Controller* c = spawnIn(CameraType::FirstPerson);
        ASSERT_TRUE(c);
        CameraController& r = rigOf(*c);
        // The lens must have arrived in first person before the movement starts, so that the glide
        // does not mix with the blend.
        ASSERT_TRUE(r.setCameraType);
        if (k.aiming) r.Aim();
        ASSERT_EQ(r.CameraAim, k.aiming);
        k.start();
        const KeyframeCurve& expected = r.*k.expected;
        const float middle = expected.keyTime(1);

        // Blending: the angle moves toward the new curve's middle key; then the curve starts there.
        bool blended = false;
        // Larger than any real distance, so the first measured frame always passes.
        float gap = 1e9f;
        for (int i = 0; i < 600 && !(r.currentCurve == expected && r.canUseNewBobbingCurve); ++i) {
            step();
            // Skips frames in which the rig is still on another curve or has finished the blend;
            // only frames blending toward the expected curve are measured.
            if (!(r.newCurve == expected) || r.canUseNewBobbingCurve) continue;
            // The target is the plain value of the curve, also while aiming; the divisor comes in
            // only once the curve runs.
            const float now = std::abs(r.bobbingValue - expected.evaluate(middle));
            EXPECT_LE(now, gap + 1e-6f) << "the blend closes in";
            gap = now;
            blended = true;
        }
        ASSERT_TRUE(r.currentCurve == expected && r.canUseNewBobbingCurve);
        if (!(expected == r.fpIdleCurve)) {  // the idle curve was blended in while the rig settled
            EXPECT_TRUE(blended);
            EXPECT_FLOAT_EQ(r.bobbingTime, middle) << "the new curve starts from its middle key";
            // The blend may stop up to about 0.01 short of the key.
            EXPECT_NEAR(r.bobbingValue, expected.evaluate(middle), 0.0101f);
        }

        // Running the curve: the lens rolls by its value (two thirds while aiming), wrapping at the end.
        const float divisor = k.aiming ? 1.5f : 1.0f;
        bool wrapped = false;
        float last = r.bobbingTime;
        for (int i = 0; i < 150; ++i) {
            step();
            ASSERT_TRUE(r.currentCurve == expected) << i;
            // Time running backwards between two frames means that the curve has started over.
            wrapped = wrapped || r.bobbingTime < last;
            last = r.bobbingTime;
            EXPECT_NEAR(r.bobbingValue, expected.evaluate(r.bobbingTime) / divisor, 1e-5f);
            EXPECT_NEAR(rollOf(r.transform()), -r.bobbingValue, 1e-2f);
        }
        EXPECT_TRUE(wrapped);
        // Held keys belong to the input and not to the soldier, so they are let go before the next
        // row. Both are released whichever the row pressed.
        for (KeyCode key : {KeyCode::W, KeyCode::LeftShift}) release(key);
        despawn(c);
    }
}

// The look is set at the start of the glide and must come through it unchanged, so it is checked
// both after the first frame and after arrival.
TEST_F(RigTest, EnteringFirstPersonGlidesInWithTheStartingLook) {
    const struct {
        const char* what;
        bool crouch, deepAim;
        P::Vec2 look;
    } cases[] = {
        {"standing", false, false, {0, 0}},
        {"crouched", true, false, {-17, 0}},
        {"from deep aim", false, true, {-3.5f, -6.0f}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        freshSoldier();
        Controller* c =
            spawnIn(CameraType::ThirdPerson, false, [](Controller& t) { t.CameraParameters.activeTD = false; });
        ASSERT_TRUE(c);
        CameraController& r = rigOf(*c);
        if (k.crouch) tap(KeyCode::C);
        ASSERT_EQ(c->isCrouch, k.crouch);
        // The flag is set by hand because DeepAim() would itself change to first person, before
        // the switch under test.
        r.deepAim = k.deepAim;
        ViewModes::SwitchCamera(CameraType::ThirdPerson, CameraType::FirstPerson, *c);
        ASSERT_EQ(c->TypeOfCamera, CameraType::FirstPerson);
        ASSERT_FALSE(r.setCameraType) << "the lens glides into first person";
        step();
        EXPECT_FALSE(r.setCameraType);
        EXPECT_NEAR(r._mouseAbsolute.x, k.look.x, 1e-4f);
        EXPECT_NEAR(r._mouseAbsolute.y, k.look.y, 1e-4f);
        for (int i = 0; i < 30 && !r.setCameraType; ++i) step();
        ASSERT_TRUE(r.setCameraType);
        const P::Vec3 eye = r.CameraPosition->position(), root = r.MainCamera->position();
        // Being 0.6 off on all three axes is a distance of 0.6 times the square root of 3, about
        // 1.04, hence the limit of 1.1.
        EXPECT_LT(glm::distance(root, eye), 1.1f) << "arrived within 0.6 on each axis";
        step();
        // The rest of the distance is closed in a single frame after arrival, not eased.
        EXPECT_LT(glm::distance(r.MainCamera->position(), r.CameraPosition->position()), 1e-4f);
        EXPECT_NEAR(r._mouseAbsolute.x, k.look.x, 1e-4f) << "the look starts where the glide left it";
        despawn(c);
    }
}

}  // namespace
